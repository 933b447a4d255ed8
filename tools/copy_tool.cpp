// Copy: two presses frame a block, which is taken from the screen before any of it is
// pasted, so a paste over its own source copies it as it was; each further press stamps it.
// While the view is magnified, the block is taken and placed on the picture display.
#include "tools/copy_tool.h"

#include "core/program/program.h"
#include "display/data_segment.h"
#include "display/paint/zoom_display.h"
#include "display/video.h"
#include "draw/brush.h"
#include "draw/paint/shapes.h"
#include "draw/pixel.h"
#include "input/keyboard.h"
#include "input/pointer.h"
#include "input/tablet.h"
#include "tools/rubber_band.h"
#include "tools/settings/tool_settings.h"
#include "tools/tool_menu.h"

CopyBlock copy_block;

namespace {

// The byte of the stream that holds pixel `index`, and that pixel's shift within it.
uint8_t& stream_byte(uint32_t index) { return *data_at(copy_block.buffer_offset + index / 2); }
int stream_shift(uint32_t index) { return index % 2 ? 0 : 4; }

int16_t clamped(int v, int16_t limit) { return int16_t(v < 0 ? 0 : v > limit ? limit : v); }

} // namespace

void take_selection()
{
    const bool rightwards = band.end_x >= band.anchor_x;
    const bool downwards = band.end_y >= band.anchor_y;
    copy_block.left = rightwards ? band.anchor_x : band.end_x;
    copy_block.top = downwards ? band.anchor_y : band.end_y;
    copy_block.width = int16_t((rightwards ? band.end_x : band.anchor_x) - copy_block.left + 1);
    copy_block.height = int16_t((downwards ? band.end_y : band.anchor_y) - copy_block.top + 1);
    copy_block.direction_x = rightwards ? 1 : -1;
    copy_block.direction_y = downwards ? 1 : -1;
}

uint32_t block_buffer_bytes()
{
    return (uint32_t(copy_block.width) / 2 + 1) * uint32_t(copy_block.height);
}

uint16_t reserve_block_buffer()
{
    const uint32_t bytes = block_buffer_bytes();
    if (bytes <= COPY_BUFFER_TOP - MENU_COPY_END) {
        copy_block.buffer_offset = MENU_COPY_END;
        return 1;
    }
    if (bytes <= COPY_BUFFER_TOP - PICTURE_COPY_END) {
        copy_block.buffer_offset = PICTURE_COPY_END;
        program.menu_first_draw = 1; // the block writes over menu_copy
        return 1;
    }
    copy_block.buffer_offset = 0;
    return 0;
}

void capture_block()
{
    uint32_t index = 0;
    for (int y = copy_block.top; y < copy_block.top + copy_block.height; ++y) {
        for (int x = copy_block.left; x < copy_block.left + copy_block.width; ++x, ++index) {
            draw.cur_x = int16_t(x);
            draw.cur_y = int16_t(y);
            const int shift = stream_shift(index);
            uint8_t& b = stream_byte(index);
            b = uint8_t((b & ~(0x0F << shift)) | get_pixel() << shift);
        }
    }
}

void paste_block(int16_t left, int16_t top)
{
    const uint8_t remembered = tools.current_pattern;
    uint32_t index = 0;
    for (int r = 0; r < copy_block.height; ++r) {
        for (int c = 0; c < copy_block.width; ++c, ++index) {
            const uint8_t v = uint8_t((stream_byte(index) >> stream_shift(index)) & 0x0F);
            if (v == 0)
                continue; // transparent
            if (v != tools.current_pattern) {
                tools.current_pattern = v;
                select_pattern(v);
            }
            draw.cur_x = int16_t(left + c);
            draw.cur_y = int16_t(top + r);
            plot();
        }
    }
    tools.current_pattern = remembered;
    select_pattern(remembered);
}

void place_block()
{
    const int x1 = draw.end_x, y1 = draw.end_y;
    if (draw.xor_mode) {
        const int16_t px = clamped(x1 - copy_block.width * copy_block.direction_x, video.max_x);
        const int16_t py = clamped(y1 - copy_block.height * copy_block.direction_y, video.max_y);
        draw_rect_outline(int16_t(x1), int16_t(y1), px, py);
        return;
    }
    brush.brush_on = 0;
    const int left = copy_block.direction_x > 0 ? x1 - copy_block.width : x1;
    const int top = copy_block.direction_y > 0 ? y1 - copy_block.height : y1;
    paste_block(int16_t(left), int16_t(top));
    save_screen();
    // Each paste is a change of its own for the desktop's undo.
    if (desktop_hook.take_turn != nullptr)
        desktop_hook.take_turn(TURN_CHANGE_DONE);
}

void copy_tool(PanelRecord&)
{
    brush.active_brush = 0;
    brush.brush_on = 0;
    while (wait_press()) {
        // The selection frame shows where the block comes from, not its mirror images.
        draw.mirror_active = 0;
        rubber_band(box_shape, 0, 0);
        draw.mirror_active = tools.mirror_setting;
        if (pointer.event != EVENT_PRESSED)
            continue; // cancelled: wait for a new first corner
        begin_picture_work();
        while (any_button_down()) { }
        take_selection();
        if (reserve_block_buffer()) {
            capture_block();
            // Each press pastes one copy and starts placing the next; a key or the
            // secondary button ends the placing.
            do
                rubber_band(place_block, 0, 1);
            while (pointer.event == EVENT_PRESSED);
        } else {
            error_tone();
        }
        end_picture_work();
    }
}

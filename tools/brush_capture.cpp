// Brush: the moving capture frame and the run coding of the captured pixels.
#include "tools/brush_capture.h"

#include "core/program/program.h"
#include "display/raster.h"
#include "display/video.h"
#include "draw/brush.h"
#include "draw/paint/shapes.h"
#include "draw/pixel.h"
#include "input/pointer.h"
#include "input/tablet.h"
#include "tools/tool_menu.h"

namespace {

bool counts(int x, int y)
{
    draw.cur_x = int16_t(x);
    draw.cur_y = int16_t(y);
    return get_pixel() != 0;
}

bool column_counts(int x, int y0, int y1)
{
    for (int y = y0; y <= y1; ++y)
        if (counts(x, y))
            return true;
    return false;
}

bool row_counts(int y, int x0, int x1)
{
    for (int x = x0; x <= x1; ++x)
        if (counts(x, y))
            return true;
    return false;
}

struct CaptureFrame {
    int16_t x0, y0, x1, y1;
};

CaptureFrame frame_around(int16_t x, int16_t y)
{
    const auto at_least = [](int v, int low) { return int16_t(v < low ? low : v); };
    const auto at_most = [](int v, int high) { return int16_t(v > high ? high : v); };
    return { at_least(x - CAPTURE_HALF_WIDTH, 0), at_least(y - CAPTURE_HALF_HEIGHT, 0),
        at_most(x + CAPTURE_HALF_WIDTH, video.max_x),
        at_most(y + CAPTURE_HALF_HEIGHT, video.max_y) };
}

} // namespace

void brush_command(PanelRecord&)
{
    // The normal picture, even while Zoom is on: the frame needs the raster.
    select_schedule(schedule_plain);
    enter_picture_display();
    draw.xor_mode = 1;
    CaptureFrame frame;
    for (;;) {
        frame = frame_around(pointer.x, pointer.y);
        draw_rect_outline(frame.x0, frame.y0, frame.x1, frame.y1);
        // No crosshair: the frame is the pointer, so the wait compares with this position.
        pointer.prev_x = pointer.x;
        pointer.prev_y = pointer.y;
        const uint16_t changed = tool_wait(WAIT_CHANGE | WAIT_NO_CROSSHAIR);
        draw_rect_outline(frame.x0, frame.y0, frame.x1, frame.y1);
        // A key or the secondary button (as Space) ends the framing, and so does the primary
        // press, which alone captures.
        if (!changed || pointer.event == EVENT_PRESSED)
            break;
    }
    draw.xor_mode = 0;
    if (pointer.event == EVENT_PRESSED)
        capture_brush(frame.x0, frame.y0, frame.x1, frame.y1);
    program.menu_stale = 1;
}

void capture_brush(int16_t x0, int16_t y0, int16_t x1, int16_t y1)
{
    // Trimmed to the pixels that count: left and top stop at the frame's far side, right and
    // bottom at the near side already found.
    int left = x0, right = x1, top = y0, bottom = y1;
    while (left < x1 && !column_counts(left, y0, y1))
        ++left;
    while (right > left && !column_counts(right, y0, y1))
        --right;
    while (top < y1 && !row_counts(top, left, right))
        ++top;
    while (bottom > top && !row_counts(bottom, left, right))
        --bottom;

    // The record keeps its 260 bytes; only its hot spot and codes are written, in place.
    uint8_t* record = shape_table.bytes.data() + shape_entry_offset(CUSTOM_BRUSH);
    record[2] = uint8_t((right - left) / 2);
    record[3] = uint8_t((bottom - top) / 2);
    ShapeCoder coder { .codes = record + SHAPE_HEADER_BYTES,
        .capacity_bytes = CUSTOM_BRUSH_BYTES - SHAPE_HEADER_BYTES };
    for (int y = top; y <= bottom; ++y) {
        for (int x = left; x <= right; ++x) {
            if (counts(x, y))
                coder.paint();
            else
                coder.skip();
        }
        coder.next_row();
    }
    coder.end();

    // The loaded shape is the crosshair again; the custom brush is the user's brush.
    brush.active_brush = crosshair_shape;
    select_brush();
    brush.selected_brush = CUSTOM_BRUSH;
}

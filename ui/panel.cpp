// The panel engine: showing, drawing and dispatching Panels, and the draw routines that
// the screens' records share.
#include "ui/panel.h"

#include "core/program/program.h"
#include "display/raster.h"
#include "display/video.h"
#include "draw/brush.h"
#include "draw/line.h"
#include "draw/pixel.h"
#include "input/pointer.h"
#include "input/tablet.h"
#include "ui/text.h"

void show_panel(PanelRecord* panel, const RasterStep* schedule)
{
    // No split runs while the mode changes: plain first, the screen's own schedule after.
    select_schedule(schedule_plain);
    set_video_mode(program.picture_video_mode);
    if (schedule != nullptr)
        select_schedule(schedule);
    else
        write_menu_palette();
    // Set before the records are drawn, because draw_label and draw_marker do nothing while it is
    // 0.
    program.menu_shown = 1;
    draw_panel(panel);
    program.menu_stale = 1;
}

void draw_panel(PanelRecord* panel)
{
    // Records are drawn in array order, so a later one lands on top of an earlier one where they
    // overlap.
    for (PanelRecord* r = panel; r->x0 >= 0; ++r) {
        if (r->draw != nullptr)
            r->draw(*r);
    }
}

uint16_t panel_dispatch(PanelRecord* panel)
{
    const bool key_event = (pointer.event & EVENT_KEY) != 0;
    PanelRecord* hit = nullptr;
    for (PanelRecord* r = panel; r->x0 >= 0; ++r) {
        const bool match = key_event ? key_in_set(r->keys, pointer.key) != 0
                                     : point_in_rect(r->x0, r->y0, r->x1, r->y1) != 0;
        if (match) {
            hit = r;
            break;
        }
    }
    // The search ended at the first match, so a matching record without a handler gives 0 even if
    // a later record would match too.
    if (hit == nullptr || hit->handler == nullptr)
        return 0;
    if (hit->flags & BUTTON_COMMAND) {
        hit->handler(*hit);
    } else if ((hit->flags & BUTTON_SELECTABLE) && running_program->select_tool != nullptr) {
        // The tool runs later, in picture mode; here it only becomes current.
        running_program->select_tool(*hit);
    }
    // Also reached by a record with a handler but neither flag, such as the YES button: the hit is
    // reported and nothing runs.
    return 1;
}

uint16_t point_in_rect(int16_t x0, int16_t y0, int16_t x1, int16_t y1)
{
    // The right and bottom edges miss: for a box with x1 = 186, x = 185 hits, though draw_frame
    // also paints column 186.
    return pointer.x >= x0 && pointer.x < x1 && pointer.y >= y0 && pointer.y < y1;
}

uint16_t key_in_set(const char* keys, uint8_t c)
{
    if (c == 0)
        return 0;
    for (; *keys != 0; ++keys) {
        // Plain char may be signed; without the cast, codes from 128 up would compare as negative
        // numbers and never match.
        if (uint8_t(*keys) == c)
            return 1;
    }
    return 0;
}

void draw_text_record(PanelRecord& r)
{
    // The size flags are shared with the text tool's lettering, so they are put back after the
    // label is drawn.
    const TextState saved = text_state;
    text_state.text_double_width = (r.flags & TEXT_DOUBLE_WIDTH) ? 0xFF : 0;
    text_state.text_double_height = (r.flags & TEXT_DOUBLE_HEIGHT) ? 0xFF : 0;
    draw_string(r.x0, r.y0, r.label, r.flags & COLOUR_BITS);
    text_state = saved;
}

void draw_option_line(PanelRecord& r)
{
    // The text's x comes from aux, so the touch rectangle can start elsewhere than the words.
    draw_string(int16_t(r.aux), r.y0, r.label, r.flags & COLOUR_BITS);
}

void draw_box_record(PanelRecord& r)
{
    select_pattern(r.flags & COLOUR_BITS);
    draw_frame(r.x0, r.y0, r.x1, r.y1);
}

void draw_tool_button(PanelRecord& r)
{
    draw_string(int16_t(r.x0 + 2), int16_t(r.y0 + 2), r.label, r.flags & COLOUR_BITS);
    const char key[2] = { r.keys[0], 0 };
    // Only the first of the keys is shown. Its 8-pixel cell covers x1 - 9 to x1 - 2, inside the
    // lower right corner.
    draw_string(int16_t(r.x1 - 9), int16_t(r.y1 - 9), key, 3);
    if (r.aux != 0) {
        // The icon is three monochrome layers, one per menu colour.
        for (uint16_t i = 1; i <= 3; ++i) {
            select_pattern(i);
            draw.xor_mode = 0;
            // The layers are consecutive shapes: aux = n draws n, n + 1 and n + 2 in patterns 1, 2
            // and 3.
            draw_shape(uint16_t(r.aux + i - 1), r.x0, r.y0);
        }
    }
}

void draw_label(PanelRecord& r, uint16_t colour)
{
    // Text is drawn without a background, but the same label at the same place covers the same
    // pixels, so it can be recoloured without erasing.
    if (program.menu_shown)
        draw_string(int16_t(r.x0 + 2), int16_t(r.y0 + 2), r.label, colour);
}

void draw_marker(int16_t x, int16_t y)
{
    if (!program.menu_shown)
        return;
    draw.xor_mode = 1;
    draw_shape(SELECTION_MARKER, int16_t(x - 6), int16_t(y + 1));
    // The mode is left at 0 whatever it was before the call.
    draw.xor_mode = 0;
}

void draw_frame(int16_t x0, int16_t y0, int16_t x1, int16_t y1)
{
    hspan(x0, y0, x1);
    vspan(x1, y0, y1);
    hspan(x0, y1, x1);
    vspan(x0, y0, y1);
}

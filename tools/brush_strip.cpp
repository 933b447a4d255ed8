// The brush strip and its handler on tool_menu row 25.
#include "tools/brush_strip.h"

#include "core/program/program.h"
#include "draw/brush.h"
#include "draw/line.h"
#include "draw/pixel.h"
#include "input/pointer.h"
#include "input/tablet.h"
#include "ui/panel.h"

// Draws the brush strip and keeps its marker in step with selected_brush. The marker is XORed, so
// a change of slot inverts the old one before the new, and a full draw relies on no marker being
// there yet.
void draw_brush_strip()
{
    select_pattern(3);
    hspan(BRUSH_STRIP_LEFT, BRUSH_STRIP_TOP, BRUSH_STRIP_RIGHT);
    hspan(BRUSH_STRIP_LEFT, BRUSH_STRIP_BOTTOM, BRUSH_STRIP_RIGHT);
    for (uint16_t i = 0; i < BRUSH_SLOT_COUNT; ++i) {
        const int16_t x = int16_t(BRUSH_STRIP_LEFT + BRUSH_SLOT_WIDTH * i);
        vspan(x, BRUSH_STRIP_TOP, BRUSH_STRIP_BOTTOM);
        draw_shape(i, int16_t(x + 14), 142);
    }
    vspan(BRUSH_STRIP_RIGHT, BRUSH_STRIP_TOP, BRUSH_STRIP_BOTTOM);
    mark_brush_slot(brush.selected_brush);
}

void draw_brush_strip_record(PanelRecord&) { draw_brush_strip(); }

void mark_brush_slot(uint16_t i)
{
    // Only the marker is left out here; select_brush_slot still stores the new slot.
    if (!program.menu_shown)
        return;
    draw.xor_mode = 1;
    draw_shape(SELECTION_MARKER, int16_t(28 + BRUSH_SLOT_WIDTH * i), 136);
    draw.xor_mode = 0;
}

void select_brush_slot(PanelRecord&)
{
    // The key wraps from slot 10 to 0; a touch at x = 100 gives (100 - 6) / 28 = slot 3.
    uint16_t slot;
    if (pointer.event & EVENT_KEY)
        slot = uint16_t((brush.selected_brush + 1) % BRUSH_SLOT_COUNT);
    else
        slot = uint16_t((pointer.x - BRUSH_STRIP_LEFT) / BRUSH_SLOT_WIDTH);
    // Must run before selected_brush changes; choosing the same slot again removes the marker and
    // redraws it.
    mark_brush_slot(brush.selected_brush);
    mark_brush_slot(slot);
    brush.selected_brush = slot;
}

// Curve: two presses fix the end points, with a straight line as the preview that is taken
// away again; the curve between them then bends through the pointer until the third press.
#include "draw/line.h"
#include "draw/paint/shapes.h"
#include "input/pointer.h"
#include "input/tablet.h"
#include "tools/rubber_band.h"
#include "tools/tool_menu.h"

void curve_tool(PanelRecord&)
{
    while (wait_press()) {
        rubber_band(draw_segment, 1, 0);
        if (pointer.event != EVENT_PRESSED)
            continue;
        shapes.p0_x = band.anchor_x;
        shapes.p0_y = band.anchor_y;
        shapes.p2_x = band.end_x;
        shapes.p2_y = band.end_y;
        rubber_band(curve_shape, 1, 1);
    }
}

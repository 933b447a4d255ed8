// Frame and Box: a rectangle between two presses, its outline following the crosshair; Box
// fills it row by row, one pixel wide, in the current pattern.
#include "draw/brush.h"
#include "draw/paint/shapes.h"
#include "input/pointer.h"
#include "tools/rubber_band.h"
#include "tools/tool_menu.h"

void rect_tool(PanelRecord& row)
{
    shapes.box_filled = row.value;
    if (shapes.box_filled) {
        // The box is filled in spans: no brush for this run of the tool.
        brush.active_brush = 0;
        brush.brush_on = 0;
    }
    while (wait_press())
        rubber_band(box_shape, 1, 1);
}

// Circle and Disc: a press fixes the centre and the next press the rim; the centre pixel and
// the circle are the preview, without the crosshair. Disc fills it from the centre out.
#include "draw/brush.h"
#include "draw/paint/shapes.h"
#include "input/pointer.h"
#include "tools/rubber_band.h"
#include "tools/tool_menu.h"

void circle_tool(PanelRecord& row)
{
    shapes.disc_filled = row.value;
    if (shapes.disc_filled) {
        // The disc is filled with one-pixel circles: no brush for this run of the tool.
        brush.active_brush = 0;
        brush.brush_on = 0;
    }
    while (wait_press())
        rubber_band(circle_shape, 0, 1);
}

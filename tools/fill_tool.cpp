// Fill: each press fills the region around the pointer with the drawing pattern. The
// pointer shows the fill cursor, a crosshair above the word FILL.
#include "draw/brush.h"
#include "draw/paint/fill.h"
#include "input/pointer.h"
#include "tools/tool_menu.h"

void fill_tool(PanelRecord&)
{
    brush.brush_on = 0;
    brush.active_brush = FILL_CURSOR;
    // A key, or the secondary button as Space, ends the tool.
    while (wait_press())
        flood_fill(pointer.x, pointer.y);
}

// Line and K-line: a line from a press to the next press, its preview following the
// crosshair; K-line starts the next line where the last one ended, so the lines form a chain.
#include "draw/line.h"
#include "input/pointer.h"
#include "input/tablet.h"
#include "tools/rubber_band.h"
#include "tools/tool_menu.h"

void line_tool(PanelRecord& row)
{
    while (wait_press()) {
        // A cancelled line, and every line of Line, waits for a new first press.
        do
            rubber_band(draw_segment, 1, 1);
        while (row.value && pointer.event == EVENT_PRESSED);
    }
}

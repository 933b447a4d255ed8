// Draw: while the primary button is held the pen follows the crosshair and leaves a
// connected trail, each change of position joined to the last by a line.
#include "draw/line.h"
#include "draw/pixel.h"
#include "input/pointer.h"
#include "input/tablet.h"
#include "tools/tool_menu.h"

void draw_tool(PanelRecord&)
{
    draw.xor_mode = 0;
    // The first pointer change after entering never draws: there is no previous position.
    bool previous_valid = false;
    // A button still down from the menu or the tool switch must not start a stroke.
    while (any_button_down()) { }
    // With the button up no stroke is under way: between two strokes.
    while (tool_wait(WAIT_CHANGE | WAIT_BETWEEN_CHANGES)) {
        const bool down = pointer.event == EVENT_HELD || pointer.event == EVENT_PRESSED;
        // A press without movement draws a line of length zero: one stamp of the pen.
        if (previous_valid && down)
            draw_line(pointer.prev_x, pointer.prev_y, pointer.x, pointer.y);
        previous_valid = true;
    }
}

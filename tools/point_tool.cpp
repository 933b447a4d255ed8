// Point: a dot with the pen at each press, or in points mode a dot at every position the
// crosshair passes while the button is held; and the points-mode toggle with its label.
#include "draw/line.h"
#include "draw/pixel.h"
#include "input/pointer.h"
#include "input/tablet.h"
#include "tools/tool_menu.h"

void point_tool(PanelRecord&)
{
    draw.xor_mode = 0;
    while (wait_press()) {
        bool down;
        do {
            draw.cur_x = pointer.x;
            draw.cur_y = pointer.y;
            draw_point();
            track_pointer(1);
            down = pointer.event == EVENT_HELD || pointer.event == EVENT_PRESSED;
        } while (tools.points_mode && down);
    }
}

void toggle_points_mode(PanelRecord&)
{
    PanelRecord& point_row = tool_menu[ROW_POINT];
    // Colour 0 takes the old text off the menu background.
    draw_label(point_row, 0);
    tools.points_mode = toggled(tools.points_mode);
    tools.point_label[5] = tools.points_mode ? 's' : ' ';
    draw_label(point_row, tools.current_tool == &point_row ? 2 : 1);
}

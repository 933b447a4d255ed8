// Zoom: switches the magnified display on and off; picture mode builds it when it next
// shows the picture.
#include "tools/tool_menu.h"

void zoom_command(PanelRecord& row)
{
    tools.zoom_setting = toggled(tools.zoom_setting);
    draw_label(row, tools.zoom_setting ? 2 : 1);
}

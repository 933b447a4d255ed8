// Spray: switches spraying on and off for the tools that run after it.
#include "tools/tool_menu.h"

void spray_command(PanelRecord& row)
{
    tools.spray_setting = toggled(tools.spray_setting);
    draw_label(row, tools.spray_setting ? 2 : 1);
}

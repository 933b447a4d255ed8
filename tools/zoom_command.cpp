// Zoom: switches the magnified display on and off; picture mode builds it when it next
// shows the picture.
#include "display/video.h"
#include "tools/tool_menu.h"

void zoom_command(PanelRecord& row)
{
    video.zoom_setting = toggled(video.zoom_setting);
    draw_label(row, video.zoom_setting ? 2 : 1);
}

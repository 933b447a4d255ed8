// The switch into the magnified display.
#include "display/zoom_display.h"

#include "display/video.h"
#include "input/pointer.h"
#include "tools/tool_settings.h"

void enter_zoom_display()
{
    set_video_mode(ZOOM_VIDEO_MODE);
    video.zoom_active = tools.zoom_setting;
    zoom_follow();
}

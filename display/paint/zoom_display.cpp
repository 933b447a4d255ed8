// The switch into the magnified display, and the picture display for a tool's work while
// Zoom is on.
#include "display/paint/zoom_display.h"

#include "display/video.h"
#include "input/pointer.h"
#include "tools/settings/tool_settings.h"

void enter_zoom_display()
{
    set_video_mode(ZOOM_VIDEO_MODE);
    video.zoom_active = tools.zoom_setting;
    zoom_follow();
    // The pointer moves relative to where the stylus is now. A tool coming back from the
    // picture display has had the pointer follow the stylus there one to one; an older
    // reference would make the first move jump by the distance travelled meanwhile.
    set_zoom_reference();
}

void begin_picture_work()
{
    if (video.zoom_active)
        enter_picture_display();
}

void end_picture_work()
{
    if (tools.zoom_setting) {
        save_screen();
        enter_zoom_display();
    }
}

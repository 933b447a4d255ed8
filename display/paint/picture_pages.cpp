// Picture mode's two page switches.
#include "display/paint/picture_pages.h"

#include "core/program/program.h"
#include "display/paint/zoom_display.h"
#include "display/raster.h"
#include "display/video.h"
#include "draw/brush.h"
#include "draw/pixel.h"
#include "input/pointer.h"
#include "tools/settings/tool_settings.h"

void show_picture()
{
    select_schedule(schedule_plain);
    if (tools.zoom_setting != video.zoom_shown || program.menu_stale) {
        video.zoom_shown = tools.zoom_setting;
        if (tools.zoom_setting)
            enter_zoom_display(); // the pointer's place becomes the reference of its moves
        else
            enter_picture_display();
    } else {
        video.zoom_active = tools.zoom_setting;
    }
}

void leave_picture()
{
    // While the magnified display is on, picture_copy is the picture and the screen holds
    // text: nothing to save.
    if (!video.zoom_active)
        save_screen();
    draw.spray_active = 0;
    draw.xor_mode = 0;
    video.zoom_active = 0;
    brush.active_brush = 0;
    brush.brush_on = 0;
    draw.mirror_active = 0;
}

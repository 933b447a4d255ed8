// The magnified display: text mode 1 showing a 40 x 25 window of the picture, one pixel
// a character cell, centred on the pointer. The cells come from draw/pixel.
#include "display/video.h"
#include "input/pointer.h"

constexpr uint16_t ZOOM_VIDEO_MODE = 1; // BIOS 40 x 25 text with 16 colours

void enter_zoom_display()
{
    set_video_mode(ZOOM_VIDEO_MODE);
    video.zoom_active = video.zoom_setting;
    zoom_follow();
}

// The magnified display: text mode 1 showing a 40 x 25 window of the picture, one pixel a
// character cell, centred on the pointer. The view's cells are drawn by draw/pixel and kept
// on the pointer by input/pointer; this is the switch into it. Paint-only.
#pragma once

#include <cstdint>

constexpr uint16_t ZOOM_VIDEO_MODE = 1; // BIOS 40 x 25 text with 16 colours

// Sets text mode 1, zoom_active = zoom_setting, and draws the view around the pointer
// (zoom_follow). show_picture calls it, and the tools that work on the real picture for a
// while (Fill, Copy, Text) call it to go back to the view; picture_copy must hold the
// picture.
void enter_zoom_display();

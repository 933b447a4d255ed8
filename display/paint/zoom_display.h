// The magnified display: text mode 1 showing a 40 x 25 window of the picture, one pixel a
// character cell, centred on the pointer. The view's cells are drawn by draw/pixel and kept
// on the pointer by input/pointer; this is the switch into it, and the way out and back for
// the tools that work on the picture itself. Paint-only.
#pragma once

#include <cstdint>

constexpr uint16_t ZOOM_VIDEO_MODE = 1; // BIOS 40 x 25 text with 16 colours

// Sets text mode 1, zoom_active = zoom_setting, draws the view around the pointer
// (zoom_follow) and makes the stylus's place the reference of the pointer's relative
// movement. show_picture calls it, and end_picture_work; picture_copy must hold the picture.
void enter_zoom_display();
// Fill, Copy after its selection and each typing run of Text need the picture itself on the
// screen: begin_picture_work shows it (enter_picture_display) if the magnified view is on;
// end_picture_work, if Zoom is on, saves the screen into picture_copy and shows the
// magnified view again.
void begin_picture_work();
void end_picture_work();

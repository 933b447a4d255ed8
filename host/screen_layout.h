// The screen as the window shows it: where the 320 x 200 picture and the monitor's border
// around it lie in a window of any size, the window's starting size, and the screen's pixels
// drawn from a machine frame. The window and the framed shots of the headless runner both
// lay the screen out here, so a framed shot shows what the window shows.
#pragma once

#include <cstdint>

#include "host/png_file.h"
#include "machine/machine.h"
#include "machine/video.h"

namespace host {

constexpr int PICTURE_W = pc::SCREEN_WIDTH;
constexpr int PICTURE_H = pc::SCREEN_HEIGHT;
// The original monitor showed the 200 lines as tall as 240 square pixels would be.
constexpr int MONITOR_H = 240;

constexpr int WINDOW_DEFAULT_SCALE = 3; // a framed shot's scale unless one is given
constexpr int WINDOW_MAX_SCALE = 10;

// The border the monitor showed around the picture in the colour of the gate array's border
// register, worked out from the machine's CRT timing. A frame is 262 lines of 19,886 / 262
// ticks; the beam is dark only during the vertical retrace (lines 224 to 249), so the monitor
// shows 262 - 26 = 236 lines: the picture's 200, the 24 below it (200 to 223) and the 12
// above it (250 to 261, the end of the frame before). The monitor's tube is 4:3 and the
// picture's lines fill it from top to bottom; one line is 240 / 200 = 1.2 pixels tall, so
// the 236 lines are 283.2 pixels tall and the tube 283.2 * 4 / 3 = 377.6 pixels wide: 28.8,
// rounded 29, pixels of border each side of the picture's 320. They come out of the line's
// horizontal blanking, the last fifth of the line that the status port reports (80 pixels'
// time after the 320 shown), leaving about 22 pixels' time (3.6 microseconds) for the beam
// to fly back.
constexpr int BORDER_TOP_LINES = int(pc::FRAME_LINES - pc::RETRACE_END_LINE);
constexpr int BORDER_BOTTOM_LINES = int(pc::RETRACE_FIRST_LINE - pc::SCREEN_HEIGHT);
constexpr int SHOWN_LINES = BORDER_TOP_LINES + PICTURE_H + BORDER_BOTTOM_LINES;
constexpr int BORDER_SIDE_PIXELS
    = (SHOWN_LINES * MONITOR_H * 4 - PICTURE_W * PICTURE_H * 3 + PICTURE_H * 3)
    / (2 * PICTURE_H * 3);
static_assert(BORDER_TOP_LINES == 12 && BORDER_BOTTOM_LINES == 24 && BORDER_SIDE_PIXELS == 29);
static_assert(2 * BORDER_SIDE_PIXELS
    < PICTURE_W * int(pc::FRAME_TICKS - pc::LINE_DISPLAY_PHASE) / int(pc::LINE_DISPLAY_PHASE));

struct PictureRect {
    int x = 0, y = 0, w = 0, h = 0;
};

// How the screen is shown: the picture 4:3 as on the monitor or 8:5 with square pixels, and
// with the border around it or without.
struct ScreenOptions {
    bool square_pixels = false;
    bool border = true;
};

// The screen in a window: the picture with its border around it (`screen`; the picture alone
// without a border), and the picture itself inside it.
struct ScreenLayout {
    PictureRect screen;
    PictureRect picture;
};

// The largest picture of its shape that fits the window together with its border, centred:
// the border is as wide, in the picture's own pixels and lines, as the monitor showed it.
ScreenLayout screen_layout(int window_w, int window_h, const ScreenOptions& options);

// The window's starting size for a scale: the picture 320 * scale wide (240 * scale high, 200
// * scale with square pixels) and its border.
PictureRect window_default_size(int scale, const ScreenOptions& options);

// The largest scale up to WINDOW_MAX_SCALE whose window (window_default_size), with
// `frame_w` x `frame_h` pixels of a window manager's frame around it, fits an area of
// `area_w` x `area_h` (the usable part of a screen); 1 when not even that fits.
int window_fitting_scale(
    int area_w, int area_h, int frame_w, int frame_h, const ScreenOptions& options);

// The picture position (in picture pixels, fractions kept) under a window position, clamped
// into the picture: outside it (on the border too) the stylus stays at the nearest edge.
void picture_position(const PictureRect& picture, int window_x, int window_y, double& x, double& y);

// What row `row` of the screen shows: the beam line, and whether the line's pixels are on it
// (a picture row) or only its border colour (the rows above and below the picture).
struct ScreenRow {
    int line = 0;
    bool picture = false;
};
ScreenRow screen_row(const ScreenLayout& layout, int row);

// Row `row` of the screen as RGB: layout.screen.w pixels, the border colour of its line at
// both ends and the picture's pixels, scaled, in between; or only its pixels `first` to
// `end` - 1, at their places in `rgb`.
void screen_row_pixels(const pc::Frame& frame, const ScreenLayout& layout, int row, uint8_t* rgb);
void screen_row_pixels(
    const pc::Frame& frame, const ScreenLayout& layout, int row, uint8_t* rgb, int first, int end);

// The screen columns that show picture columns `first_x` to `end_x` - 1 (of 320), as
// [first, end) within layout.screen.
void screen_columns(const ScreenLayout& layout, int first_x, int end_x, int& first, int& end);

// The whole screen as the window shows it, layout.screen.w x layout.screen.h.
void render_screen(const pc::Frame& frame, const ScreenLayout& layout, RgbImage& out);

} // namespace host

// Points, lines and the fast spans: the thin 4-connected line, the brush line that drags
// the loaded shape along it, and hspan and vspan, which paint whole bytes for screens, menus,
// the filled box and the flood fill.
#pragma once

#include <cstdint>

// The last line set up: the brush line reuses one set-up for every brush pixel.
struct LineState {
    int16_t dx = 0, dy = 0; // |x1 - x0| and |y1 - y0|
    int16_t step_x = 1, step_y = 1;
    int16_t decision = 0; // s: >= 0 steps in x, < 0 steps in y
    uint16_t pixels_left = 0; // counter of the line being drawn
};
extern LineState line_state;

// At (cur_x, cur_y): the loaded shape stamped in point form if brush_on, else one plot.
void draw_point();
// Loads cur_x, cur_y = (x0, y0) and end_x, end_y = (x1, y1), then draw_segment.
void draw_line(int16_t x0, int16_t y0, int16_t x1, int16_t y1);
// Line from (cur_x, cur_y) to (end_x, end_y): thin while xor_mode is set or brush_on is not
// (so previews are always thin), else the brush line.
void draw_segment();
// The one-pixel line from (cur_x, cur_y) to (end_x, end_y) through plot: 4-connected, a tie
// steps in y first, D + E + 1 pixels. cur_x and cur_y are the same afterwards.
void thin_line();
// Sets up line_state for the line from (x0, y0) to (x1, y1) without drawing.
void prepare_line(int16_t x0, int16_t y0, int16_t x1, int16_t y1);
// Draws the line prepared in line_state from (cur_x, cur_y); cur_x and cur_y are kept.
void run_prepared_line();
// The brush line from (cur_x, cur_y) to (end_x, end_y): one thin line per pixel of the loaded
// shape, so the hot spot travels from the start to the end.
void brush_line();
// Paints x0..x1 (either order, both inside 0..319) on row y in the drawing pattern: whole
// bytes in the middle, plot at an odd start and an even end. Marks picture_copy in mark_mode.
// Clears xor_mode and leaves it cleared.
void hspan(int16_t x0, int16_t y, int16_t x1);
// Paints y0..y1 (either order) at column x in the drawing pattern straight into the raster:
// no bounds test, no mode, no mirror. For screens and menus.
void vspan(int16_t x, int16_t y0, int16_t y1);

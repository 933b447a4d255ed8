// Points, the thin line, the brush line and the two spans. Lines use one comparison, one
// addition and one step per pixel; the spans store two pixels per byte.
#include "draw/line.h"

#include <cstring>

#include "display/data_segment.h"
#include "display/video.h"
#include "draw/brush.h"
#include "draw/pixel.h"

LineState line_state;

void draw_point()
{
    if (brush.brush_on)
        stamp_shape(STAMP_POINT);
    else
        plot();
}

void draw_line(int16_t x0, int16_t y0, int16_t x1, int16_t y1)
{
    draw.cur_x = x0;
    draw.cur_y = y0;
    draw.end_x = x1;
    draw.end_y = y1;
    draw_segment();
}

void draw_segment()
{
    // Previews in exclusive-or are always thin; only the finished line carries the brush.
    if (draw.xor_mode || !brush.brush_on)
        thin_line();
    else
        brush_line();
}

void prepare_line(int16_t x0, int16_t y0, int16_t x1, int16_t y1)
{
    int d = x1 - x0, e = y1 - y0;
    line_state.step_x = d >= 0 ? 1 : -1;
    line_state.step_y = e >= 0 ? 1 : -1;
    line_state.dx = int16_t(d >= 0 ? d : -d);
    line_state.dy = int16_t(e >= 0 ? e : -e);
    // Starting one below D - E makes a tie step in y first.
    line_state.decision = int16_t(line_state.dx - line_state.dy - 1);
    line_state.pixels_left = uint16_t(line_state.dx + line_state.dy + 1);
}

void run_prepared_line()
{
    int16_t x = draw.cur_x, y = draw.cur_y;
    int s = line_state.decision;
    const int step_x_cost = line_state.dy + 1, step_y_gain = line_state.dx + 1;
    line_state.pixels_left = uint16_t(line_state.dx + line_state.dy + 1);
    for (;;) {
        plot();
        if (--line_state.pixels_left == 0)
            break;
        if (s >= 0) {
            draw.cur_x = int16_t(draw.cur_x + line_state.step_x);
            s -= step_x_cost;
        } else {
            draw.cur_y = int16_t(draw.cur_y + line_state.step_y);
            s += step_y_gain;
        }
    }
    draw.cur_x = x;
    draw.cur_y = y;
}

void thin_line()
{
    prepare_line(draw.cur_x, draw.cur_y, draw.end_x, draw.end_y);
    run_prepared_line();
}

void brush_line()
{
    prepare_line(draw.cur_x, draw.cur_y, draw.end_x, draw.end_y);
    stamp_shape(STAMP_LINE);
}

void hspan(int16_t x0, int16_t y, int16_t x1)
{
    draw.xor_mode = 0;
    int left = x0, right = x1;
    if (left > right) {
        left = x1;
        right = x0;
    }
    draw.cur_y = y;
    while ((left & 1) && left <= right) {
        draw.cur_x = int16_t(left++);
        plot();
    }
    if (left > right)
        return;
    // Whole bytes: both pixels of each byte from left on, bypassing bounds, mirror, spray
    // and the magnified view. A pattern row repeats every four pixels, so the bytes
    // alternate between two values.
    const int bytes = (right - left + 1) >> 1;
    const uint16_t offset = pixel_offset(int16_t(left), y);
    if (draw.mark_mode)
        std::memset(picture_copy() + offset, 0xFF, size_t(bytes));
    uint8_t* raster = screen() + offset;
    const uint8_t pair[2] = { pattern_byte(left, y), pattern_byte(left + 2, y) };
    if (pair[0] == pair[1]) { // a solid colour, or a pattern row of one colour
        std::memset(raster, pair[0], size_t(bytes));
    } else {
        int i = 0;
        for (; i + 1 < bytes; i += 2) {
            raster[i] = pair[0];
            raster[i + 1] = pair[1];
        }
        if (i < bytes)
            raster[i] = pair[0];
    }
    left += 2 * bytes;
    if (left <= right) { // an even right end is left over
        draw.cur_x = int16_t(left);
        plot();
    }
}

void vspan(int16_t x, int16_t y0, int16_t y1)
{
    int top = y0 < y1 ? y0 : y1;
    int bottom = y0 < y1 ? y1 : y0;
    uint8_t mask = video.pixel_mask[x & video.parity_mask];
    for (int y = top; y <= bottom; ++y) {
        uint8_t& b = screen()[pixel_offset(x, int16_t(y))];
        b = uint8_t((b & ~mask) | (pattern_byte(x, y) & mask));
    }
}

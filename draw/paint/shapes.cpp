// Rectangles, circles, discs and curves. The circle needs only additions, shifts and one
// comparison a step; the curve uses its two weight tables instead of floating point.
#include "draw/paint/shapes.h"

#include "display/video.h"
#include "draw/brush.h"
#include "draw/line.h"
#include "draw/pixel.h"
#include "input/tablet.h"

ShapeState shapes;

namespace {

constexpr bool curve_weights_hold()
{
    for (int k = 0; k <= CURVE_STEPS; ++k) {
        if (curve_sq[k] != k * k / 4)
            return false;
        if (curve_mid[k] != 256 - curve_sq[k] - curve_sq[CURVE_STEPS - k])
            return false;
    }
    return true;
}
static_assert(curve_weights_hold());

// +1, 0 or -1 as `to` lies above, on or below `from`.
int16_t step_towards(int16_t from, int16_t to) { return int16_t((to > from) - (to < from)); }

// The press that ended the rubber band must not stop the fill it starts.
void wait_for_buttons_up()
{
    while (any_button_down()) { }
}

// One point of the circle around (cx, cy). Without a brush a point outside the picture is
// skipped here (unsigned, so negative positions too); a brush stamp is clipped by plot.
void circle_point(int cx, int cy, int dx, int dy)
{
    const int x = cx + dx, y = cy + dy;
    const bool outside = unsigned(x) > unsigned(video.max_x) || unsigned(y) > unsigned(video.max_y);
    if (outside && !brush.brush_on)
        return;
    draw.cur_x = int16_t(x);
    draw.cur_y = int16_t(y);
    draw_point();
}

// The four points of (a, b) above and below the centre: the vertical offset b, scaled by 7/8.
void top_and_bottom_points(int cx, int cy, int a, int b)
{
    const int yb = b - b / 8;
    circle_point(cx, cy, a, yb);
    circle_point(cx, cy, -a, -yb);
    circle_point(cx, cy, -a, yb);
    circle_point(cx, cy, a, -yb);
}

// The four points of (a, b) left and right of the centre, the diagonal points when a = b.
void side_points(int cx, int cy, int a, int b)
{
    const int ya = a - a / 8;
    circle_point(cx, cy, b, ya);
    circle_point(cx, cy, -b, -ya);
    circle_point(cx, cy, -b, ya);
    circle_point(cx, cy, b, -ya);
}

void eight_points(int cx, int cy, int a, int b)
{
    top_and_bottom_points(cx, cy, a, b);
    side_points(cx, cy, a, b);
}

} // namespace

void draw_rect_outline(int16_t x0, int16_t y0, int16_t x1, int16_t y1)
{
    const int16_t sx = step_towards(x0, x1);
    const int16_t sy = step_towards(y0, y1);
    draw_line(x0, y0, int16_t(x1 - sx), y0);
    draw_line(x1, y0, x1, int16_t(y1 - sy));
    draw_line(x1, y1, int16_t(x0 + sx), y1);
    draw_line(x0, y1, x0, int16_t(y0 + sy));
}

void box_shape()
{
    const int16_t x0 = draw.cur_x, y0 = draw.cur_y;
    const int16_t x1 = draw.end_x, y1 = draw.end_y;
    if (draw.xor_mode || !shapes.box_filled) {
        draw_rect_outline(x0, y0, x1, y1);
        return;
    }
    wait_for_buttons_up();
    const int16_t top = y0 < y1 ? y0 : y1;
    const int16_t bottom = y0 < y1 ? y1 : y0;
    // The whole bytes of hspan bypass mirror, spray and the magnified view: those need every
    // pixel through plot.
    const bool per_pixel = draw.mirror_active || draw.spray_active || video.zoom_active;
    for (int16_t y = top;; ++y) {
        if (per_pixel)
            draw_line(x0, y, x1, y);
        else
            hspan(x0, y, x1);
        if (y == bottom || key_or_button())
            return;
    }
}

void draw_circle(int16_t r)
{
    const int cx = draw.cur_x, cy = draw.cur_y;
    int a = 0, b = r;
    int d = 3 - 2 * r;
    do {
        eight_points(cx, cy, a, b);
        if (d < 0) {
            d += 4 * a + 6;
        } else {
            d += 4 * (a - b) + 10;
            --b;
            // The points of the step down as well, so the outline stays 4-connected.
            eight_points(cx, cy, a, b);
        }
        ++a;
    } while (a < b);
    if (a == b)
        side_points(cx, cy, a, b);
    draw.cur_x = int16_t(cx);
    draw.cur_y = int16_t(cy);
}

int16_t isqrt32(int32_t n)
{
    int32_t v = 0;
    for (int32_t bit = 16'384; bit > 0; bit >>= 1)
        if ((v + bit) * (v + bit) <= n)
            v += bit;
    return int16_t(v);
}

void circle_shape()
{
    const uint8_t brush_was_on = brush.brush_on;
    if (draw.xor_mode) {
        // A preview is thin, with the centre pixel to show where the centre is.
        brush.brush_on = 0;
        plot();
    }
    const int32_t dx = draw.end_x - draw.cur_x;
    const int32_t dy = draw.end_y - draw.cur_y;
    // Undoes the 7/8 vertical scale (floor division, also upwards) so the rim meets the pointer.
    const int32_t dy_unscaled = dy + (dy >> 3);
    int16_t r = isqrt32(dx * dx + dy_unscaled * dy_unscaled);
    if (r == 0)
        r = 1;
    if (draw.xor_mode || !shapes.disc_filled) {
        draw_circle(r);
    } else {
        wait_for_buttons_up();
        // From the centre out, so a stopped disc is a smaller disc.
        for (int16_t radius = 0; radius <= r; ++radius) {
            if (key_or_button())
                break;
            draw_circle(radius);
        }
    }
    brush.brush_on = brush_was_on;
}

int16_t curve_point(uint16_t k, uint16_t axis)
{
    const int32_t c0 = axis ? shapes.p0_y : shapes.p0_x;
    const int32_t c1 = axis ? shapes.p1_y : shapes.p1_x;
    const int32_t c2 = axis ? shapes.p2_y : shapes.p2_x;
    const int32_t sum
        = c0 * curve_sq[k] + c1 * curve_mid[CURVE_STEPS - k] + c2 * curve_sq[CURVE_STEPS - k];
    return int16_t(sum >> 8); // rounds down, negative sums too
}

void curve_shape()
{
    // P1 = 2 * pointer - (P0 + P2) div 2: the curve then passes through the pointer at its
    // middle, up to rounding.
    shapes.p1_x = int16_t(2 * draw.end_x - (shapes.p0_x + shapes.p2_x) / 2);
    shapes.p1_y = int16_t(2 * draw.end_y - (shapes.p0_y + shapes.p2_y) / 2);
    const bool stamps_only = brush.brush_on && draw.xor_mode;
    int16_t prev_x = shapes.p2_x, prev_y = shapes.p2_y;
    for (uint16_t k = 1; k <= CURVE_STEPS; ++k) {
        const int16_t x = curve_point(k, 0), y = curve_point(k, 1);
        if (!stamps_only)
            draw_line(prev_x, prev_y, x, y);
        // Each joint is inverted three times in a preview, so it shows.
        draw.cur_x = prev_x;
        draw.cur_y = prev_y;
        draw_point();
        prev_x = x;
        prev_y = y;
    }
}

// The geometry of the paint program's shapes: the rectangle outline, the filled box, the
// aspect-corrected circle, the disc and the curve. The rubber-band tools call the shape
// routines once for a preview in XOR, once more to take it away and once for the shape.
// Each shape routine takes the anchor from (cur_x, cur_y) and the pointer from (end_x, end_y),
// and knows from xor_mode whether it draws a preview; every pixel goes through plot or the
// primitives of draw/line, so patterns, mirror, spray, brushes and the magnified view apply.
#pragma once

#include <array>
#include <cstdint>

// What the shape routines keep between calls. Flags are bytes, 0 off.
struct ShapeState {
    uint8_t box_filled = 0; // 1 for Box, 0 for Frame: set by rect_tool from its row
    uint8_t disc_filled = 0; // 1 for Disc, 0 for Circle: set by circle_tool from its row
    // The curve's control points: P0 the first press and P2 the second, which the curve tool
    // sets before the rubber band that bends the curve; P1, which curve_shape works out from
    // the pointer.
    int16_t p0_x = 0, p0_y = 0;
    int16_t p1_x = 0, p1_y = 0;
    int16_t p2_x = 0, p2_y = 0;
};
extern ShapeState shapes;

// The curve's weights in 256ths. Step k of 32 takes curve_sq[k] of P0, curve_mid[32 - k] of
// P1 and curve_sq[32 - k] of P2; the three always add up to 256.
constexpr int CURVE_STEPS = 32;
// Entry k is floor(k * k / 4).
// clang-format off
constexpr std::array<uint16_t, CURVE_STEPS + 1> curve_sq = {
    0, 0, 1, 2, 4, 6, 9, 12, 16, 20, 25, 30, 36, 42, 49, 56, 64,
    72, 81, 90, 100, 110, 121, 132, 144, 156, 169, 182, 196, 210, 225, 240, 256,
};
// Entry k is 256 - curve_sq[k] - curve_sq[32 - k]: symmetric, so its index order is free.
constexpr std::array<int16_t, CURVE_STEPS + 1> curve_mid = {
    0, 16, 30, 44, 56, 68, 78, 88, 96, 104, 110, 116, 120, 124, 126, 128, 128,
    128, 126, 124, 120, 116, 110, 104, 96, 88, 78, 68, 56, 44, 30, 16, 0,
};
// clang-format on

// The outline of the rectangle with corners (x0, y0) and (x1, y1) as four draw_line calls,
// so it is stamped with the brush when one is on and the call is not a preview. Each edge
// stops one pixel short of the next corner: with x0 != x1 and y0 != y1 every corner is
// drawn exactly once, which keeps an XOR preview whole. The brush capture frame uses it too.
void draw_rect_outline(int16_t x0, int16_t y0, int16_t x1, int16_t y1);
// The rectangle between the anchor and the pointer: its outline for a preview and for Frame;
// for the finished Box, once both tablet buttons are up, the rows from the top one down,
// painted whole bytes at a time with hspan, or as thin lines through plot while mirror,
// spray or the magnified view is active. A key (consumed) or a held button found after a
// row stops the fill; the rows drawn stay.
void box_shape();
// The circle of radius r (>= 0) around (cur_x, cur_y), each point through draw_point, with
// its vertical offsets scaled by 7/8 (v - v div 8) so that it looks round on the screen.
// Without a brush, points outside the picture are skipped; with one, plot clips the stamps.
// cur_x and cur_y are the centre again afterwards.
void draw_circle(int16_t r);
// The largest v <= 32767 with v * v <= n, for n >= 0: fifteen trial squarings.
int16_t isqrt32(int32_t n);
// A circle around the anchor whose rim passes near the pointer (radius at least 1): for a
// preview the centre pixel and a thin circle; for Circle the circle with the pen; for the
// finished Disc, once both tablet buttons are up, circles of radius 0, 1, 2, ... up to it,
// from the centre out, until a key (consumed) or a held button stops it. brush_on is kept.
void circle_shape();
// The x (axis 0) or y (axis 1) of the curve from P2 (k = 0) with control point P1 to P0
// (k = 32) at step k: the weighted sum in 32 bits, divided by 256 rounding down.
int16_t curve_point(uint16_t k, uint16_t axis);
// The curve from P2 to P0 bent so that its middle passes through the pointer, as 32 straight
// segments through draw_segment, each followed by the pen at its start so that an XOR preview
// shows the joints. A preview with a brush on stamps the brush at the 32 sample points from
// P2 on, without the segments.
void curve_shape();

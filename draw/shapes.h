// The geometry of the paint program's shapes: the rectangle outline, the filled box, the
// aspect-corrected circle, the disc and the curve. The rubber-band tools call the shape
// routines once for a preview in XOR, once more to take it away and once for the shape.
#pragma once

#include <cstdint>

// The outline of the rectangle with corners (x0, y0) and (x1, y1) as four draw_line calls,
// so it is stamped with the brush when one is on and the call is not a preview. Each edge
// stops one pixel short of the next corner: with x0 != x1 and y0 != y1 every corner is
// drawn exactly once, which keeps an XOR preview whole. The brush capture frame uses it too.
void draw_rect_outline(int16_t x0, int16_t y0, int16_t x1, int16_t y1);

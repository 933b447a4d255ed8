// Rectangles, circles, discs and curves.
#include "draw/shapes.h"

#include "draw/line.h"

namespace {

// +1, 0 or -1 as `to` lies above, on or below `from`.
int16_t step_towards(int16_t from, int16_t to) { return int16_t((to > from) - (to < from)); }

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

// The rubber band: the press, move and press interaction with an exclusive-or preview that
// follows the pointer. Line, K-line, Rays, Frame, Box, Circle, Disc and Curve place their
// shapes with it, and Copy frames its block with it.
#pragma once

#include <cstdint>

// A shape routine draws between the anchor, in (cur_x, cur_y), and the pointer, in (end_x,
// end_y): a preview while xor_mode is set (drawn twice it is gone), the shape itself
// otherwise. draw_segment, box_shape, circle_shape and curve_shape are shape routines.
using ShapeRoutine = void (*)();

// The band's two points, in picture coordinates. After a commit they hold the committed
// shape's points, which Rays and Curve read.
struct RubberBand {
    int16_t anchor_x = 0, anchor_y = 0; // A: where the shape started
    int16_t end_x = 0, end_y = 0; // B: the pointer position last previewed
};
extern RubberBand band;

// Runs one shape from the pointer's position: previews shape(A, pointer) in XOR and redraws
// it at every move or change of the buttons, with the crosshair shown while it waits if
// show_crosshair is set. Returns at the next primary press with the preview gone, B at the
// press and, if commit is set, the shape drawn there in normal mode; or at a key or a
// secondary press with the preview gone and the Space key in the pointer (a typed key only
// cancels the shape). xor_mode is off on return.
void rubber_band(ShapeRoutine shape, uint16_t show_crosshair, uint16_t commit);

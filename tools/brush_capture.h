// The Brush command: a frame that follows the pointer over the picture, and the custom
// brush (shape entry 10) made from the pixels it holds when the primary button is pressed.
#pragma once

#include <cstdint>

// The capture frame: 27 x 13 pixels centred on the pointer, cut at the picture's edges.
constexpr int16_t CAPTURE_HALF_WIDTH = 13;
constexpr int16_t CAPTURE_HALF_HEIGHT = 6;

// Makes the custom brush from the pixels of x0..x1 by y0..y1 (inclusive) that are not colour
// 0, trimmed to the box they fill, with its hot spot in the box's middle, and selects it as
// the user's brush (slot 10). A frame of colour 0 alone gives an empty brush.
void capture_brush(int16_t x0, int16_t y0, int16_t x1, int16_t y1);

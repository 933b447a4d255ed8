// Where the stylus must rest for the paint program to see a given picture pixel: the
// one-shot durations (in timer ticks, as pc::game_port_set_stylus takes them) that its
// starting calibration turns into each pixel, and the way back for the window.
#pragma once

#include "machine/machine.h"

namespace host {

// Machine ticks that read_axis counts on top of the one-shot's own duration (rounded up to
// a whole tick): the machine calls between loading the count and latching it.
constexpr double READ_AXIS_OVERHEAD_TICKS = pc::GAME_PORT_MEASURE_OVERHEAD_TICKS;

// The paint program's starting calibration, the same for both axes but the divisor.
constexpr int CALIBRATION_MINIMUM = 200;
constexpr int CALIBRATION_MAXIMUM = 1'400;
constexpr int CALIBRATION_MARGIN = 18;
constexpr int CALIBRATION_SPAN = 1'164;
constexpr int CALIBRATION_FACTOR = 28;
constexpr int CALIBRATION_DIVISOR_X = 102;
constexpr int CALIBRATION_DIVISOR_Y = 163;
constexpr int PICTURE_MAX_X = 319;
constexpr int PICTURE_MAX_Y = 199;

// The one-shot duration whose count lies in the middle of the counts that map to picture
// column x (row y); x and y are clamped to the picture. The first and last pixels lie at
// the tablet's very edges, whose counts (200 and 1,400) the paint program's calibration
// already spans: a stylus that touches two opposite corners therefore teaches the show
// program, which learns its range from the readings, the same calibration.
double tablet_spot_x(int x);
double tablet_spot_y(int y);

// The same for a position between pixels (the window's mouse, in picture pixels): the spot
// of the pixel the position lies in.
double tablet_spot_at_x(double x);
double tablet_spot_at_y(double y);

// The picture column (row) that a one-shot duration reads as: the inverse of the above.
int tablet_pixel_x(double duration_ticks);
int tablet_pixel_y(double duration_ticks);

} // namespace host

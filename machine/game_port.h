// The game port and the touch tablet behind it. Writing the port fires the one-shots of
// the two connected axes; each then reads 1 for the stylus position's number of ticks.
// Entry points are in devices.h; the host moves the stylus through machine.h, which also
// names GAME_PORT_MEASURE_OVERHEAD_TICKS.
//
// Port 0x201, read:
//   bit 0  axis 0 (x) one-shot still running (1) or finished (0)
//   bit 1  axis 1 (y) one-shot still running
//   bits 2, 3  axes 2 and 3: not connected, read 0
//   bit 4  button 0: 0 while pressed
//   bit 5  button 1: 0 while pressed
//   bits 6, 7  buttons 2 and 3: not connected, read 1
// Writing any value starts the one-shots.
//
// Timing of a measurement made the usual way (count 0 loaded into channel 2 in mode 0 with
// the high byte written last, interrupts enabled, port written, the axis bit polled with
// port reads until it reads 0, interrupts disabled, channel 2 latched) at one tick per
// machine call: the elapsed count is ceil(position) + GAME_PORT_MEASURE_OVERHEAD_TICKS, the
// same at every measurement. A position is at least one tick.
#pragma once

#include <cstdint>

#include "machine/machine.h"

namespace pc {

constexpr double GAME_PORT_MIN_AXIS_TICKS = 1.0;
// Where the stylus rests at power-on, until the host first moves it: the middle of a
// tablet's usual range (about 0.2 to 1.2 ms), so that the first readings of a program that
// learns the range from them do not stretch it down to the port's shortest pulse.
constexpr double GAME_PORT_REST_TICKS = 700.0;

} // namespace pc

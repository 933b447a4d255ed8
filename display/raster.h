// Palettes and the raster split: the three palettes, the gate-array loaders that change
// them without visible disturbance, and the timer and keyboard handlers that run a
// schedule of palette loads at fixed points of every frame while keeping the BIOS time of
// day right. The screens choose the schedule; the handlers do the rest.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "machine/pc.h"

// A colour index's hardware colour (0 to 15, intensity-red-green-blue). Entry 0 also sets
// the border when a Palette is loaded.
using Palette = std::array<uint8_t, 16>;

constexpr uint8_t MENU_PALETTE_ENTRIES = 4;

// clang-format off
inline constexpr Palette standard_palette = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
inline constexpr Palette menu_palette     = {0, 2, 4, 6};   // black, green, red, brown; 4 entries used
// clang-format on

// One step of a schedule: `routine` runs when the timer interrupt fires, then the timer
// is loaded with `count` ticks until the next step. A schedule ends with a step whose
// routine is null and whose count is the length of one pass, credited to the time of day.
struct RasterStep {
    void (*routine)() = nullptr;
    uint16_t count = 0;
};
using RasterSchedule = const RasterStep*;

// Ports of the gate array and the CRT (named in machine/pc.h):
//   pc::GATE_ARRAY_ADDRESS_PORT  0x3DA write: gate-array register number
//   pc::STATUS_PORT              0x3DA read:  bit 0  0-to-1 when the beam leaves the
//                                                    displayed part of a line
//                                             bit 3  1 during the vertical retrace
//   pc::GATE_ARRAY_DATA_PORT     0x3DE write: value of the register named at 0x3DA
//   pc::MODE_CONTROL_PORT        0x3D8 write: mode control (display/video.h)
// Registers: 2 the border colour, 0x10 to 0x1F palette entries 0 to 15.
constexpr uint8_t STATUS_LINE_BLANKING = 0x01;
constexpr uint8_t STATUS_VERTICAL_RETRACE = 0x08;
constexpr uint8_t BORDER_REGISTER = 0x02;
constexpr uint8_t PALETTE_REGISTER_0 = 0x10;

constexpr uint8_t OLD_TIMER_VECTOR = 0x61;
constexpr uint8_t OLD_KEYBOARD_VECTOR = 0x62;
constexpr uint8_t DATA_SEGMENT_VECTOR = 0x63;

// Step routines. The two without "_at_retrace" load at a line blanking with the video
// signal off (one blank line) and are also called directly; the retrace ones wait for the
// vertical retrace and return when it is over, which keeps a split schedule in step with
// the frame.
void no_palette_change();
void write_picture_palette();
void write_menu_palette();
void write_menu_palette_at_retrace();
void write_standard_palette_at_retrace();

// clang-format off
// No split: the whole screen keeps the palette last loaded.
inline constexpr RasterStep schedule_plain[] = {
    {no_palette_change, 65'535},
    {nullptr,           65'535},
};
// Main menu: menu colours over the heading, the tool grid and the brush strip, the
// picture's from just above the swatch strip (y 175).
inline constexpr RasterStep schedule_menu[] = {
    {write_menu_palette_at_retrace, 13'780},
    {write_picture_palette,          4'370},
    {nullptr,                       19'886},
};
// Pattern editor: menu colours down to y 80, the picture's from y 107 on.
inline constexpr RasterStep schedule_pattern_editor[] = {
    {write_menu_palette_at_retrace,  7'700},
    {write_picture_palette,         10'510},
    {nullptr,                       19'886},
};
// Colour menu: all 16 hardware colours over the grid (y 0 to 83), menu colours over the
// texts (y 92 to 159), the picture's over the swatch strip.
inline constexpr RasterStep schedule_colour_menu[] = {
    {write_standard_palette_at_retrace, 7'560},
    {write_menu_palette,                5'542},
    {write_picture_palette,             2'438},
    {nullptr,                          19'886},
};
// clang-format on

// What the handlers share with the main thread, and the palette the colour menu edits.
struct RasterState {
    Palette picture_palette = standard_palette;
    uint8_t interrupt_seen = 0; // set by both handlers on every interrupt
    uint8_t frame_started = 0; // set by timer_isr when it wraps to the first step
    uint16_t clock_credit = 0; // end credits; a carry out of 16 bits is one BIOS tick
    RasterSchedule schedule = schedule_plain; // the handlers start on it when installed
    RasterSchedule next_step = schedule_plain;
};
extern RasterState raster;

// The palette that colour lookups outside the gate array use (magnified view, printer,
// picture files): always the picture's.
inline Palette* const current_palette = &raster.picture_palette;

// A split schedule's counts leave room in the frame for its first routine's retrace wait,
// and its end marker credits exactly one frame.
template <std::size_t N>
constexpr bool schedule_fits_frame(const RasterStep (&schedule)[N], uint32_t frame_ticks)
{
    uint32_t total = 0;
    for (std::size_t i = 0; i + 1 < N; ++i)
        total += schedule[i].count;
    return total < frame_ticks && schedule[N - 1].count == frame_ticks;
}
static_assert(schedule_fits_frame(schedule_menu, pc::FRAME_TICKS));
static_assert(schedule_fits_frame(schedule_pattern_editor, pc::FRAME_TICKS));
static_assert(schedule_fits_frame(schedule_colour_menu, pc::FRAME_TICKS));

// Moves the BIOS timer and keyboard handlers to vectors 0x61 and 0x62, puts timer_isr and
// key_isr in their place and starts the plain schedule. The main routine calls it before
// it draws anything.
void install_interrupts();
// Puts the BIOS handlers back and the timer at its BIOS rate (65,536 ticks). Called just
// before the program ends.
void remove_interrupts();
// Vector 8: runs the schedule's next step, reloads the timer with its count, and once per
// 65,536 credited ticks lets the BIOS handler advance the time of day.
void timer_isr(pc::Registers& r);
// Vector 9: the BIOS keyboard handler, and a note for the tablet reader.
void key_isr(pc::Registers& r);
// Makes `schedule` current from the next frame on; returns when that frame has begun (up
// to two 65,535-tick periods when the plain schedule runs).
void select_schedule(RasterSchedule schedule);

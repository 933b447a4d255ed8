// The video chip: 32 KB of video memory at segment 0xB800, the gate array's palette and
// border registers, the mode-control register, the CRT beam that the clock drives, and the
// frame renderer. Entry points for the port table, the core and the BIOS are in devices.h;
// the host's frame capture is in machine.h.
//
// Port 0x3DA, write: gate-array register number (0x02 border, 0x10 to 0x1F palette 0 to 15)
// Port 0x3DE, write: value of the register just named (4 bits); the number is then used up,
//                    so the next value needs a new number
// Port 0x3D8, write: mode control; bit 3 enables the video signal (mode 9 uses 0x0B)
// Port 0x3DF, write: page register; accepted and ignored (the page is always at 0xB800)
// Port 0x3DA, read:  status
//   bit 0  1 while the display is not enabled: the blanking part of every line, and all
//          of lines 200 to 261
//   bit 3  1 during the vertical retrace (lines 224 to 249)
//
// Beam: a frame is FRAME_TICKS ticks of FRAME_LINES lines and starts at a multiple of
// FRAME_TICKS since power-on; line 0 is picture row 0. The line at a tick is worked out with
// the exact ratio ticks_into_frame * 262 / 19,886, never with a rounded ticks-per-line.
//
// Rendering rule: a line is drawn with the register state in force at the moment its
// displayed part ends. A write during the displayed part of line L shows from line L on; a
// write in L's blanking shows from line L + 1. A line whose mode-control bit 3 is off at
// that moment is black. The border register (2) is rendered by the same rule for every beam
// line, the lines below the picture (200 to 223) and above it (250 to 261) included; the
// retrace lines (224 to 249) show no border.
#pragma once

#include <cstdint>

#include "machine/pc.h"

namespace pc {

// Where a line's displayed part ends, as a fraction of the line in units of 1/FRAME_TICKS
// of a line (the remainder of ticks_into_frame * FRAME_LINES): the first 80 % shows
// pixels, the last 20 % (about 15 ticks) is the horizontal blanking.
constexpr uint32_t LINE_DISPLAY_PHASE = FRAME_TICKS * 4 / 5;

// The vertical retrace. The programs' raster schedules count their palette switches from
// the end of the retrace, so its end fixes where every split lands: ending 12 lines before
// line 0, the main menu's 13,780 ticks switch to the picture palette at about line 170
// (just above the swatch strip at 175), the colour menu's 7,560 at about line 87 (below
// the colour grid, rows 0 to 83) and 7,560 + 5,542 at about line 163, and the pattern
// editor's 7,700 at about line 89 (between its texts and the enlarged pattern at 107).
constexpr uint32_t RETRACE_FIRST_LINE = 224;
constexpr uint32_t RETRACE_END_LINE = 250; // first line after the retrace

static_assert(RETRACE_END_LINE + 12 == FRAME_LINES);

// Status bits of port 0x3DA.
constexpr uint8_t STATUS_BLANKING = 0x01;
constexpr uint8_t STATUS_RETRACE = 0x08;

// Mode control bit 3: the video signal is on.
constexpr uint8_t MODE_CONTROL_VIDEO_ON = 0x08;

// The beam line at a tick into the frame (0 to 261).
constexpr uint32_t video_beam_line(uint32_t ticks_into_frame)
{
    return uint32_t(uint64_t(ticks_into_frame) * FRAME_LINES / FRAME_TICKS);
}

// The first tick into the frame that lies on `line`.
constexpr uint32_t video_line_start_ticks(uint32_t line)
{
    return uint32_t((uint64_t(line) * FRAME_TICKS + FRAME_LINES - 1) / FRAME_LINES);
}

// The first tick into the frame of `line`'s horizontal blanking: its displayed part ends.
constexpr uint32_t video_line_blanking_ticks(uint32_t line)
{
    return uint32_t(
        (uint64_t(line) * FRAME_TICKS + LINE_DISPLAY_PHASE + FRAME_LINES - 1) / FRAME_LINES);
}

static_assert(video_beam_line(video_line_blanking_ticks(199)) == 199);
static_assert(video_beam_line(video_line_start_ticks(261)) == 261);
static_assert(video_line_start_ticks(FRAME_LINES) == FRAME_TICKS);

// The 16 hardware colours of the 4-bit intensity-red-green-blue code, as 0xRRGGBB.
// clang-format off
constexpr uint32_t RGBI_COLOURS[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};
// clang-format on

} // namespace pc

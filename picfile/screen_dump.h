// Screen-dump files: an uncompressed image of the whole video memory behind a 7-byte header
// (0xFD, segment, offset, length, little-endian) and a closing 0x1A. The title pictures and
// the scratch file PICTURE are screen dumps; they hold no palette.
#pragma once

#include <cstdint>

constexpr uint8_t SCREEN_DUMP_MARKER = 0xFD;
constexpr uint8_t SCREEN_DUMP_END = 0x1A;
constexpr uint16_t SCREEN_DUMP_HEADER_BYTES = 7;
constexpr const char* SCRATCH_PICTURE_NAME = "PICTURE";

// Reads the named file straight into video memory: 1 on success, 0 for a missing file, a
// refused open, a file shorter than header and picture, or a disk fault. A failed read may
// have put part of the picture on the screen already. Shows nothing itself.
uint16_t read_screen_dump(const char* name);
// Puts the picture on the screen and writes video memory to PICTURE, replacing an earlier
// one: the click on success, the error tone on any failure. Then picture mode continues (or
// starts) with the picture on the screen.
void write_screen_dump();

// The machine's character ROM: an 8 x 8 font, one byte a glyph row, top row first, bit 7
// the leftmost pixel. The graphics font (codes 0 to 127) is what vector 0x44 points at;
// the text-mode font has all 256 codes.
#pragma once

#include <array>
#include <cstdint>

namespace pc {
extern const std::array<uint8_t, 256 * 8> TEXT_FONT;
// The graphics font is the first half of the text font.
inline const uint8_t* graphics_font() { return TEXT_FONT.data(); }
} // namespace pc

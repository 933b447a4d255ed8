// Text drawing with the machine's 8 x 8 graphics font (the table vector 0x44 points at):
// strings and characters pixel by pixel through plot, in four sizes, with no background,
// and taking a character back from picture_copy.
#pragma once

#include <cstdint>

// The two program-wide size flags. Panel records set them for their own drawing; the text
// tool sets them for its lettering. Bytes: 0 off.
struct TextState {
    uint8_t text_double_width = 0; // glyph columns two pixels wide, cells 16 wide
    uint8_t text_double_height = 0; // glyph rows drawn twice, cells 16 high
};
extern TextState text_state;

constexpr int GLYPH_BYTES = 8;
constexpr uint8_t FONT_VECTOR = 0x44;

// Draws text with its first cell's top-left corner at (x, y) in solid colour `colour`; the
// colour stays selected afterwards. Leaves cur_x after the last cell, cur_y = y.
void draw_string(int16_t x, int16_t y, const char* text, uint16_t colour);
// One character at (cur_x, cur_y); cur_x moves to the next cell. Codes 128 to 255 have no
// glyph in the graphics font and draw nothing, but still advance.
void draw_char(uint16_t c);
// One glyph row at (cur_x, cur_y), bit 7 leftmost; only the set bits are plotted.
void draw_glyph_row(uint8_t bits);
// Puts the picture back from picture_copy in the cell of the current size at (cur_x, cur_y).
void restore_char_cell();

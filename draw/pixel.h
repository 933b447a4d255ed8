// The pixel core of the drawing engine: raster addressing through the video tables, the
// 4 x 4 Patterns and their table, and the one pixel write with its modes (exclusive-or,
// fill marking, spray, magnified view) and mirror images. Lines, shapes, fill and brushes
// are built on these operations only; the spans live in draw/line.
#pragma once

#include <array>
#include <cstdint>

// Bits of mirror_active (and of the user's mirror setting): which images each plot adds.
constexpr uint8_t MIRROR_HORIZONTAL = 1; // image at (319 - x, y)
constexpr uint8_t MIRROR_DIAGONAL = 2; // image at (319 - x, 199 - y)
constexpr uint8_t MIRROR_VERTICAL = 4; // image at (x, 199 - y)

// A 4 x 4 tile of colour indices anchored to the screen: row r is bytes 2r and 2r + 1,
// column c in byte c div 2, high nibble for even c. Pixel (x, y) takes column x mod 4,
// row y mod 4. Nothing is transparent: a nibble of 0 paints colour 0.
struct Pattern {
    std::array<uint8_t, 8> bytes = {};
};

constexpr int PATTERN_COUNT = 32; // 0..15 the solid colours, 16..31 the patterns
constexpr int SOLID_PATTERN_COUNT = 16;
using PatternTable = std::array<Pattern, PATTERN_COUNT>;

// The start entries; pattern_table is copied from it at reset, and only the pattern editor
// writes the copy.
extern const PatternTable PATTERN_TABLE_ORIGINAL;
extern PatternTable pattern_table;

// The drawing registers and modes. Flags are bytes, 0 off. Callers load cur_x, cur_y (and
// end_x, end_y for a line) and then call the operation.
struct DrawState {
    int16_t cur_x = 0, cur_y = 0;
    int16_t end_x = 0, end_y = 0;
    uint8_t xor_mode = 0; // writes invert instead of paint: previews, crosshair
    uint8_t mark_mode = 0; // the flood fill marks painted pixels in picture_copy
    uint8_t spray_active = 0; // only about 30 % of the writes take effect
    uint16_t spray_state = 1'237; // the spray's generator, never reset during a run
    uint8_t mirror_active = 0; // MIRROR_* bits
    int16_t zoom_left = 0; // picture pixel shown in the magnified view's top-left cell
    int16_t zoom_top = 0;
    uint8_t pattern = 15; // the drawing pattern: the pattern_table entry last selected
};
extern DrawState draw;

// The drawing pattern's byte for pixel (x, y): row y mod 4, column pair (x mod 4) div 2.
// AND it with the pixel's mask for the pixel's value; an even x gets both pixels of a byte.
inline uint8_t pattern_byte(int x, int y)
{
    return pattern_table[draw.pattern].bytes[2 * (y & 3) + ((x & 3) >> 1)];
}

// Puts the drawing state, the pattern table and the shape table back to their start values.
// reset_program_state calls it.
void reset_drawing();

// Entry k (0..31, not tested) becomes the drawing pattern; every later pixel reads it.
void select_pattern(uint16_t k);

// Paints (cur_x, cur_y) under the modes, in this order: exclusive-or (and nothing else),
// fill marking, spray, the pattern value, then the screen or, while the magnified view is on,
// picture_copy and the view's cell. No bounds test and no mirror: plot and the spans call it.
void put_pixel();
// The standard pixel write: nothing at all outside 0..319 x 0..199 (negative positions count
// as large), else put_pixel at the position and then at the mirror images selected in
// mirror_active, in the order horizontal, diagonal, vertical.
void plot();
// Copies the pixel at (cur_x, cur_y) from picture_copy to the screen; no modes, no bounds test.
void restore_pixel();
// restore_pixel with plot's bounds test and mirror images: takes back a typed character.
void restore_plot();
// The colour index 0..15 of the screen pixel at (cur_x, cur_y), which must be inside the raster.
uint16_t get_pixel();
// Byte offset of pixel (x, y) in the page and in picture_copy; no bounds test.
uint16_t pixel_offset(int16_t x, int16_t y);
// Redraws all 40 x 25 cells of the magnified view from picture_copy, cell (c, r) showing
// pixel (left + c, top + r). zoom_follow calls it after the window moves; the caller keeps
// left <= 280 and top <= 175.
void refresh_zoom_view(int16_t left, int16_t top);

// The magnified view's cells: 40 x 25 text cells of two bytes (character, attribute).
constexpr int ZOOM_COLUMNS = 40;
constexpr int ZOOM_ROWS = 25;
constexpr uint8_t ZOOM_PIXEL_CHARACTER = 0xDB; // full block: a picture pixel
constexpr uint8_t ZOOM_XOR_CHARACTER = 0xB1; // medium shade: an inverted preview pixel

// The pictures of shape_table's fixed entries 0 to 18, kept as rows of X (painted) and
// . (skipped) separated by /, and the code that turns them and the menu-icon layers of
// draw/icon_data into the run-coded records of shape_table at reset.
#include "draw/brush.h"
#include "draw/icon_data.h"

namespace {

struct ShapePicture {
    int8_t hot_x;
    int8_t hot_y;
    const char* rows;
};

// clang-format off
constexpr ShapePicture SHAPE_PICTURES[FIRST_ICON_SHAPE] = {
    // 0: crosshair_shape
    {3, 5,
        "...X.../"
        "...X.../"
        "...X.../"
        "...X.../"
        "..X.X../"
        "XX...XX/"
        "..X.X../"
        "...X.../"
        "...X.../"
        "...X.../"
        "...X..."},
    // 1: brush: one pixel
    {0, 0,
        "X"},
    // 2: brush: 3 x 3 square
    {1, 1,
        "XXX/"
        "XXX/"
        "XXX"},
    // 3: brush: two dots, a double line
    {1, 2,
        "..X/"
        ".../"
        ".../"
        ".../"
        "X.."},
    // 4: brush: three dots, a triple line
    {1, 4,
        "X../"
        ".../"
        ".../"
        ".../"
        ".X./"
        ".../"
        ".../"
        ".../"
        "..X"},
    // 5: brush: vertical bar of 8
    {0, 3,
        "X/"
        "X/"
        "X/"
        "X/"
        "X/"
        "X/"
        "X/"
        "X"},
    // 6: brush: horizontal bar of 8
    {4, 0,
        "XXXXXXXX"},
    // 7: brush: slanted pen
    {3, 3,
        ".....XX/"
        "....XX./"
        "...XX../"
        "..XX.../"
        ".XX..../"
        "XX....."},
    // 8: brush: diamond outline
    {2, 2,
        "..X../"
        ".X.X./"
        "X...X/"
        ".X.X./"
        "..X.."},
    // 9: brush: scattered dots
    {5, 4,
        "......X.../"
        "....X....X/"
        ".X....X.../"
        "...X....X./"
        "X....X..../"
        "..X....X../"
        "....X....X/"
        ".X.....X../"
        "....X....."},
    // 10: custom brush: empty until the brush tool makes one
    {0, 0, ""},
    // 11: a 16 x 8 picture
    {0, 0,
        "XXXXXXXXXXXX..../"
        "XXXXXXXXX...XXXX/"
        "....X.........XX/"
        "....XXXXX.....XX/"
        "....X.........XX/"
        "....XXXXX.....XX/"
        "....X.......XXXX/"
        ".....XXXXXXXX..."},
    // 12: text-tool cursor, normal characters
    {4, 4,
        "XXXXXXXX/"
        "X......X/"
        "......../"
        "......../"
        "......../"
        "......../"
        "X......X/"
        "XXXXXXXX"},
    // 13: text-tool cursor, double-height characters
    {4, 8,
        "XXXXXXXX/"
        "X......X/"
        "......../"
        "......../"
        "......../"
        "......../"
        "......../"
        "......../"
        "......../"
        "......../"
        "......../"
        "......../"
        "......../"
        "......../"
        "X......X/"
        "XXXXXXXX"},
    // 14: text-tool cursor, double-width characters
    {8, 4,
        "XXXXXXXXXXXXXXXX/"
        "X..............X/"
        "................/"
        "................/"
        "................/"
        "................/"
        "X..............X/"
        "XXXXXXXXXXXXXXXX"},
    // 15: text-tool cursor, double-size characters
    {8, 8,
        "XXXXXXXXXXXXXXXX/"
        "X..............X/"
        "................/"
        "................/"
        "................/"
        "................/"
        "................/"
        "................/"
        "................/"
        "................/"
        "................/"
        "................/"
        "................/"
        "................/"
        "X..............X/"
        "XXXXXXXXXXXXXXXX"},
    // 16: fill cursor: crosshair above the letters FILL
    {4, 5,
        "....X..../"
        "....X..../"
        "....X..../"
        "....X..../"
        "...X.X.../"
        ".XX...XX./"
        "...X.X.../"
        "....X..../"
        "....X..../"
        "....X..../"
        "....X..../"
        "........./"
        "XXX.X.X.X/"
        "X.....X.X/"
        "XX..X.X.X/"
        "X...X.X.X/"
        "X...X.X.X"},
    // 17: selection marker: brush strip, swatch strip
    {0, 0,
        "XXXXXX/"
        ".XXXXX/"
        "..XXXX/"
        "...XXX/"
        "....XX/"
        ".....X"},
    // 18: keyboard text-entry cursor: an underline 8 rows below the point
    {0, -8,
        "XXXXXXXX"},
};
// clang-format on

// Writes the record of a picture at `record` (at most `capacity_bytes`), padded with end
// codes to `min_length`; returns its length. Skips at the end of a row and rows after the
// last painted pixel need no codes. A picture too big for the room left is cut short.
unsigned encode_shape(int hot_x, int hot_y, const char* rows, uint8_t* record,
    unsigned capacity_bytes, unsigned min_length)
{
    if (capacity_bytes < SHAPE_HEADER_BYTES + 1u)
        return 0;
    ShapeCoder coder { .codes = record + SHAPE_HEADER_BYTES,
        .capacity_bytes = capacity_bytes - SHAPE_HEADER_BYTES };
    for (const char* p = rows ? rows : ""; *p; ++p) {
        if (*p == '/')
            coder.next_row();
        else if (*p == '.')
            coder.skip();
        else if (*p == 'X' && !coder.paint())
            break;
    }
    coder.end();
    unsigned length = SHAPE_HEADER_BYTES + coder.code_bytes();
    for (; length < min_length && length < capacity_bytes; ++length)
        record[length] = 0xFF;
    record[0] = uint8_t(length);
    record[1] = uint8_t(length >> 8);
    record[2] = uint8_t(int8_t(hot_x));
    record[3] = uint8_t(int8_t(hot_y));
    return length;
}

} // namespace

void build_shape_table()
{
    shape_table = {};
    unsigned offset = 0;
    auto append = [&offset](int hot_x, int hot_y, const char* rows, unsigned min_length) {
        offset += encode_shape(hot_x, hot_y, rows, shape_table.bytes.data() + offset,
            unsigned(shape_table.bytes.size()) - offset, min_length);
    };
    for (int n = 0; n < FIRST_ICON_SHAPE; ++n) {
        const ShapePicture& picture = SHAPE_PICTURES[n];
        // The custom brush keeps its full code area so the brush tool can rewrite it in place.
        unsigned min_length = n == CUSTOM_BRUSH ? CUSTOM_BRUSH_BYTES : 0;
        append(picture.hot_x, picture.hot_y, picture.rows, min_length);
    }
    // A layer placed at (left, top) of its menu cell is stamped from the cell's corner, so
    // its hot spot is (-left, -top). An empty layer stays as a 5-byte record of one end code.
    for (const IconLayer& layer : ICON_LAYERS)
        append(-layer.left, -layer.top, layer.rows, 0);
    shape_table.used_bytes = uint16_t(offset);
}

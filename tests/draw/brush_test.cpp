// The shape table: the records' bytes, the pictures the entries stamp, and the icon layers.
#include "draw/brush.h"

#include <string>

#include "draw/icon_data.h"
#include "draw/line.h"
#include "draw/pixel.h"
#include "tests/draw/draw_fixture.h"

namespace {

class BrushTest : public DrawFixture { };

TEST_F(BrushTest, EntriesStampTheirPicturesAroundTheHotSpot)
{
    // Rows are separated by a slash, and an empty row is just another slash, so the five in a row
    // in entry 14 leave four blank lines. Entry 10 is the custom brush, and 13 and 15 have a test
    // of their own.
    struct Case {
        uint16_t entry;
        int hot_x, hot_y;
        std::string rows;
    };
    // clang-format off
    const Case cases[] = {
        {0, 3, 5, "...X.../...X.../...X.../...X.../..X.X../XX...XX/..X.X../...X.../...X.../...X.../...X..."},
        {1, 0, 0, "X"},
        {2, 1, 1, "XXX/XXX/XXX"},
        {3, 1, 2, "..X/.../.../.../X.."},
        {4, 1, 4, "X../.../.../.../.X./.../.../.../..X"},
        {5, 0, 3, "X/X/X/X/X/X/X/X"},
        {6, 4, 0, "XXXXXXXX"},
        {7, 3, 3, ".....XX/....XX./...XX../..XX.../.XX..../XX....."},
        {8, 2, 2, "..X../.X.X./X...X/.X.X./..X.."},
        {9, 5, 4, "......X.../....X....X/.X....X.../...X....X./X....X..../..X....X../....X....X/.X.....X../....X....."},
        {11, 0, 0, "XXXXXXXXXXXX..../XXXXXXXXX...XXXX/....X.........XX/....XXXXX.....XX/"
                   "....X.........XX/....XXXXX.....XX/....X.......XXXX/.....XXXXXXXX..."},
        {12, 4, 4, "XXXXXXXX/X......X/......../......../......../......../X......X/XXXXXXXX"},
        {14, 8, 4, "XXXXXXXXXXXXXXXX/X..............X/////X..............X/XXXXXXXXXXXXXXXX"},
        {16, 4, 5, "....X..../....X..../....X..../....X..../...X.X.../.XX...XX./...X.X.../....X..../"
                   "....X..../....X..../....X..../........./XXX.X.X.X/X.....X.X/XX..X.X.X/X...X.X.X/X...X.X.X"},
        {17, 0, 0, "XXXXXX/.XXXXX/..XXXX/...XXX/....XX/.....X"},
        {18, 0, -8, "XXXXXXXX"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        // Setting mode 9 again clears the screen, so the pixels found belong to this entry alone.
        set_video_mode(9);
        draw_shape(c.entry, 100, 60);
        EXPECT_EQ(pixels_not(0), picture_pixels(c.rows, 100 - c.hot_x, 60 - c.hot_y));
    }
}

// Builds the expected brackets by rule: a full first and last row, and just the two end pixels in
// the rows next to them. Entry 13 comes to 2 * 8 + 4 = 20 pixels, entry 15 to 36.
TEST_F(BrushTest, TallBracketCursors)
{
    struct Case {
        uint16_t entry;
        int width, height, hot_x, hot_y;
    };
    for (Case c : { Case { 13, 8, 16, 4, 8 }, Case { 15, 16, 16, 8, 8 } }) {
        SCOPED_TRACE(c.entry);
        set_video_mode(9);
        draw_shape(c.entry, 100, 60);
        Pixels expected;
        int left = 100 - c.hot_x, top = 60 - c.hot_y;
        // The pixels are added line by line, the order pixels_not gives them in; the vectors are
        // compared in order.
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) {
                bool edge_row = y == 0 || y == c.height - 1;
                bool end_pixel = (y == 1 || y == c.height - 2) && (x == 0 || x == c.width - 1);
                if (edge_row || end_pixel)
                    expected.emplace_back(left + x, top + y);
            }
        EXPECT_EQ(pixels_not(0), expected);
    }
}

// A record is a two-byte length, low byte first, one byte each for the hot spot's x and y, then
// two-bit codes from the top of each byte down. In entry 1 the code byte 0x3F reads 00, 11, 11,
// 11.
TEST_F(BrushTest, RecordsAreByteExactAndBackToBack)
{
    // Entry 1, one pixel: length 5, hot spot 0, 0, codes 00 then 11.
    const uint8_t* entry_1 = shape_table.bytes.data() + shape_entry_offset(1);
    EXPECT_EQ(
        std::vector<uint8_t>(entry_1, entry_1 + 5), (std::vector<uint8_t> { 5, 0, 0, 0, 0x3F }));
    const uint8_t* entry_18 = shape_table.bytes.data() + shape_entry_offset(18);
    // The hot spot's y is a signed byte, so it has to be read as int8_t to come out as -8.
    EXPECT_EQ(int8_t(entry_18[3]), -8);
    // Entry 10 keeps its 260 bytes, its first code the end.
    BrushShape custom = shape_entry(CUSTOM_BRUSH);
    EXPECT_EQ(custom.length, 260);
    EXPECT_EQ(shape_table.bytes[custom.codes_offset] >> 6, SHAPE_END);
    EXPECT_EQ(shape_entry_offset(11), shape_entry_offset(10) + 260);
    unsigned total = 0;
    // The lengths include the four header bytes, so if the records lie back to back with no gaps,
    // their sum is the number of bytes used.
    for (uint16_t n = 0; n < SHAPE_COUNT; ++n)
        total += shape_entry(n).length;
    EXPECT_EQ(total, shape_table.used_bytes);
    // The offset one past the last entry is a valid question and gives the end of the table.
    EXPECT_EQ(shape_entry_offset(SHAPE_COUNT), shape_table.used_bytes);
}

// The custom brush begins with its end code after a reset. Points, lines and direct stamps each
// have to cope with a shape that has no pixels.
TEST_F(BrushTest, EmptyCustomBrushPaintsNothing)
{
    brush.active_brush = CUSTOM_BRUSH;
    brush.brush_on = 1;
    select_brush();
    draw.cur_x = 50;
    draw.cur_y = 50;
    draw_point();
    draw_line(10, 10, 100, 80);
    draw_shape(CUSTOM_BRUSH, 30, 30);
    EXPECT_TRUE(pixels_not(0).empty());
}

// draw_shape has to stamp entry 2 while another brush is chosen and switched off, then leave both
// settings as it found them.
TEST_F(BrushTest, DrawShapeGivesBackTheBrush)
{
    brush.active_brush = 5;
    brush.brush_on = 0;
    draw.xor_mode = 1;
    set_video_mode(9);
    draw_shape(2, 50, 50);
    EXPECT_EQ(brush.active_brush, 5);
    EXPECT_EQ(brush.brush_on, 0);
    EXPECT_EQ(pixels_not(0).size(), 9u); // stamped in XOR: colour 0 became 15
    // The same stamp in XOR undoes the first: 15 becomes 0 again in the nine pixels.
    draw_shape(2, 50, 50);
    EXPECT_TRUE(pixels_not(0).empty());
}

TEST_F(BrushTest, IconLayersStampAtTheirPlaceInTheCell)
{
    // Shape entry numbers, not layer indexes, of the icon layers that paint nothing. A layer that
    // becomes empty or gains pixels needs this list changed too.
    const int empty_layers[]
        = { 20, 22, 23, 28, 29, 31, 32, 47, 52, 53, 55, 61, 68, 69, 71, 72, 76, 78, 79, 80, 82 };
    for (int i = 0; i < ICON_LAYER_COUNT; ++i) {
        uint16_t entry = uint16_t(FIRST_ICON_SHAPE + i);
        SCOPED_TRACE(entry);
        const IconLayer& layer = ICON_LAYERS[i];
        bool listed_empty = std::find(std::begin(empty_layers), std::end(empty_layers), entry)
            != std::end(empty_layers);
        if (listed_empty) {
            // Four header bytes and a single byte of codes, the shortest record here.
            EXPECT_EQ(shape_entry(entry).length, 5);
        }
        set_video_mode(9);
        // 53 is odd, so the cell begins in the low half of a byte, and the stamp cannot rely on
        // byte-aligned columns.
        draw_shape(entry, 53, 40); // a menu cell's top-left corner
        Pixels expected = picture_pixels(layer.rows, 53 + layer.left, 40 + layer.top);
        EXPECT_EQ(pixels_not(0), expected);
        // The reverse check: a layer missing from the list must have pixels, otherwise two empty
        // pictures would match and the comparison above would prove nothing.
        if (!listed_empty) {
            EXPECT_FALSE(expected.empty());
        }
    }
}

} // namespace

// The pixel core as a user sees it: which pixels change, to what, and in which order.
#include "draw/pixel.h"

#include <algorithm>

#include "display/raster.h"
#include "draw/line.h"
#include "tests/draw/draw_fixture.h"

namespace {

using Pixels = std::vector<std::pair<int, int>>;

// The spray generator as the paint program runs it: true when the write paints.
bool spray_paints(uint16_t& state)
{
    // Runs before the step, so a stored 0 counts as 1 and the next number is 1 * 5 + 3 = 8, not 3.
    if (state == 0)
        state = 1;
    // The cast keeps the low 16 bits, and the new state goes back through the reference. 39,321
    // gives 196,608, three times 65,536, so 0 can be stored; the next call then takes it as 1.
    state = uint16_t(state * 5 + 3);
    // 0x4CCD is 19,661, about 30 % of 65,536.
    return state < 0x4CCD;
}

// The order in which pixels_not lists pixels: by row, then by column.
bool row_order(std::pair<int, int> a, std::pair<int, int> b)
{
    return std::pair(a.second, a.first) < std::pair(b.second, b.first);
}

class PixelTest : public DrawFixture { };

TEST_F(PixelTest, StartTableHoldsSolidColoursAndTheSixteenPatterns)
{
    // Two pixels share a byte, one per nibble, so k * 0x11 is colour k twice: entry 3 holds 0x33
    // in all eight bytes.
    for (int k = 0; k < 16; ++k)
        for (uint8_t b : pattern_table[k].bytes)
            ASSERT_EQ(b, k * 0x11) << "entry " << k;
    // Entry 15 is drawn with at start.
    draw.cur_x = 7;
    draw.cur_y = 9;
    plot();
    EXPECT_EQ(screen_pixel(7, 9), 15);
    // Entries 16 to 31 as the pixels of a 4 x 4 tile, row 0 first, column 0 leftmost, and as
    // the eight bytes stored.
    struct Entry {
        const char* rows;
        std::array<uint8_t, 8> bytes;
    };
    // clang-format off
    const Entry entries[16] = {
        {"1000/0010/1000/0010", {0x10, 0x00, 0x00, 0x10, 0x10, 0x00, 0x00, 0x10}},
        {"0101/1010/0101/1010", {0x01, 0x01, 0x10, 0x10, 0x01, 0x01, 0x10, 0x10}},
        {"0011/0011/1100/1100", {0x00, 0x11, 0x00, 0x11, 0x11, 0x00, 0x11, 0x00}},
        {"2000/0020/2000/0020", {0x20, 0x00, 0x00, 0x20, 0x20, 0x00, 0x00, 0x20}},
        {"0202/2020/0202/2020", {0x02, 0x02, 0x20, 0x20, 0x02, 0x02, 0x20, 0x20}},
        {"0022/0022/2200/2200", {0x00, 0x22, 0x00, 0x22, 0x22, 0x00, 0x22, 0x00}},
        {"3000/0030/3000/0030", {0x30, 0x00, 0x00, 0x30, 0x30, 0x00, 0x00, 0x30}},
        {"0303/3030/0303/3030", {0x03, 0x03, 0x30, 0x30, 0x03, 0x03, 0x30, 0x30}},
        {"0033/0033/3300/3300", {0x00, 0x33, 0x00, 0x33, 0x33, 0x00, 0x33, 0x00}},
        {"1212/2121/1212/2121", {0x12, 0x12, 0x21, 0x21, 0x12, 0x12, 0x21, 0x21}},
        {"1313/3131/1313/3131", {0x13, 0x13, 0x31, 0x31, 0x13, 0x13, 0x31, 0x31}},
        {"2323/3232/2323/3232", {0x23, 0x23, 0x32, 0x32, 0x23, 0x23, 0x32, 0x32}},
        {"1122/1122/2211/2211", {0x11, 0x22, 0x11, 0x22, 0x22, 0x11, 0x22, 0x11}},
        {"1133/1133/3311/3311", {0x11, 0x33, 0x11, 0x33, 0x33, 0x11, 0x33, 0x11}},
        {"2233/2233/3322/3322", {0x22, 0x33, 0x22, 0x33, 0x33, 0x22, 0x33, 0x22}},
        {"0033/3300/0033/3300", {0x00, 0x33, 0x33, 0x00, 0x00, 0x33, 0x33, 0x00}},
    };
    // clang-format on
    for (int k = 16; k < 32; ++k) {
        const Entry& e = entries[k - 16];
        SCOPED_TRACE(testing::Message() << "entry " << k << ": " << e.rows);
        // Two bytes make one tile row, the left pixel in the high nibble: row 0 of entry 17, 0101,
        // is stored as 0x01, 0x01.
        EXPECT_EQ(pattern_table[k].bytes, e.bytes);
        // Painted over rows 4 to 11, the tile repeats every 4 pixels across and down.
        select_pattern(uint16_t(k));
        // Both ends of a span are painted, so 8 to 23 is 16 pixels, four tiles across. Pixels of
        // colour 0 are written too, which is why the area needs no clearing between entries.
        for (int16_t y = 4; y < 12; ++y)
            hspan(8, y, 23);
        // A row of the string takes five characters, four digits and the slash. For x = 9, y = 6
        // the index is 5 * 2 + 1 = 11, which is '1' in entry 17.
        for (int y = 4; y < 12; ++y)
            for (int x = 8; x < 24; ++x)
                ASSERT_EQ(screen_pixel(x, y), e.rows[5 * (y % 4) + x % 4] - '0') << x << "," << y;
    }
}

TEST_F(PixelTest, PatternIsAnchoredToTheScreen)
{
    select_pattern(16); // 1000 / 0010 / 1000 / 0010
    struct Case {
        int y;
        int first_lit_x;
    };
    // Only y modulo 4 picks the tile row: 105 leaves 1, the row 0010, whose lit column is 2.
    for (Case c : { Case { 0, 0 }, Case { 1, 2 }, Case { 2, 0 }, Case { 3, 2 }, Case { 105, 2 } }) {
        SCOPED_TRACE(c.y);
        hspan(0, int16_t(c.y), 319);
        for (int x = 0; x < 320; ++x)
            ASSERT_EQ(screen_pixel(x, c.y), x % 4 == c.first_lit_x ? 1 : 0) << "x " << x;
    }
}

TEST_F(PixelTest, AllMirrorImagesInTheirOrder)
{
    // Spray gives each image its own draw of the generator, so a start state whose k-th draw
    // alone paints shows which pixel is written k-th.
    const std::pair<int, int> order[4] = { { 10, 20 }, { 309, 20 }, { 309, 179 }, { 10, 179 } };
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        uint16_t seed = 1;
        // The loop has no end condition, so it relies on a fitting seed existing for each k. 1,237
        // would fit k = 0: it gives 6,188, 30,943, 23,646 and 52,697, and only the first is below
        // 19,661.
        for (;; ++seed) {
            // spray_paints advances its argument, so the trial runs on a copy and the seed stays
            // as the value to hand to plot.
            uint16_t s = seed;
            int painted = 0, which = -1;
            for (int i = 0; i < 4; ++i)
                if (spray_paints(s)) {
                    ++painted;
                    which = i;
                }
            // Exactly one draw may paint. With two lit pixels the picture could not tell which of
            // them was written first.
            if (painted == 1 && which == k)
                break;
        }
        set_video_mode(9);
        draw.mirror_active = MIRROR_HORIZONTAL | MIRROR_DIAGONAL | MIRROR_VERTICAL;
        draw.spray_active = 1;
        draw.spray_state = seed;
        draw.cur_x = 10;
        draw.cur_y = 20;
        plot();
        EXPECT_EQ(pixels_not(0), (Pixels { order[k] }));
        // plot visits up to four positions but must leave the cursor on the original pixel, as
        // callers go on from there.
        EXPECT_EQ(draw.cur_x, 10);
        EXPECT_EQ(draw.cur_y, 20);
    }
    // Without spray all four are painted.
    set_video_mode(9);
    // The mirror bits and the cursor still stand from the last pass above; only spray has to be
    // turned off.
    draw.spray_active = 0;
    plot();
    Pixels all(order, order + 4);
    // The array is in writing order, while pixels_not goes row by row, so (10, 179) has to move
    // ahead of (309, 179).
    std::sort(all.begin(), all.end(), row_order);
    EXPECT_EQ(pixels_not(0), all);
}

TEST_F(PixelTest, SingleMirrorBitsPaintTheirOwnImage)
{
    struct Case {
        uint8_t mirror;
        std::pair<int, int> image;
    };
    for (Case c : { Case { MIRROR_HORIZONTAL, { 309, 20 } }, Case { MIRROR_DIAGONAL, { 309, 179 } },
             Case { MIRROR_VERTICAL, { 10, 179 } } }) {
        SCOPED_TRACE(int(c.mirror));
        set_video_mode(9);
        draw.mirror_active = c.mirror;
        draw.cur_x = 10;
        draw.cur_y = 20;
        plot();
        // A mirror bit adds an image and never replaces the pixel itself. The images come from 319
        // - 10 = 309 and 199 - 20 = 179.
        Pixels expected = { { 10, 20 }, c.image };
        std::sort(expected.begin(), expected.end(), row_order);
        EXPECT_EQ(pixels_not(0), expected);
    }
}

TEST_F(PixelTest, NothingOutsideThePictureNotEvenMirrorImages)
{
    draw.mirror_active = MIRROR_HORIZONTAL | MIRROR_DIAGONAL | MIRROR_VERTICAL;
    struct Case {
        int16_t x, y;
    };
    // An outside pixel has its images outside as well: 319 - 320 = -1 and 199 - 200 = -1. For x =
    // -32,768 the mirrored column would be 33,087, more than an int16_t can hold.
    for (Case c : { Case { -1, 20 }, Case { 320, 20 }, Case { 10, 200 }, Case { 10, -1 },
             Case { -32768, 5 }, Case { 400, 300 } }) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        draw.cur_x = c.x;
        draw.cur_y = c.y;
        plot();
        restore_plot();
        EXPECT_TRUE(pixels_not(0).empty());
    }
    // The corners are inside.
    draw.cur_x = 319;
    draw.cur_y = 199;
    plot();
    EXPECT_EQ(pixels_not(0), (Pixels { { 0, 0 }, { 319, 0 }, { 0, 199 }, { 319, 199 } }));
}

TEST_F(PixelTest, ExclusiveOrTwiceRestoresWithAndWithoutMirror)
{
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x)
            set_screen_pixel(x, y, (x * 7 + y * 3) % 16);
    std::vector<uint8_t> before(pc::video_memory(), pc::video_memory() + 32'768);
    for (uint8_t mirror : { uint8_t(0), uint8_t(7) }) {
        SCOPED_TRACE(int(mirror));
        draw.mirror_active = mirror;
        draw.xor_mode = 1;
        draw.spray_active = 1; // XOR ignores spray and the pattern
        select_pattern(3);
        draw.cur_x = 33;
        draw.cur_y = 44;
        plot();
        // Inverting a four-bit colour is the same as taking it from 15. Here 363 modulo 16 is 11,
        // so the pixel becomes 4.
        EXPECT_EQ(screen_pixel(33, 44), 15 - (33 * 7 + 44 * 3) % 16);
        if (mirror) {
            // The image lies at 319 - 33 = 286 and 199 - 44 = 155, and it inverts its own old
            // colour, not that of the original pixel.
            EXPECT_EQ(screen_pixel(286, 155), 15 - (286 * 7 + 155 * 3) % 16);
        }
        EXPECT_EQ(screen_pixel(34, 44), (34 * 7 + 44 * 3) % 16);
        // The second plot also puts the picture back for the next pass, which compares with the
        // same snapshot.
        plot();
        EXPECT_TRUE(std::equal(before.begin(), before.end(), pc::video_memory()));
    }
}

TEST_F(PixelTest, SprayPaintsAboutThirtyPercentAndADifferentSubsetEachTime)
{
    draw.spray_active = 1;
    std::vector<bool> first;
    // Declared outside the pass loop, so it runs on from the first pass into the second, just as
    // the program's own state does. That is what makes the second subset differ.
    uint16_t expected_state = 1'237;
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        set_video_mode(9);
        std::vector<bool> painted;
        int count = 0;
        for (int16_t y = 0; y < 100; ++y)
            for (int16_t x = 0; x < 100; ++x) {
                draw.cur_x = x;
                draw.cur_y = y;
                plot();
                bool lit = screen_pixel(x, y) == 15;
                // This call advances the expected state, so it must run exactly once per plot;
                // with no mirror on, each plot takes one draw.
                ASSERT_EQ(lit, spray_paints(expected_state)) << x << ", " << y;
                painted.push_back(lit);
                count += lit;
            }
        // 30 % of 10,000 pixels is 3,000; the limits allow a tenth either way.
        EXPECT_GT(count, 2'700);
        EXPECT_LT(count, 3'300);
        if (pass == 0)
            first = painted;
        else {
            EXPECT_NE(painted, first);
        }
    }
}

TEST_F(PixelTest, SprayPaintsWhenTheNextNumberIsBelow19661)
{
    // The next number is the last one times 5 plus 3, modulo 65,536, with 0 taken as 1; the
    // write paints when it is below 19,661 (0x4CCD).
    struct Case {
        uint16_t before, after;
        bool paints;
    };
    // clang-format off
    const Case cases[] = {
        {56'360, 19'659, true},
        {43'253, 19'660, true},      // 0x4CCC, the last number that paints
        {30'146, 19'661, false},     // 0x4CCD, the first that does not
        {17'039, 19'662, false},
        {52'428, 65'535, false},
        {39'321, 0, true},
        {0, 8, true},                // 0 is taken as 1
        {1'237, 6'188, true},        // the state at start
        {6'188, 30'943, false},
    };
    // clang-format on
    draw.spray_active = 1;
    draw.cur_x = 30;
    draw.cur_y = 40;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        // An earlier case may have painted this pixel, which would hide a write that was wrongly
        // skipped or made.
        set_screen_pixel(30, 40, 0);
        draw.spray_state = c.before;
        plot();
        // The state is stored as computed, even when it is 0; the change to 1 happens only at the
        // next draw.
        EXPECT_EQ(draw.spray_state, c.after);
        EXPECT_EQ(screen_pixel(30, 40), c.paints ? 15 : 0);
    }
}

TEST_F(PixelTest, RestoreAndReadBack)
{
    set_screen_pixel(51, 60, 9);
    picture_copy()[byte_offset(51, 60)] = 0x4C; // pixel 50: 4, pixel 51: 12
    draw.cur_x = 51;
    draw.cur_y = 60;
    // Screen and copy hold different colours here, 9 and 12, so the result shows that get_pixel
    // reads the screen.
    EXPECT_EQ(get_pixel(), 9);
    restore_pixel();
    EXPECT_EQ(get_pixel(), 12);
    EXPECT_EQ(screen_pixel(50, 60), 0); // the neighbour in the same byte is kept
    // Rows are spread over four banks of 0x2000 bytes, with 160 bytes to a row. Row 5 is the
    // second row of bank 1, and column 318 is byte 159 of it.
    EXPECT_EQ(pixel_offset(318, 5), 0x2000 + 160 + 159);
}

class ZoomViewTest : public DrawFixture {
protected:
    void SetUp() override
    {
        DrawFixture::SetUp();
        // Shifting by 5 makes a raw colour differ from its palette entry, so a cell that skipped
        // the palette would fail: colour 15 must show as 4.
        for (int k = 0; k < 16; ++k)
            raster.picture_palette[k] = uint8_t((k + 5) % 16); // not the identity
        video.zoom_active = 0xFF;
        // With 40 by 25 cells the window covers columns 100 to 139 and rows 50 to 74.
        draw.zoom_left = 100;
        draw.zoom_top = 50;
    }
    // A cell is two bytes, the character and then its attribute, and 40 cells make a row of 80
    // bytes.
    static const uint8_t* cell(int c, int r) { return pc::video_memory() + 80 * r + 2 * c; }
};

TEST_F(ZoomViewTest, PixelsGoToTheCopyAndTheirCells)
{
    picture_copy()[byte_offset(110, 60)] = 0x37; // 110: colour 3, 111: colour 7
    std::vector<uint8_t> screen_before(pc::video_memory(), pc::video_memory() + 32'768);
    struct Run {
        int16_t x, y;
        bool xor_mode;
        int copy_colour, cell_character, cell_attribute;
    };
    // Each run starts from the same copy: colour 3 at 110, 7 at 111, 0 elsewhere.
    const Run runs[] = {
        { 110, 60, false, 15, 0xDB, (15 + 5) % 16 }, { 111, 60, false, 15, 0xDB, (15 + 5) % 16 },
        // XOR: colour 3 becomes 12 (entry 1), colour 7 becomes 8 (entry 13 = 0x0D).
        { 110, 60, true, 3, 0xB1, 0x01 | ((~0x01 << 4) & 0x70) },
        { 111, 60, true, 7, 0xB1, 0x0D | ((~0x0D << 4) & 0x70) },
        { 99, 60, false, 15, -1, 0 }, // left of the window
        { 140, 74, false, 15, -1, 0 }, // right of the window
        { 139, 75, false, 15, -1, 0 }, // below it
        { 139, 74, false, 15, 0xDB, (15 + 5) % 16 }, // its last cell
    };
    for (const Run& run : runs) {
        SCOPED_TRACE(testing::Message() << run.x << ", " << run.y << (run.xor_mode ? " xor" : ""));
        // Earlier runs write to the copy, so each pixel used is set back first; an exclusive-or
        // run depends on the old colour.
        picture_copy()[byte_offset(110, 60)] = 0x37;
        picture_copy()[byte_offset(99, 60)] = 0;
        picture_copy()[byte_offset(140, 74)] = 0;
        picture_copy()[byte_offset(139, 74)] = 0;
        picture_copy()[byte_offset(139, 75)] = 0;
        std::copy(screen_before.begin(), screen_before.end(), pc::video_memory());
        draw.xor_mode = run.xor_mode;
        draw.cur_x = run.x;
        draw.cur_y = run.y;
        plot();
        // In exclusive-or the copy keeps its colour and only the cell shows the inversion.
        EXPECT_EQ(copy_pixel(run.x, run.y), run.copy_colour);
        // A character of -1 marks a pixel outside the window: the copy takes it, but no screen
        // byte may change.
        if (run.cell_character < 0) {
            EXPECT_TRUE(std::equal(screen_before.begin(), screen_before.end(), pc::video_memory()));
        } else {
            const uint8_t* c = cell(run.x - 100, run.y - 50);
            EXPECT_EQ(c[0], run.cell_character);
            // For colour 3 the inverse is 12, palette entry 1. The background is the complement of
            // that entry cut to three bits, which gives 0x61; colour 7 gives 0x2D.
            EXPECT_EQ(c[1], run.cell_attribute);
        }
    }
}

TEST_F(ZoomViewTest, RefreshShowsTheWindowInPictureColours)
{
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; x += 2)
            picture_copy()[byte_offset(x, y)] = uint8_t((((x + y) % 16) << 4) | ((x + 1 + y) % 16));
    // The furthest window that fits, since 280 + 40 = 320 and 175 + 25 = 200. The position comes
    // from the arguments, not from the 100, 50 of SetUp.
    refresh_zoom_view(280, 175);
    for (int r = 0; r < 25; ++r)
        for (int c = 0; c < 40; ++c) {
            ASSERT_EQ(cell(c, r)[0], 0xDB);
            // The top left cell shows 455 modulo 16, colour 7, as palette entry 12.
            ASSERT_EQ(cell(c, r)[1], ((280 + c + 175 + r) % 16 + 5) % 16) << c << ", " << r;
        }
}

} // namespace

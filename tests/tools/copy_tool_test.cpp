// The copy tool's block on the test thread: where the buffer goes in the data segment, the
// block taken from the screen and pasted, where a paste lands for each direction of the
// selection, colour 0 left out, overlapping pastes, and the placement outline.
#include "tools/copy_tool.h"

#include <vector>

#include "core/program/program.h"
#include "display/data_segment.h"
#include "draw/pixel.h"
#include "tests/draw/draw_fixture.h"
#include "tests/picture_page.h"
#include "tools/rubber_band.h"
#include "tools/tool_menu.h"

class CopyToolTest : public DrawFixture {
protected:
    // A selection from corner A to corner B, taken into the buffer after menu_copy.
    static void select(int ax, int ay, int bx, int by)
    {
        band.anchor_x = int16_t(ax);
        band.anchor_y = int16_t(ay);
        band.end_x = int16_t(bx);
        band.end_y = int16_t(by);
        take_selection();
        ASSERT_EQ(reserve_block_buffer(), 1);
        capture_block();
    }
    // The placement's commit with the pointer at (x, y), as the rubber band calls it.
    static void place_at(int x, int y)
    {
        draw.xor_mode = 0;
        draw.end_x = int16_t(x);
        draw.end_y = int16_t(y);
        place_block();
    }
    // A picture where pixel (x, y) has colour (x + 2y) mod 16: every colour, 0 among them.
    static int test_colour(int x, int y) { return (x + 2 * y) % 16; }
    static void paint_test_picture()
    {
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 320; ++x)
                set_screen_pixel(x, y, test_colour(x, y));
    }
    static PicturePage screen_page() { return picture_page(screen_pixel); }
    // `page` with the w x h block of `source` whose top-left is (sx, sy) put at (dx, dy), its
    // colour 0 left out and what falls outside the picture dropped.
    static std::vector<int> pasted(const std::vector<int>& page, const std::vector<int>& source,
        int sx, int sy, int w, int h, int dx, int dy)
    {
        std::vector<int> out = page;
        for (int r = 0; r < h; ++r)
            for (int c = 0; c < w; ++c) {
                const int v = source[(sy + r) * 320 + sx + c];
                const int x = dx + c, y = dy + r;
                if (v != 0 && x >= 0 && x < 320 && y >= 0 && y < 200)
                    out[y * 320 + x] = v;
            }
        return out;
    }
    static void expect_screen(const PicturePage& expected)
    {
        expect_same_page(screen_page(), expected);
    }
};

TEST_F(CopyToolTest, TheBufferGoesAfterMenuCopyThenOverItAndFailsBeyond)
{
    // Room up to 194 bytes below the tool's stack position: after menu_copy, or from the end
    // of picture_copy on.
    const uint32_t top = TOOL_STACK_POSITION - 194;
    const uint32_t after_menu = top - (PICTURE_COPY_OFFSET + 32'768 + 9'680);
    const uint32_t after_picture = top - (PICTURE_COPY_OFFSET + 32'768);
    struct Case {
        int width, height;
        uint16_t reserved;
        uint32_t offset;
        uint8_t menu_first_draw;
    };
    // A block takes (width div 2 + 1) x height bytes; the full width takes 161 a row.
    const Case cases[] = {
        { 1, 1, 1, PICTURE_COPY_OFFSET + 32'768 + 9'680, 0 },
        { 1, int(after_menu), 1, PICTURE_COPY_OFFSET + 32'768 + 9'680, 0 },
        { 1, int(after_menu) + 1, 1, PICTURE_COPY_OFFSET + 32'768, 1 },
        { 320, 85, 1, PICTURE_COPY_OFFSET + 32'768 + 9'680, 0 }, // 13,685 bytes
        { 320, 143, 1, PICTURE_COPY_OFFSET + 32'768, 1 }, // 23,023 bytes
        { 1, int(after_picture), 1, PICTURE_COPY_OFFSET + 32'768, 1 },
        { 1, int(after_picture) + 1, 0, 0, 0 },
        { 320, 200, 0, 0, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        program.menu_first_draw = 0;
        copy_block.width = int16_t(c.width);
        copy_block.height = int16_t(c.height);
        EXPECT_EQ(reserve_block_buffer(), c.reserved);
        EXPECT_EQ(copy_block.buffer_offset, c.offset);
        EXPECT_EQ(program.menu_first_draw, c.menu_first_draw);
    }
}

TEST_F(CopyToolTest, TheBlockIsPackedTwoPixelsAByteFromTheTopLeft)
{
    paint_test_picture();
    select(11, 0, 13, 1); // 3 x 2 from (11, 0): colours 11 12 13 / 13 14 15
    EXPECT_EQ(copy_block.width, 3);
    EXPECT_EQ(copy_block.height, 2);
    const uint8_t* stream = data_at(copy_block.buffer_offset);
    EXPECT_EQ(stream[0], 0xBC);
    EXPECT_EQ(stream[1], 0xDD);
    EXPECT_EQ(stream[2], 0xEF);
    EXPECT_EQ(block_buffer_bytes(), 4u);
}

TEST_F(CopyToolTest, APastePutsTheBlockWhereTheSelectionsLastCornerHoldsIt)
{
    struct Case {
        int ax, ay, bx, by; // the selection's corners, A first
        int dx, dy; // where the block lands with the pointer still at B
    };
    // The block is (10, 10) to (20, 15), 11 x 6, from each of its corners in turn.
    // clang-format off
    const Case cases[] = {
        {10, 10, 20, 15,   9,  9}, // towards greater x and y: one pixel left and up
        {20, 15, 10, 10,  10, 10}, // towards smaller x and y: on the source
        {20, 10, 10, 15,  10,  9},
        {10, 15, 20, 10,   9, 10},
        {30, 30, 30, 30,  29, 29}, // one point: a 1 x 1 block
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ax << "," << c.ay << " to " << c.bx << "," << c.by);
        fill_screen(0);
        paint_test_picture();
        const std::vector<int> source = screen_page();
        select(c.ax, c.ay, c.bx, c.by);
        const int w = std::abs(c.bx - c.ax) + 1, h = std::abs(c.by - c.ay) + 1;
        fill_screen(0x9999); // colour 9 everywhere: every pixel of the block shows
        const std::vector<int> background = screen_page();
        place_at(c.bx, c.by);
        expect_screen(pasted(
            background, source, std::min(c.ax, c.bx), std::min(c.ay, c.by), w, h, c.dx, c.dy));
        // The paste was saved into picture_copy.
        EXPECT_EQ(copy_pixel(c.dx + w - 1, c.dy + h - 1), screen_pixel(c.dx + w - 1, c.dy + h - 1));
    }
}

TEST_F(CopyToolTest, ColourZeroLeavesTheDestinationAndOtherColoursCoverItWhateverThePattern)
{
    paint_test_picture();
    const std::vector<int> source = screen_page();
    select(100, 50, 131, 57); // every colour, 0 twice a row
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x)
            set_screen_pixel(x, y, 7);
    const std::vector<int> background = screen_page();
    tools.current_pattern = 20; // a two-colour pattern
    select_pattern(20);
    place_at(200, 120);
    expect_screen(pasted(background, source, 100, 50, 32, 8, 200 - 32, 120 - 8));
    EXPECT_EQ(tools.current_pattern, 20);
    EXPECT_EQ(draw.pattern, 20) << "the drawing pattern is the user's again";
}

TEST_F(CopyToolTest, APasteOverItsSourceCopiesTheBlockAsSelected)
{
    paint_test_picture();
    const std::vector<int> source = screen_page();
    select(60, 60, 99, 89); // 40 x 30, dragged towards greater x and y
    // The pointer 5 pixels right and 3 down of B: the block lands 4 right and 2 down of its
    // source, over most of it.
    place_at(104, 92);
    expect_screen(pasted(source, source, 60, 60, 40, 30, 64, 62));
}

TEST_F(CopyToolTest, APastePartlyOutsideThePictureDrawsOnlyWhatIsInside)
{
    struct Case {
        int ax, ay, bx, by; // a 20 x 10 selection
        int x, y; // the pointer
        int dx, dy; // where the block's top-left corner goes
    };
    // clang-format off
    const Case cases[] = {
        {20, 20, 39, 29,    5,   5,  -15,  -5}, // over the top-left corner
        {39, 29, 20, 20,  310, 195,  310, 195}, // over the bottom-right corner
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "pointer at " << c.x << "," << c.y);
        fill_screen(0);
        paint_test_picture();
        const std::vector<int> source = screen_page();
        select(c.ax, c.ay, c.bx, c.by);
        fill_screen(0);
        place_at(c.x, c.y);
        // Nothing wraps round to the other side.
        expect_screen(pasted(std::vector<int>(320 * 200, 0), source, 20, 20, 20, 10, c.dx, c.dy));
    }
}

TEST_F(CopyToolTest, ThePlacementOutlineIsHeldInsideThePictureAndGoesAgainWhenDrawnTwice)
{
    struct Case {
        int ax, ay, bx, by;
        int x, y; // the pointer
        int x0, y0, x1, y1; // the outline
    };
    // clang-format off
    const Case cases[] = {
        {10, 10, 19, 15,  100, 100,   90,  94, 100, 100}, // w + 1 by h + 1
        {19, 15, 10, 10,  100, 100,  100, 100, 110, 106},
        {10, 10, 29, 29,    5,   5,    0,   0,   5,   5}, // clamped at the top left
        {29, 29, 10, 10,  315, 190,  315, 190, 319, 199}, // and at the bottom right
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ax << "," << c.ay << " to " << c.bx << "," << c.by);
        fill_screen(0);
        select(c.ax, c.ay, c.bx, c.by);
        // The rubber band loads the pointer before each drawing.
        const auto preview = [&c] {
            draw.xor_mode = 1;
            draw.end_x = int16_t(c.x);
            draw.end_y = int16_t(c.y);
            place_block();
        };
        preview();
        std::vector<std::pair<int, int>> outline;
        for (int y = c.y0; y <= c.y1; ++y)
            for (int x = c.x0; x <= c.x1; ++x)
                if (x == c.x0 || x == c.x1 || y == c.y0 || y == c.y1)
                    outline.emplace_back(x, y);
        EXPECT_EQ(pixels_not(0), outline);
        preview();
        EXPECT_TRUE(pixels_not(0).empty());
    }
}

TEST_F(CopyToolTest, WithMirrorThePastedPixelsAreMirroredToo)
{
    paint_test_picture();
    const std::vector<int> source = screen_page();
    select(40, 40, 47, 43); // 8 x 4
    fill_screen(0);
    draw.mirror_active = MIRROR_HORIZONTAL | MIRROR_VERTICAL;
    place_at(48, 44); // on (40, 40)
    std::vector<int> expected(320 * 200, 0);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 8; ++c) {
            const int v = source[(40 + r) * 320 + 40 + c];
            const int x = 40 + c, y = 40 + r;
            if (v == 0)
                continue;
            // Horizontal and vertical images; no diagonal one.
            for (auto [mx, my] : { std::pair { x, y }, { 319 - x, y }, { x, 199 - y } })
                expected[my * 320 + mx] = v;
        }
    expect_screen(expected);
}

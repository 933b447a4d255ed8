// Lines and spans: exact pixels, pixel counts through exclusive-or, and bytes of the spans.
#include "draw/line.h"

#include <algorithm>

#include "draw/brush.h"
#include "draw/pixel.h"
#include "tests/draw/draw_fixture.h"

namespace {

using Pixels = std::vector<std::pair<int, int>>;

class LineTest : public DrawFixture {
protected:
    static Pixels sorted(Pixels p)
    {
        std::sort(p.begin(), p.end(), [](auto a, auto b) {
            return std::pair(a.second, a.first) < std::pair(b.second, b.first);
        });
        return p;
    }
};

TEST_F(LineTest, ThinLinePixelsInTheirOrder)
{
    struct Case {
        int16_t x0, y0, x1, y1;
        Pixels path; // in drawing order
    };
    // clang-format off
    const Case cases[] = {
        {0, 0, 3, 3, {{0, 0}, {0, 1}, {1, 1}, {1, 2}, {2, 2}, {2, 3}, {3, 3}}},
        {0, 0, 5, 2, {{0, 0}, {1, 0}, {1, 1}, {2, 1}, {3, 1}, {3, 2}, {4, 2}, {5, 2}}},
        {0, 0, 1, 1, {{0, 0}, {0, 1}, {1, 1}}},
        {7, 9, 7, 9, {{7, 9}}},
        {3, 3, 0, 0, {{3, 3}, {3, 2}, {2, 2}, {2, 1}, {1, 1}, {1, 0}, {0, 0}}},
        {20, 10, 20, 13, {{20, 10}, {20, 11}, {20, 12}, {20, 13}}},
        {4, 8, 0, 8, {{4, 8}, {3, 8}, {2, 8}, {1, 8}, {0, 8}}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x0 << "," << c.y0 << " to " << c.x1 << "," << c.y1);
        // Drawn in exclusive-or, every pixel plotted once shows as colour 15 and one plotted
        // twice would vanish, so the picture shows each pixel of the path exactly once.
        set_video_mode(9);
        draw.xor_mode = 1;
        draw.cur_x = c.x0;
        draw.cur_y = c.y0;
        draw.end_x = c.x1;
        draw.end_y = c.y1;
        thin_line();
        EXPECT_EQ(pixels_not(0), sorted(c.path));
        EXPECT_EQ(draw.cur_x, c.x0);
        EXPECT_EQ(draw.cur_y, c.y0);
        // The drawing order: with spray on, the k-th pixel takes the k-th draw of the
        // generator, so the painted subset follows from the path's order.
        set_video_mode(9);
        draw.xor_mode = 0;
        draw.spray_active = 1;
        draw.spray_state = 1'237;
        uint16_t state = 1'237;
        Pixels expected;
        for (auto p : c.path) {
            state = uint16_t(state * 5 + 3);
            if (state < 0x4CCD)
                expected.push_back(p);
        }
        thin_line();
        EXPECT_EQ(pixels_not(0), sorted(expected));
        draw.spray_active = 0;
    }
}

TEST_F(LineTest, LineLeavingThePictureShowsOnlyItsInsidePart)
{
    draw.xor_mode = 1;
    draw_line(10, 5, -5, 5);
    Pixels inside;
    for (int x = 0; x <= 10; ++x)
        inside.emplace_back(x, 5);
    EXPECT_EQ(pixels_not(0), inside);
}

TEST_F(LineTest, BrushLineIsOneThinLinePerBrushPixel)
{
    struct Case {
        uint16_t entry;
        Pixels offsets; // brush pixels relative to the hot spot
    };
    // clang-format off
    const Case cases[] = {
        {3, {{1, -2}, {-1, 2}}},                                   // two dots: a double line
        {4, {{-1, -4}, {0, 0}, {1, 4}}},                           // three dots
        {5, {{0, -3}, {0, -2}, {0, -1}, {0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        set_video_mode(9);
        brush.active_brush = c.entry;
        brush.brush_on = 1;
        select_brush();
        draw_line(20, 50, 60, 57);
        Pixels expected;
        for (auto [dx, dy] : c.offsets) {
            // The same thin line, moved: its own pixels come from drawing it alone.
            brush.brush_on = 0;
            uint8_t saved[32'768];
            std::copy(pc::video_memory(), pc::video_memory() + 32'768, saved);
            set_video_mode(9);
            draw_line(int16_t(20 + dx), int16_t(50 + dy), int16_t(60 + dx), int16_t(57 + dy));
            for (auto p : pixels_not(0))
                expected.push_back(p);
            std::copy(saved, saved + 32'768, pc::video_memory());
            brush.brush_on = 1;
        }
        std::sort(expected.begin(), expected.end());
        expected.erase(std::unique(expected.begin(), expected.end()), expected.end());
        EXPECT_EQ(pixels_not(0), sorted(expected));
    }
}

TEST_F(LineTest, TwoDotBrushDrawsTwoParallelHorizontalLines)
{
    brush.active_brush = 3;
    brush.brush_on = 1;
    select_brush();
    draw_line(20, 50, 60, 50);
    Pixels expected;
    for (int x = 21; x <= 61; ++x)
        expected.emplace_back(x, 48);
    for (int x = 19; x <= 59; ++x)
        expected.emplace_back(x, 52);
    EXPECT_EQ(pixels_not(0), expected);
}

TEST_F(LineTest, ExclusiveOrPreviewIsThinButAPointStampsTheBrush)
{
    brush.active_brush = 2; // 3 x 3 square
    brush.brush_on = 1;
    select_brush();
    draw.xor_mode = 1;
    draw_line(10, 10, 14, 10);
    EXPECT_EQ(pixels_not(0).size(), 5u);
    set_video_mode(9);
    draw.cur_x = 10;
    draw.cur_y = 10;
    draw_point();
    EXPECT_EQ(pixels_not(0),
        (Pixels { { 9, 9 }, { 10, 9 }, { 11, 9 }, { 9, 10 }, { 10, 10 }, { 11, 10 }, { 9, 11 },
            { 10, 11 }, { 11, 11 } }));
}

TEST_F(LineTest, HspanBytesAndEnds)
{
    // A horizontal mirror shows which pixels went through plot: the whole bytes have no image.
    struct Case {
        int16_t x0, x1;
        Pixels painted;
        std::vector<std::pair<int, uint8_t>> row_bytes; // byte index in the row, value
    };
    // clang-format off
    const Case cases[] = {
        {8, 3, {{3, 30}, {4, 30}, {5, 30}, {6, 30}, {7, 30}, {8, 30}, {311, 30}, {316, 30}},
               {{1, 0x0F}, {2, 0xFF}, {3, 0xFF}, {4, 0xF0}}},
        {2, 5, {{2, 30}, {3, 30}, {4, 30}, {5, 30}},
               {{0, 0x00}, {1, 0xFF}, {2, 0xFF}, {3, 0x00}}},
        {7, 7, {{7, 30}, {312, 30}}, {{3, 0x0F}}},
        {6, 6, {{6, 30}, {313, 30}}, {{3, 0xF0}}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "hspan(" << c.x0 << ", 30, " << c.x1 << ")");
        set_video_mode(9);
        draw.mirror_active = MIRROR_HORIZONTAL;
        hspan(c.x0, 30, c.x1);
        EXPECT_EQ(pixels_not(0), c.painted);
        for (auto [index, value] : c.row_bytes)
            EXPECT_EQ(pc::video_memory()[byte_offset(0, 30) + index], value) << "byte " << index;
    }
}

TEST_F(LineTest, HspanClearsExclusiveOrAndPaints)
{
    for (int x = 0; x < 20; ++x)
        set_screen_pixel(x, 7, 5);
    draw.xor_mode = 1;
    select_pattern(12);
    hspan(0, 7, 19);
    EXPECT_EQ(draw.xor_mode, 0);
    for (int x = 0; x < 20; ++x)
        EXPECT_EQ(screen_pixel(x, 7), 12) << x;
}

TEST_F(LineTest, HspanMarksThePictureCopyInFillMarking)
{
    draw.mark_mode = 1;
    hspan(3, 40, 8);
    for (int x = 0; x < 12; ++x)
        EXPECT_EQ(copy_pixel(x, 40), x >= 3 && x <= 8 ? 15 : 0) << x;
}

TEST_F(LineTest, VspanPaintsOneColumnInThePattern)
{
    draw.mirror_active = MIRROR_HORIZONTAL;
    draw.xor_mode = 1;
    select_pattern(17); // 0101 / 1010 / ...
    for (int y = 0; y < 200; ++y)
        set_screen_pixel(6, y, 9);
    vspan(5, 12, 3);
    for (int y = 0; y < 16; ++y) {
        SCOPED_TRACE(y);
        int expected = y >= 3 && y <= 12 ? (y % 2 == 0 ? 1 : 0) : 0;
        EXPECT_EQ(screen_pixel(5, y), expected);
        EXPECT_EQ(screen_pixel(6, y), 9);
    }
    EXPECT_EQ(screen_pixel(314, 5), 0);
}

} // namespace

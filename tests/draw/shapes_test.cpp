// Shapes: the rectangle outline's exact pixels and its behaviour in exclusive-or previews.
#include "draw/shapes.h"

#include <algorithm>
#include <set>

#include "draw/pixel.h"
#include "tests/draw/draw_fixture.h"

namespace {

class ShapesTest : public DrawFixture { };

TEST_F(ShapesTest, RectOutlineInvertsEachEdgePixelOnceInAnyCornerOrder)
{
    struct Case {
        int16_t x0, y0, x1, y1;
    };
    // The same rectangle from each of its four corners.
    const Case cases[]
        = { { 10, 10, 20, 15 }, { 20, 15, 10, 10 }, { 20, 10, 10, 15 }, { 10, 15, 20, 10 } };
    std::set<std::pair<int, int>> edge;
    for (int x = 10; x <= 20; ++x) {
        edge.insert({ x, 10 });
        edge.insert({ x, 15 });
    }
    for (int y = 10; y <= 15; ++y) {
        edge.insert({ 10, y });
        edge.insert({ 20, y });
    }
    ASSERT_EQ(edge.size(), 2u * 11 + 2 * 4);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x0 << "," << c.y0 << " to " << c.x1 << "," << c.y1);
        std::fill_n(pc::video_memory(), pc::VIDEO_BYTES, uint8_t(0));
        draw.xor_mode = 1;
        draw_rect_outline(c.x0, c.y0, c.x1, c.y1);
        const auto once = pixels_not(0);
        const std::set<std::pair<int, int>> inverted(once.begin(), once.end());
        EXPECT_EQ(inverted, edge);
        EXPECT_EQ(once.size(), edge.size()); // each inverted to 15 once, none twice back to 0
        draw_rect_outline(c.x0, c.y0, c.x1, c.y1);
        EXPECT_TRUE(pixels_not(0).empty()) << "a second preview takes the first away";
    }
}

TEST_F(ShapesTest, RectOutlineOfOneRowOrOnePointOverlapsItsEdges)
{
    // A one-pixel rectangle: four lines of one point each, all on the same pixel.
    draw.xor_mode = 1;
    draw_rect_outline(5, 5, 5, 5);
    EXPECT_EQ(screen_pixel(5, 5), 0) << "inverted four times";
    draw.xor_mode = 0;
    select_pattern(9);
    draw_rect_outline(30, 40, 34, 40);
    const std::vector<std::pair<int, int>> row
        = { { 30, 40 }, { 31, 40 }, { 32, 40 }, { 33, 40 }, { 34, 40 } };
    EXPECT_EQ(pixels_not(0), row);
}

} // namespace

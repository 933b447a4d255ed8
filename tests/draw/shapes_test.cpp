// Shapes: the rectangle outline and the filled box, the aspect-corrected circle and its
// radius from the pointer, the disc, and the curve with its weights, each with its exact
// pixels and its behaviour in exclusive-or previews.
#include "draw/paint/shapes.h"

#include <algorithm>
#include <cmath>
#include <queue>
#include <set>

#include "draw/brush.h"
#include "draw/pixel.h"
#include "input/tablet.h"
#include "machine/machine.h"
#include "tests/draw/draw_fixture.h"
#include "tests/pixel_set.h"

namespace {

class ShapesTest : public DrawFixture {
protected:
    static PixelSet painted(int background = 0)
    {
        const auto found = pixels_not(background);
        return { found.begin(), found.end() };
    }
    static void clear_screen() { std::fill_n(pc::video_memory(), pc::VIDEO_BYTES, uint8_t(0)); }
    // The anchor and the pointer, as the rubber band hands them to a shape.
    static void anchor_and_pointer(int ax, int ay, int px, int py)
    {
        draw.cur_x = int16_t(ax);
        draw.cur_y = int16_t(ay);
        draw.end_x = int16_t(px);
        draw.end_y = int16_t(py);
    }
    static PixelSet rectangle(int x0, int y0, int x1, int y1)
    {
        PixelSet r;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                r.insert({ x, y });
        return r;
    }
    static PixelSet shifted(const PixelSet& pixels, int dx, int dy)
    {
        PixelSet r;
        for (auto [x, y] : pixels)
            r.insert({ x + dx, y + dy });
        return r;
    }
    // The pixels 4-connected to the first one.
    static size_t connected(const PixelSet& pixels)
    {
        PixelSet reached = { *pixels.begin() };
        std::queue<std::pair<int, int>> todo;
        todo.push(*pixels.begin());
        while (!todo.empty()) {
            auto [x, y] = todo.front();
            todo.pop();
            for (auto [dx, dy] : { std::pair { 1, 0 }, { -1, 0 }, { 0, 1 }, { 0, -1 } }) {
                const std::pair<int, int> next = { x + dx, y + dy };
                if (pixels.count(next) && reached.insert(next).second)
                    todo.push(next);
            }
        }
        return reached.size();
    }
    // The circle's radius as drawn: its half-width on the centre row.
    static int drawn_radius(int cx, int cy)
    {
        int r = 0;
        for (int x = cx; x < 320; ++x)
            if (screen_pixel(x, cy) != 0)
                r = x - cx;
        return r;
    }
};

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

TEST_F(ShapesTest, BoxFillsTheSameRectangleFromAnyCornerAndOutlinesItOtherwise)
{
    struct Case {
        int ax, ay, px, py;
    };
    const PixelSet box = rectangle(11, 20, 26, 27);
    for (const Case& c : { Case { 11, 20, 26, 27 }, Case { 26, 27, 11, 20 },
             Case { 26, 20, 11, 27 }, Case { 11, 27, 26, 20 } }) {
        SCOPED_TRACE(testing::Message() << c.ax << "," << c.ay << " to " << c.px << "," << c.py);
        clear_screen();
        shapes.box_filled = 1;
        select_pattern(25); // 1212 / 2121: the pixel's colour tells its parity
        anchor_and_pointer(c.ax, c.ay, c.px, c.py);
        box_shape();
        EXPECT_EQ(painted(), box) << "both corner rows and columns filled";
        for (auto [x, y] : box)
            ASSERT_EQ(screen_pixel(x, y), 1 + ((x + y) & 1)) << x << "," << y;

        // The preview, and Frame, are the outline; the preview twice is nothing.
        clear_screen();
        draw.xor_mode = 1;
        anchor_and_pointer(c.ax, c.ay, c.px, c.py);
        box_shape();
        EXPECT_EQ(painted().size(), 2u * 16 + 2 * 6);
        anchor_and_pointer(c.ax, c.ay, c.px, c.py);
        box_shape();
        EXPECT_TRUE(painted().empty());
        draw.xor_mode = 0;
        shapes.box_filled = 0;
        anchor_and_pointer(c.ax, c.ay, c.px, c.py);
        box_shape();
        EXPECT_EQ(painted().size(), 2u * 16 + 2 * 6);
    }
}

TEST_F(ShapesTest, BoxGoesThroughPlotWhileMirrorOrSprayIsOn)
{
    shapes.box_filled = 1;
    draw.mirror_active = MIRROR_HORIZONTAL;
    anchor_and_pointer(10, 30, 20, 35);
    box_shape();
    const PixelSet box = rectangle(10, 30, 20, 35);
    PixelSet both = box;
    for (auto [x, y] : box)
        both.insert({ 319 - x, y });
    EXPECT_EQ(painted(), both) << "the mirror image is painted as well";

    clear_screen();
    draw.mirror_active = 0;
    draw.spray_active = 1;
    anchor_and_pointer(0, 0, 99, 99);
    box_shape();
    const size_t sprayed = painted().size();
    EXPECT_GT(sprayed, 2'000u);
    EXPECT_LT(sprayed, 4'000u) << "about 30 % of 10,000 pixels";
}

TEST_F(ShapesTest, BoxAndDiscStopOnAWaitingKeyAndConsumeIt)
{
    // Box tests after each row, so the first row is drawn; Disc tests before each circle.
    shapes.box_filled = 1;
    pc::keyboard_press(0x1E, 'a');
    anchor_and_pointer(10, 50, 40, 10);
    box_shape();
    EXPECT_EQ(painted(), rectangle(10, 10, 40, 10)) << "the top row only";
    EXPECT_EQ(poll_key(), 0) << "the key is consumed";

    clear_screen();
    shapes.disc_filled = 1;
    pc::keyboard_press(0x1E, 'a');
    anchor_and_pointer(100, 100, 130, 100);
    circle_shape();
    EXPECT_TRUE(painted().empty());
    EXPECT_EQ(poll_key(), 0) << "the key is consumed";
}

TEST_F(ShapesTest, SmallCirclesHaveTheirExactOutlines)
{
    struct Case {
        int16_t r;
        std::vector<std::pair<int, int>> quarter; // x, y >= 0
    };
    // Worked through by hand from the midpoint steps: a, b and d, the extra points after each
    // step down of b, and the diagonal points when a meets b.
    const Case cases[] = {
        { 0, { { 0, 0 }, { 0, 1 }, { 1, 0 } } }, // the step to b = -1 gives a plus
        { 1, { { 0, 0 }, { 0, 1 }, { 1, 0 } } },
        { 3, { { 0, 3 }, { 1, 3 }, { 1, 2 }, { 2, 2 }, { 2, 1 }, { 3, 1 }, { 3, 0 } } },
        { 5,
            { { 0, 5 }, { 1, 5 }, { 2, 5 }, { 2, 4 }, { 3, 4 }, { 3, 3 }, { 4, 3 }, { 4, 2 },
                { 5, 2 }, { 5, 1 }, { 5, 0 } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.r);
        clear_screen();
        select_pattern(7);
        draw.cur_x = 60;
        draw.cur_y = 70;
        draw_circle(c.r);
        EXPECT_EQ(painted(), four_ways(60, 70, c.quarter));
        EXPECT_EQ(draw.cur_x, 60);
        EXPECT_EQ(draw.cur_y, 70);
    }
}

TEST_F(ShapesTest, LargeCirclesAreClosedSymmetricAndSquashedBySevenEighths)
{
    for (int r : { 8, 18, 40, 99 }) {
        SCOPED_TRACE(r);
        clear_screen();
        draw.cur_x = 160;
        draw.cur_y = 100;
        draw_circle(int16_t(r));
        const PixelSet rim = painted();
        EXPECT_EQ(connected(rim), rim.size()) << "4-connected";
        const int half_height = r - r / 8;
        for (auto [x, y] : rim) {
            const int dx = x - 160, dy = y - 100;
            ASSERT_TRUE(rim.count({ 160 - dx, y }) && rim.count({ x, 100 - dy })) << x << "," << y;
            // On the ellipse of half-width r and half-height r - r div 8, within a pixel.
            const double reach = std::hypot(dx / double(r), dy / double(half_height));
            ASSERT_NEAR(reach, 1.0, 1.5 / half_height) << x << "," << y;
        }
        EXPECT_TRUE(rim.count({ 160 + r, 100 }) && rim.count({ 160, 100 + half_height }));
        EXPECT_FALSE(rim.count({ 160 + r + 1, 100 }) || rim.count({ 160, 100 + half_height + 1 }));
    }
}

TEST_F(ShapesTest, CircleRadiusComesFromThePointerWithTheVerticalScaleUndone)
{
    struct Case {
        int dx, dy; // pointer from the centre
        int radius;
        int rim_below; // the rim's lowest row under the centre
    };
    // clang-format off
    const Case cases[] = {
        {0, 16, 18, 16},   // dy' = 16 + 2: the rim passes through the pointer
        {0, -16, 18, 16},  // the same upwards
        {0, 8, 9, 8},
        {8, 0, 8, 7},
        {0, -1, 2, 2},     // floor(-1 / 8) = -1, so dy' = -2
        {0, 0, 1, 1},      // never 0
        {30, 40, 54, 48},  // isqrt(900 + 45 * 45); 54 - 54 div 8
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy);
        clear_screen();
        shapes.disc_filled = 0;
        anchor_and_pointer(150, 90, 150 + c.dx, 90 + c.dy);
        circle_shape();
        EXPECT_EQ(drawn_radius(150, 90), c.radius);
        EXPECT_NE(screen_pixel(150, 90 + c.rim_below), 0);
        EXPECT_EQ(screen_pixel(150, 90 + c.rim_below + 1), 0);
        EXPECT_EQ(draw.cur_x, 150);
    }
}

TEST_F(ShapesTest, CirclePreviewIsThinWithItsCentreAndTwiceIsNothing)
{
    brush.active_brush = 2; // the 3 x 3 square
    brush.brush_on = 1;
    select_brush();
    draw.xor_mode = 1;
    anchor_and_pointer(100, 100, 110, 100);
    circle_shape();
    EXPECT_EQ(brush.brush_on, 1) << "given back";
    const PixelSet preview = painted();
    EXPECT_TRUE(preview.count({ 100, 100 })) << "the centre pixel";
    EXPECT_FALSE(preview.count({ 101, 100 }) || preview.count({ 100, 101 })) << "thin";
    EXPECT_TRUE(preview.count({ 110, 101 }) && preview.count({ 90, 99 })) << "the rim";
    anchor_and_pointer(100, 100, 110, 100);
    circle_shape();
    EXPECT_TRUE(painted().empty());

    // The finished circle carries the brush: the rim is three pixels wide.
    draw.xor_mode = 0;
    anchor_and_pointer(100, 100, 110, 100);
    circle_shape();
    for (int x : { 109, 110, 111 })
        EXPECT_NE(screen_pixel(x, 100), 0) << x;
    EXPECT_EQ(screen_pixel(100, 100), 0);
}

TEST_F(ShapesTest, CirclePartlyOutsideDrawsItsInsideAndNothingWraps)
{
    struct Case {
        int cx, cy;
        uint8_t brush_on;
    };
    // Each circle beside the same circle drawn whole at (160, 100).
    for (const Case& c : { Case { 5, 100, 0 }, Case { 314, 195, 0 }, Case { 160, 3, 0 },
             Case { 5, 100, 1 }, Case { 314, 3, 1 } }) {
        SCOPED_TRACE(testing::Message() << c.cx << "," << c.cy << " brush " << int(c.brush_on));
        brush.active_brush = 2;
        brush.brush_on = c.brush_on;
        select_brush();
        clear_screen();
        draw.cur_x = 160;
        draw.cur_y = 100;
        draw_circle(30);
        PixelSet inside;
        for (auto [x, y] : shifted(painted(), c.cx - 160, c.cy - 100))
            if (x >= 0 && x < 320 && y >= 0 && y < 200)
                inside.insert({ x, y });
        clear_screen();
        draw.cur_x = int16_t(c.cx);
        draw.cur_y = int16_t(c.cy);
        draw_circle(30);
        EXPECT_EQ(painted(), inside);
    }
}

TEST_F(ShapesTest, DiscIsItsCirclesFromTheCentreOut)
{
    shapes.disc_filled = 1;
    select_pattern(4);
    anchor_and_pointer(100, 100, 100, 100);
    circle_shape();
    EXPECT_EQ(painted(), four_ways(100, 100, { { 0, 0 }, { 0, 1 }, { 1, 0 } }))
        << "a press without moving gives radius 1";

    clear_screen();
    anchor_and_pointer(100, 100, 120, 100);
    circle_shape();
    const PixelSet disc = painted();
    PixelSet circles;
    for (int16_t r = 0; r <= 20; ++r) {
        clear_screen();
        draw.cur_x = 100;
        draw.cur_y = 100;
        draw_circle(r);
        const PixelSet one = painted();
        circles.insert(one.begin(), one.end());
    }
    EXPECT_EQ(disc, circles);
    EXPECT_EQ(connected(disc), disc.size());
}

TEST_F(ShapesTest, IntegerSquareRootTakesTheLargestRootBelow)
{
    struct Case {
        int32_t n;
        int16_t root;
    };
    for (const Case c :
        { Case { 0, 0 }, Case { 1, 1 }, Case { 3, 1 }, Case { 4, 2 }, Case { 323, 17 },
            Case { 324, 18 }, Case { 102'400, 320 }, Case { 1'073'676'288, 32'766 },
            Case { 1'073'676'289, 32'767 }, Case { 2'147'483'647, 32'767 } }) {
        SCOPED_TRACE(c.n);
        EXPECT_EQ(isqrt32(c.n), c.root);
    }
}

TEST_F(ShapesTest, CurvePointsFollowTheQuadraticCurveFromP2ToP0)
{
    shapes.p0_x = 300;
    shapes.p0_y = 20;
    shapes.p2_x = 10;
    shapes.p2_y = 180;
    shapes.p1_x = 170;
    shapes.p1_y = -40;
    for (uint16_t k = 0; k <= 32; ++k) {
        SCOPED_TRACE(k);
        const double t = k / 32.0;
        const auto bezier = [t](double c0, double c1, double c2) {
            return c2 * (1 - t) * (1 - t) + c1 * 2 * t * (1 - t) + c0 * t * t;
        };
        // The weights are k * k / 4 rounded down, and the sum is rounded down again.
        EXPECT_NEAR(curve_point(k, 0), bezier(300, 170, 10), 1.5);
        EXPECT_NEAR(curve_point(k, 1), bezier(20, -40, 180), 1.5);
    }
    EXPECT_EQ(curve_point(0, 0), 10);
    EXPECT_EQ(curve_point(0, 1), 180);
    EXPECT_EQ(curve_point(32, 0), 300);
    EXPECT_EQ(curve_point(32, 1), 20);
    // (170 * 128 + 300 * 64 + 10 * 64) / 256 and (-40 * 128 + 20 * 64 + 180 * 64) / 256
    EXPECT_EQ(curve_point(16, 0), 162);
    EXPECT_EQ(curve_point(16, 1), 30);
    shapes.p1_y = -41; // -5248 + 12800 = 7552: 29.5 rounds down
    EXPECT_EQ(curve_point(16, 1), 29);
}

TEST_F(ShapesTest, CurvesThroughTheChordOrBackToTheirStartAreStraight)
{
    struct Case {
        int p0x, p0y, p2x, p2y, mx, my;
        int far_x, far_y; // the stroke's end away from P2
    };
    // With the pointer off the chord's middle, P1 lies outside the chord and the stroke
    // overshoots its ends a little, still on the line.
    // clang-format off
    const Case cases[] = {
        {250, 40, 30, 150, 140, 95, 250, 40},   // the pointer in the chord's middle
        {250, 40, 30, 150, 74, 128, 250, 40},   // a fifth of the way along it
        {60, 60, 60, 60, 180, 120, 180, 120},   // P0 = P2: out to the pointer and back
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mx << "," << c.my);
        clear_screen();
        shapes.p0_x = int16_t(c.p0x);
        shapes.p0_y = int16_t(c.p0y);
        shapes.p2_x = int16_t(c.p2x);
        shapes.p2_y = int16_t(c.p2y);
        draw.end_x = int16_t(c.mx);
        draw.end_y = int16_t(c.my);
        curve_shape();
        const PixelSet stroke = painted();
        EXPECT_EQ(connected(stroke), stroke.size());
        // Every pixel within a pixel or so of the straight line through P2 and the far end.
        const double lx = c.far_x - c.p2x, ly = c.far_y - c.p2y;
        const double length = std::hypot(lx, ly);
        for (auto [x, y] : stroke) {
            const double across = ((x - c.p2x) * ly - (y - c.p2y) * lx) / length;
            ASSERT_LT(std::abs(across), 1.5) << x << "," << y;
        }
        EXPECT_TRUE(stroke.count({ c.p2x, c.p2y }) && stroke.count({ c.far_x, c.far_y }));
    }
}

TEST_F(ShapesTest, CurvePreviewShowsItsJointsAndWithABrushOnlyItsSamplePoints)
{
    shapes.p0_x = 300;
    shapes.p0_y = 10;
    shapes.p2_x = 10;
    shapes.p2_y = 10;
    draw.xor_mode = 1;
    draw.end_x = 155;
    draw.end_y = 100;
    curve_shape();
    // The samples from the weights: P1 = 2 (155, 100) - (155, 10) = (155, 190).
    std::vector<std::pair<int, int>> samples;
    for (int k = 0; k <= 32; ++k) {
        const int sq = k * k / 4, sq_back = (32 - k) * (32 - k) / 4, mid = 256 - sq - sq_back;
        samples.push_back({ (300 * sq + 155 * mid + 10 * sq_back) >> 8,
            (10 * sq + 190 * mid + 10 * sq_back) >> 8 });
    }
    const PixelSet thin = painted();
    EXPECT_FALSE(thin.count(samples[0])) << "P2, inverted twice";
    for (int k = 1; k <= 32; ++k)
        EXPECT_TRUE(thin.count(samples[size_t(k)])) << "joint " << k;
    EXPECT_EQ(connected(thin), thin.size());
    draw.end_x = 155;
    draw.end_y = 100;
    curve_shape();
    EXPECT_TRUE(painted().empty());

    brush.active_brush = 1; // the one-pixel brush
    brush.brush_on = 1;
    select_brush();
    draw.end_x = 155;
    draw.end_y = 100;
    curve_shape();
    EXPECT_EQ(painted(), PixelSet(samples.begin(), samples.end() - 1)) << "P2 on, P0 not";
}

} // namespace

// The user's drawing settings as every tool meets them: a colour chosen by its key, a
// pattern or a brush chosen by touch, and spraying switched on, each chosen on the menu and
// then drawn with by Draw, Point, Line, Frame and Circle.
#include <algorithm>

#include "core/program/program.h"
#include "tests/pixel_set.h"
#include "tests/session/paint_session_fixture.h"

namespace {

PixelSet row(int x0, int x1, int y)
{
    PixelSet r;
    for (int x = x0; x <= x1; ++x)
        r.insert({ x, y });
    return r;
}

PixelSet column(int x, int y0, int y1)
{
    PixelSet r;
    for (int y = y0; y <= y1; ++y)
        r.insert({ x, y });
    return r;
}

PixelSet outline(int x0, int y0, int x1, int y1)
{
    PixelSet r;
    for (const PixelSet& edge :
        { row(x0, x1, y0), row(x0, x1, y1), column(x0, y0, y1), column(x1, y0, y1) })
        r.insert(edge.begin(), edge.end());
    return r;
}

// The circle of radius 8 around (cx, cy), a quarter worked through by hand from the midpoint
// steps: its half-height is 8 - 8 div 8 = 7.
PixelSet circle_of_8(int cx, int cy)
{
    const std::pair<int, int> quarter[]
        = { { 0, 7 }, { 1, 7 }, { 2, 7 }, { 3, 7 }, { 4, 7 }, { 4, 6 }, { 5, 6 }, { 5, 5 },
              { 6, 5 }, { 6, 4 }, { 7, 4 }, { 7, 3 }, { 7, 2 }, { 8, 2 }, { 8, 1 }, { 8, 0 } };
    return four_ways(cx, cy, quarter);
}

// Every pixel the 3 x 3 square brush covers when its middle passes over `pixels`.
PixelSet under_square_brush(const PixelSet& pixels)
{
    PixelSet r;
    for (auto [x, y] : pixels)
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                r.insert({ x + dx, y + dy });
    return r;
}

enum class Setting { COLOUR_BY_KEY, PATTERN_BY_TOUCH, BRUSH_BY_TOUCH, SPRAY_BY_KEY };

} // namespace

class DrawingSettingsTest : public PaintSessionFixture {
protected:
    struct Drawn {
        const char* tool;
        PixelSet pen; // what the one-pixel pen paints
    };

    // Each tool chosen by its key in picture mode, one shape each, apart from the others.
    std::vector<Drawn> draw_with_each_tool()
    {
        std::vector<Drawn> drawn;
        // Draw is the tool at start: a stroke along row 30.
        stroke(20, 30, 50, 30, 80, 30);
        drawn.push_back({ "Draw", row(20, 80, 30) });
        key("p");
        touch(60, 60);
        drawn.push_back({ "Point", { { 60, 60 } } });
        key("l");
        touch(110, 20);
        touch(110, 60);
        drawn.push_back({ "Line", column(110, 20, 60) });
        key("v");
        touch(150, 20);
        touch(200, 50);
        drawn.push_back({ "Frame", outline(150, 20, 200, 50) });
        key("o");
        touch(250, 50);
        touch(258, 50); // 8 to the right: radius 8
        drawn.push_back({ "Circle", circle_of_8(250, 50) });
        land(300, 180);
        return drawn;
    }
};

TEST_F(DrawingSettingsTest, TheChosenColourPatternBrushAndSprayReachEveryTool)
{
    struct Case {
        Setting setting;
        const char* name;
    };
    for (const Case c : { Case { Setting::COLOUR_BY_KEY, "colour 4 by its key" },
             Case { Setting::PATTERN_BY_TOUCH, "pattern 25 by touch" },
             Case { Setting::BRUSH_BY_TOUCH, "the 3 x 3 brush by touch" },
             Case { Setting::SPRAY_BY_KEY, "spray by its key" } }) {
        SCOPED_TRACE(c.name);
        start_to_menu();
        switch (c.setting) {
        case Setting::COLOUR_BY_KEY:
            key("5"); // the fifth swatch key: colour 4
            break;
        case Setting::PATTERN_BY_TOUCH:
            touch(8 + 19 * 9 + 9, 192); // swatch 25: 1212 / 2121
            break;
        case Setting::BRUSH_BY_TOUCH:
            touch(6 + 28 * 2 + 14, 142); // brush slot 2
            break;
        case Setting::SPRAY_BY_KEY:
            key("a");
            break;
        }
        key("Space");
        ASSERT_EQ(program.menu_shown, 0);
        const std::vector<Drawn> drawn = draw_with_each_tool();

        const PixelSet all = drawn_pixels();
        PixelSet expected_all;
        size_t sprayed = 0, pen_pixels = 0;
        for (const Drawn& d : drawn) {
            SCOPED_TRACE(d.tool);
            const PixelSet reach = under_square_brush(d.pen);
            PixelSet got;
            for (const auto& p : all)
                if (reach.count(p))
                    got.insert(p);
            expected_all.insert(reach.begin(), reach.end());
            switch (c.setting) {
            case Setting::COLOUR_BY_KEY:
                EXPECT_EQ(got, d.pen);
                for (auto [x, y] : got)
                    ASSERT_EQ(pixel(x, y), 4) << x << "," << y;
                break;
            case Setting::PATTERN_BY_TOUCH:
                EXPECT_EQ(got, d.pen);
                for (auto [x, y] : got)
                    ASSERT_EQ(pixel(x, y), 1 + ((x + y) & 1)) << x << "," << y;
                break;
            case Setting::BRUSH_BY_TOUCH:
                EXPECT_EQ(got, reach);
                for (auto [x, y] : got)
                    ASSERT_EQ(pixel(x, y), 15) << x << "," << y;
                break;
            case Setting::SPRAY_BY_KEY:
                EXPECT_TRUE(std::includes(d.pen.begin(), d.pen.end(), got.begin(), got.end()));
                if (d.pen.size() > 1) {
                    EXPECT_LT(got.size(), d.pen.size()) << "some pixels are left out";
                }
                sprayed += got.size();
                pen_pixels += d.pen.size();
                break;
            }
        }
        if (c.setting == Setting::SPRAY_BY_KEY) {
            // About three pixels in ten; some pixels are written twice and get two chances.
            EXPECT_GT(sprayed * 100, pen_pixels * 15);
            EXPECT_LT(sprayed * 100, pen_pixels * 50);
        }
        for (const auto& p : all)
            ASSERT_TRUE(expected_all.count(p)) << "stray pixel " << p.first << "," << p.second;
        end_run();
    }
}

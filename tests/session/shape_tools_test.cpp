// The rubber-band tools as a user works them: Line and K-line, a key during a shape, Rays'
// fan, Box from any corner, Box and Disc stopped during their fill, and the curve through
// its three presses.
#include <algorithm>
#include <cmath>

#include "core/program/program.h"
#include "display/data_segment.h"
#include "display/video.h"
#include "tests/session/paint_session_fixture.h"
#include "tools/rubber_band.h"
#include "tools/tool_menu.h"

namespace {

using PixelSet = std::set<std::pair<int, int>>;

// The one-pixel line as the paint program draws it: 4-connected, a tie steps in y first.
PixelSet thin_line(int x0, int y0, int x1, int y1)
{
    const int d = std::abs(x1 - x0), e = std::abs(y1 - y0);
    const int sx = x1 >= x0 ? 1 : -1, sy = y1 >= y0 ? 1 : -1;
    PixelSet line;
    int x = x0, y = y0, s = d - e - 1;
    for (int n = d + e + 1;;) {
        line.insert({ x, y });
        if (--n == 0)
            return line;
        if (s >= 0) {
            x += sx;
            s -= e + 1;
        } else {
            y += sy;
            s += d + 1;
        }
    }
}

PixelSet rectangle(int x0, int y0, int x1, int y1)
{
    PixelSet r;
    for (int y = std::min(y0, y1); y <= std::max(y0, y1); ++y)
        for (int x = std::min(x0, x1); x <= std::max(x0, x1); ++x)
            r.insert({ x, y });
    return r;
}

PixelSet joined(std::initializer_list<PixelSet> parts)
{
    PixelSet all;
    for (const PixelSet& p : parts)
        all.insert(p.begin(), p.end());
    return all;
}

} // namespace

class ShapeToolsTest : public PaintSessionFixture {
protected:
    // The menu, the tool chosen by its key, then picture mode.
    void start_tool(const char* tool_key)
    {
        start_to_menu();
        start_tool_from_menu(tool_key);
    }
    void start_tool_from_menu(const char* tool_key)
    {
        key(tool_key);
        key("Space");
        ASSERT_EQ(program.menu_shown, 0);
    }
    // Out of the way of the shapes the tests draw.
    void park_low() { land(300, 190); }
    // Rows that hold a pixel of colour 15 in columns x0..x1.
    int rows_drawn(int x0, int x1, int y0, int y1) const
    {
        int rows = 0;
        for (int y = y0; y <= y1; ++y)
            rows += count_pixels(x0, y, x1, y, 15) > 0;
        return rows;
    }
};

TEST_F(ShapeToolsTest, LinePressMovePressDrawsOneLineAndTheNextNeedsANewFirstPress)
{
    start_tool("l");
    touch(40, 50);
    land(120, 80);
    // The preview runs to the pointer; the crosshair is at its end.
    EXPECT_GT(count_pixels(41, 50, 110, 79, 15), 80) << "the preview follows the pointer";
    touch(120, 80);
    park_low();
    const PixelSet first = thin_line(40, 50, 120, 80);
    EXPECT_EQ(white_pixels(), first) << "one line, and no preview after it";

    // Moving now draws nothing; the next line starts at a new press.
    land(200, 40);
    land(200, 120);
    park_low();
    EXPECT_EQ(white_pixels(), first);
    touch(200, 40);
    touch(200, 120);
    park_low();
    EXPECT_EQ(white_pixels(), joined({ first, thin_line(200, 40, 200, 120) }));
    EXPECT_EQ(tools.current_tool, &tool_menu[ROW_LINE]);
}

TEST_F(ShapeToolsTest, KLineChainsEachLineFromTheLastPressUntilAKeyCancelsTheOpenOne)
{
    start_tool("k");
    const int corners[][2] = { { 40, 60 }, { 140, 60 }, { 140, 150 }, { 40, 150 } };
    for (const auto& c : corners)
        touch(c[0], c[1]);
    land(90, 100); // the line from (40, 150) follows here
    EXPECT_GT(count_pixels(41, 106, 85, 149, 15), 60) << "the open line's preview";
    key("Space");
    park_low();
    const PixelSet chain = joined(
        { thin_line(40, 60, 140, 60), thin_line(140, 60, 140, 150), thin_line(140, 150, 40, 150) });
    EXPECT_EQ(white_pixels(), chain) << "three lines; the open one is taken away";
    EXPECT_EQ(program.menu_shown, 0) << "the first key only cancels the line";

    // After the cancel the chain starts anew at the next press.
    touch(200, 30);
    touch(260, 30);
    touch(260, 90);
    key("Space");
    park_low();
    EXPECT_EQ(white_pixels(),
        joined({ chain, thin_line(200, 30, 260, 30), thin_line(260, 30, 260, 90) }));
    key("Space", 1'000);
    EXPECT_EQ(program.menu_shown, 1) << "the second key leaves the tool";
}

TEST_F(ShapeToolsTest, AKeyDuringAShapeRemovesItsPreviewAndASecondKeyLeavesTheTool)
{
    struct Case {
        const char* tool;
        ToolRow row;
    };
    for (const Case c : { Case { "l", ROW_LINE }, Case { "v", ROW_FRAME }, Case { "o", ROW_CIRCLE },
             Case { "~", ROW_CURVE } }) {
        SCOPED_TRACE(c.tool);
        start_tool(c.tool);
        touch(60, 60);
        if (c.row == ROW_CURVE)
            touch(200, 60); // the curve's own band starts at the second press
        land(120, 100);
        EXPECT_GT(count_pixels(0, 0, 319, 199, 15), 60) << "a preview";
        // "d" is Draw's key: here it only cancels the shape and is dropped.
        key("d");
        park_low();
        EXPECT_TRUE(white_pixels().empty()) << "the preview is gone";
        EXPECT_EQ(tools.current_tool, &tool_menu[c.row]);
        EXPECT_EQ(program.menu_shown, 0);
        key("d");
        EXPECT_EQ(tools.current_tool, &tool_menu[ROW_DRAW]) << "the second key is Draw's";
        EXPECT_EQ(program.menu_shown, 0);
        park_low();
        EXPECT_TRUE(white_pixels().empty());
        end_run();
    }
}

TEST_F(ShapeToolsTest, BoxFillsTheSameRectangleFromEachCornerAndFrameOutlinesIt)
{
    start_tool("x");
    struct Corners {
        int x0, y0, x1, y1;
    };
    // The same 31 x 21 box in four places, from each of its corners in turn.
    const Corners boxes[] = { { 20, 20, 50, 40 }, { 150, 40, 120, 20 }, { 50, 100, 20, 120 },
        { 120, 120, 150, 100 } };
    PixelSet expected;
    for (const Corners& b : boxes) {
        touch(b.x0, b.y0);
        touch(b.x1, b.y1);
        const PixelSet r = rectangle(b.x0, b.y0, b.x1, b.y1);
        ASSERT_EQ(r.size(), 31u * 21);
        expected.insert(r.begin(), r.end());
    }
    park_low();
    EXPECT_EQ(white_pixels(), expected);

    // Frame, chosen by its key in picture mode: the outline only.
    key("v");
    touch(200, 20);
    touch(260, 70);
    park_low();
    PixelSet outline = rectangle(200, 20, 260, 70);
    for (const auto& p : rectangle(201, 21, 259, 69))
        outline.erase(p);
    EXPECT_EQ(white_pixels(), joined({ expected, outline }));
}

TEST_F(ShapeToolsTest, BoxAndDiscStopAtOnceOnAKeyOrAPressAndKeepWhatWasDrawn)
{
    struct Case {
        const char* tool;
        bool by_key;
    };
    for (const Case c :
        { Case { "x", true }, Case { "x", false }, Case { "q", true }, Case { "q", false } }) {
        const bool box = c.tool[0] == 'x';
        SCOPED_TRACE(
            testing::Message() << (box ? "Box" : "Disc") << (c.by_key ? " key" : " press"));
        start_tool(c.tool);
        // A box over nearly the whole picture, or a disc of radius 90.
        touch(box ? 10 : 160, box ? 10 : 100);
        land(box ? 300 : 250, box ? 190 : 100);
        runner->press(0);
        runner->run_ms(100); // committed: the fill waits for the button to come up
        EXPECT_EQ(count_pixels(0, 0, 319, 199, 15), 0) << "the preview is gone, nothing filled";
        runner->release(0);
        // 40 microseconds of fill, then the key or the press.
        runner->run_until(runner->time_ticks() + 48);
        // The crosshair comes back at the second press after the fill: the counts stay left
        // of it.
        const int before = box ? rows_drawn(10, 290, 10, 190) : count_pixels(70, 0, 240, 199, 15);
        EXPECT_GT(before, 0) << "the fill has started";
        if (c.by_key) {
            ASSERT_TRUE(runner->key("Space"));
        } else {
            runner->press(0);
        }
        runner->run_ms(300);
        runner->release(0);
        runner->run_ms(300);
        if (box) {
            const int rows = rows_drawn(10, 290, 10, 190);
            EXPECT_LE(rows - before, 1) << "at most the row in hand";
            EXPECT_LT(rows, 100);
            EXPECT_EQ(count_pixels(10, 10, 290, 10 + rows - 1, 15), 281 * rows) << "whole rows";
            EXPECT_EQ(count_pixels(0, 10 + rows, 290, 199, 15), 0);
        } else {
            const int disc = count_pixels(70, 0, 240, 199, 15);
            EXPECT_LE(disc - before, 200) << "at most the circle in hand";
            EXPECT_EQ(count_pixels(140, 80, 180, 120, 15), disc) << "a small disc";
            EXPECT_EQ(pixel(160, 100), 15) << "from the centre out";
            EXPECT_EQ(pixel(240, 100), 0) << "the rim is not reached";
        }
        // The key was consumed by the fill: the tool goes on.
        EXPECT_EQ(program.menu_shown, 0);
        EXPECT_EQ(tools.current_tool->label, std::string(box ? "Box" : "Disc"));
        key("Space", 1'000);
        EXPECT_EQ(program.menu_shown, 1);
        end_run();
    }
}

TEST_F(ShapeToolsTest, RaysFanFromTheCentreWhileTheButtonIsHeld)
{
    start_tool("r");
    touch(60, 100); // the centre
    land(140, 100);
    runner->press(0);
    runner->run_ms(100);
    // Held: a ray to every position reported on the way down.
    runner->glide(140, 160, 600);
    runner->run_ms(100);
    runner->release(0);
    runner->run_ms(200);
    park_low();
    const PixelSet fan = white_pixels();
    EXPECT_TRUE(fan.count({ 100, 100 }) && fan.count({ 140, 100 })) << "the first ray";
    EXPECT_GT(fan.size(), 900u) << "the triangle is mostly painted";
    for (auto [x, y] : fan) {
        // Inside the triangle (60, 100), (140, 100), (140, 160), within a pixel.
        ASSERT_GE(x, 60);
        ASSERT_LE(x, 141);
        ASSERT_GE(y, 100);
        ASSERT_LE((y - 100) * 80, (x - 60) * 60 + 80) << x << "," << y;
    }

    // Let go, the fan has ended: the next press starts a new centre.
    touch(250, 30);
    touch(250, 80);
    park_low();
    EXPECT_EQ(white_pixels(), joined({ fan, thin_line(250, 30, 250, 80) }));
}

TEST_F(ShapeToolsTest, CurvesThreePressesDrawTheCurveOfItsWeights)
{
    start_tool("~");
    touch(40, 150); // P0
    land(280, 150);
    EXPECT_EQ(count_pixels(41, 150, 270, 150, 15), 230) << "a straight line to the pointer";
    touch(280, 150); // P2: the line goes, and the curve follows the pointer
    land(160, 40);
    EXPECT_GT(count_pixels(40, 50, 280, 150, 15), 150) << "the curve's preview";
    touch(160, 40); // the curve passes here
    park_low();

    // P1 = 2 (160, 40) - (P0 + P2) div 2 = (160, -70); step k weighs P0 by k * k / 4, P2 by
    // (32 - k)^2 / 4 and P1 by the rest of 256; 32 straight segments from P2 to P0.
    PixelSet curve;
    int prev_x = 280, prev_y = 150;
    for (int k = 1; k <= 32; ++k) {
        const int w0 = k * k / 4, w2 = (32 - k) * (32 - k) / 4, w1 = 256 - w0 - w2;
        const int x = (40 * w0 + 160 * w1 + 280 * w2) >> 8;
        const int y = (150 * w0 - 70 * w1 + 150 * w2) >> 8;
        const PixelSet segment = thin_line(prev_x, prev_y, x, y);
        curve.insert(segment.begin(), segment.end());
        prev_x = x;
        prev_y = y;
    }
    EXPECT_EQ(white_pixels(), curve);
    EXPECT_TRUE(curve.count({ 160, 40 })) << "through the pointer";
}

TEST_F(ShapeToolsTest, WhileMagnifiedThePreviewShowsInTheViewOnlyAndThePictureGetsTheLine)
{
    start_to_menu();
    land(100, 100);
    key("z");
    start_tool_from_menu("l");
    ASSERT_NE(video.zoom_active, 0);
    const auto picture_blank = [] {
        return std::all_of(
            picture_copy(), picture_copy() + pc::VIDEO_BYTES, [](uint8_t b) { return b == 0; });
    };
    const auto shaded_cells = [this] {
        int n = 0;
        for (int cell = 0; cell < 40 * 25; ++cell)
            n += runner->video_memory()[2 * cell] == 0xB1;
        return n;
    };
    const int crosshair_cells = shaded_cells();
    runner->click(0);
    runner->run_ms(300);
    // Four tablet units move the magnified pointer one pixel: a glide of 40 pixels' worth.
    runner->glide(140, 110, 400);
    runner->run_ms(200);
    ASSERT_GT(std::abs(pointer.x - band.anchor_x), 5) << "the pointer has moved";
    EXPECT_GT(shaded_cells(), crosshair_cells + 5) << "the preview in the view";
    EXPECT_TRUE(picture_blank()) << "nothing in the picture yet";
    runner->click(0);
    runner->run_ms(300);
    PixelSet in_picture;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
            const uint8_t b = picture_copy()[8192 * (y % 4) + 160 * (y / 4) + x / 2];
            if ((x % 2 ? b & 0x0F : b >> 4) == 15)
                in_picture.insert({ x, y });
        }
    EXPECT_EQ(in_picture, thin_line(band.anchor_x, band.anchor_y, band.end_x, band.end_y));
}

// The screen as the window shows it: where the picture and the monitor's border lie in a
// window of any size, which picture pixel the mouse is on, and the pixels of each row.
#include "host/screen_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

namespace {

TEST(MonitorScreenTest, PictureIsTheLargestCentredRectangleOfItsShape)
{
    struct Case {
        int window_w, window_h;
        bool square;
        host::PictureRect expected;
    };
    // clang-format off
    const Case cases[] = {
        {960,  720,  false, {0,   0,   960,  720}},  // the default size: 4:3, pixels 1.2 tall
        {960,  600,  true,  {0,   0,   960,  600}},  // square pixels: 8:5
        {1280, 720,  false, {160, 0,   960,  720}},  // wide window: bars left and right
        {960,  1000, false, {0,   140, 960,  720}},  // tall window: bars above and below
        {1920, 1080, true,  {96,  0,   1728, 1080}},
        {321,  241,  false, {0,   0,   321,  240}},  // odd sizes round down, never spill over
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.window_w) + "x" + std::to_string(c.window_h));
        const host::ScreenLayout l = host::screen_layout(
            c.window_w, c.window_h, { .square_pixels = c.square, .border = false });
        EXPECT_EQ(l.picture.x, c.expected.x);
        EXPECT_EQ(l.picture.y, c.expected.y);
        EXPECT_EQ(l.picture.w, c.expected.w);
        EXPECT_EQ(l.picture.h, c.expected.h);
        EXPECT_EQ(l.screen.x, l.picture.x) << "no border: the screen is the picture";
        EXPECT_EQ(l.screen.w, l.picture.w);
        EXPECT_EQ(l.screen.h, l.picture.h);
    }
    const host::PictureRect size = host::window_default_size(3, { .border = false });
    EXPECT_EQ(size.w, 960);
    EXPECT_EQ(size.h, 720);
}

TEST(MonitorScreenTest, BorderIsTheMonitorsOverscanAroundAnUnchangedPicture)
{
    // A monitor showed every line outside the vertical retrace (lines 224 to 249 of 262):
    // 12 above the picture and 24 below it; its 4:3 tube then shows (236 lines x 1.2 x 4 / 3
    // - 320) / 2 = 28.8 pixels each side. In window pixels at scale 3: 87 each side, 43.2 and
    // 86.4 rows above and below.
    struct Case {
        int window_w, window_h;
        bool square;
        host::PictureRect screen, picture;
    };
    // clang-format off
    const Case cases[] = {
        {1134, 849,  false, {0,   0,  1134, 849},  {87,  43, 960, 720}},  // the default size
        {1134, 848,  false, {2,   0,  1130, 848},  {88,  43, 958, 719}},  // a row short: smaller
        {1920, 1080, false, {239, 0,  1441, 1079}, {349, 54, 1221, 916}}, // full HD: bars
        {1134, 708,  true,  {0,   0,  1134, 708},  {87,  36, 960, 600}},  // square pixels
        {378,  282,  false, {0,   0,  378,  282},  {29,  14, 320, 240}},  // scale 1
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.window_w) + "x" + std::to_string(c.window_h));
        const host::ScreenLayout l
            = host::screen_layout(c.window_w, c.window_h, { .square_pixels = c.square });
        for (const auto& [got, want] :
            { std::pair { l.screen, c.screen }, { l.picture, c.picture } }) {
            EXPECT_EQ(got.x, want.x);
            EXPECT_EQ(got.y, want.y);
            EXPECT_EQ(got.w, want.w);
            EXPECT_EQ(got.h, want.h);
        }
    }
    const host::PictureRect size = host::window_default_size(3, {});
    EXPECT_EQ(size.w, 1134);
    EXPECT_EQ(size.h, 849);
    const host::PictureRect square = host::window_default_size(3, { .square_pixels = true });
    EXPECT_EQ(square.w, 1134);
    EXPECT_EQ(square.h, 708);
}

TEST(MonitorScreenTest, TheWindowOpensAtTheLargestScaleThatFitsTheScreen)
{
    // A scale's window, border included, is about 377.6 pixels wide and 283.2 rows tall for
    // each step of the scale (236 with square pixels); the frame is what a window manager
    // adds around it.
    struct Case {
        int area_w, area_h; // the usable part of the screen
        int frame_w, frame_h;
        bool square;
        int scale;
    };
    // clang-format off
    const Case cases[] = {
        {1366, 768,  0, 0,  false, 2},   // a laptop's screen: 566 rows at 2, 849 at 3
        {1366, 728,  8, 36, false, 2},   // the same with a panel and a title bar
        {1366, 768,  0, 0,  true,  3},   // square pixels: 708 rows at 3
        {1280, 1024, 0, 0,  false, 3},   // 849 rows; 4 would be 1,512 pixels wide
        {1920, 1040, 8, 36, false, 3},   // full HD under a panel: 885 with the frame
        {2560, 1400, 8, 36, false, 4},   // 1,169 with the frame; 5 would be 1,452
        {3840, 2160, 0, 0,  false, 7},   // 4K: 1,982 rows; 8 would be 2,266
        {3840, 2120, 8, 36, false, 7},
        {640,  480,  0, 0,  false, 1},
        {300,  200,  0, 0,  false, 1},   // not even scale 1 fits: 1 all the same
        {8000, 6000, 0, 0,  false, 10},  // never more than 10
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.area_w) + "x" + std::to_string(c.area_h));
        EXPECT_EQ(host::window_fitting_scale(
                      c.area_w, c.area_h, c.frame_w, c.frame_h, { .square_pixels = c.square }),
            c.scale);
    }
}

TEST(MonitorScreenTest, MouseIsOnThePixelUnderItAndAtTheNearestEdgeOutside)
{
    const host::PictureRect rect
        = host::screen_layout(1280, 720, { .border = false }).picture; // x 160 to 1119
    struct Case {
        int window_x, window_y;
        int pixel_x, pixel_y;
    };
    // clang-format off
    const Case cases[] = {
        {160,  0,   0,   0},    // the top-left window pixel of the picture
        {162,  3,   0,   0},    // still inside picture pixel (0, 0): 3 x 3.6 window pixels
        {163,  4,   1,   1},
        {1119, 719, 319, 199},  // bottom right
        {20,   360, 0,   100},  // left of the picture: its left edge
        {1270, -50, 319, 0},    // beyond the right and above the window
        {640,  900, 160, 199},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.window_x) + "," + std::to_string(c.window_y));
        double x = -1, y = -1;
        host::picture_position(rect, c.window_x, c.window_y, x, y);
        EXPECT_EQ(int(x), c.pixel_x);
        EXPECT_EQ(int(y), c.pixel_y);
    }
}

// Every row of the screen shows one beam line: the 12 that end a frame above the picture,
// the picture's 200 in order, then the 24 after it, each at least once and never a retrace
// line; a picture row shows its line's pixels, each column `scale` times, between two runs
// of the line's border colour.
TEST(MonitorScreenTest, RowsShowTheirLinesBorderAroundItsPixels)
{
    auto frame = std::make_unique<pc::Frame>();
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
            frame->rgb[y][x][0] = uint8_t(x);
            frame->rgb[y][x][1] = uint8_t(y);
            frame->rgb[y][x][2] = uint8_t(x >> 8);
        }
    for (int line = 0; line < 262; ++line) {
        frame->border[line][0] = uint8_t(line);
        frame->border[line][1] = uint8_t(line >> 8);
        frame->border[line][2] = 0xEE; // never a picture pixel's
    }
    struct Case {
        int scale;
        bool border;
        int side, top, bottom; // expected border in window pixels
    };
    for (const Case c : { Case { 1, true, 29, 14, 28 }, Case { 3, true, 87, 43, 86 },
             Case { 2, false, 0, 0, 0 } }) {
        SCOPED_TRACE(testing::Message() << "scale " << c.scale << (c.border ? "" : ", no border"));
        const host::ScreenOptions options { .border = c.border };
        const host::PictureRect size = host::window_default_size(c.scale, options);
        const host::ScreenLayout layout = host::screen_layout(size.w, size.h, options);
        host::RgbImage image;
        host::render_screen(*frame, layout, image);
        ASSERT_EQ(image.width, 2 * c.side + 320 * c.scale);
        ASSERT_EQ(image.height, c.top + 240 * c.scale + c.bottom);
        const auto at = [&](int x, int y) {
            const uint8_t* p = &image.rgb[(size_t(y) * size_t(image.width) + size_t(x)) * 3];
            return std::array<uint8_t, 3> { p[0], p[1], p[2] };
        };
        const auto border_line
            = [](std::array<uint8_t, 3> p) { return p[2] == 0xEE ? p[0] | p[1] << 8 : -1; };
        std::vector<int> lines; // the line each row shows, top to bottom
        for (int y = 0; y < image.height; ++y) {
            const bool picture_row = y >= c.top && y < image.height - c.bottom;
            const int line = picture_row ? at(c.side, y)[1] : border_line(at(0, y));
            ASSERT_GE(line, 0) << "row " << y;
            lines.push_back(line);
            for (int x = 0; x < image.width; ++x) {
                const bool on_picture = picture_row && x >= c.side && x < image.width - c.side;
                if (!on_picture) {
                    ASSERT_EQ(border_line(at(x, y)), line) << x << "," << y;
                    continue;
                }
                const int column = (x - c.side) / c.scale;
                ASSERT_EQ(at(x, y)[0], uint8_t(column)) << x << "," << y;
                ASSERT_EQ(at(x, y)[2], uint8_t(column >> 8)) << x << "," << y;
                ASSERT_EQ(at(x, y)[1], line) << x << "," << y;
            }
        }
        std::vector<int> expected; // each line once, in the order the screen shows them
        if (c.border)
            for (int line = 250; line < 262; ++line)
                expected.push_back(line);
        for (int line = 0; line < (c.border ? 224 : 200); ++line)
            expected.push_back(line);
        std::vector<int> distinct = lines;
        distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
        EXPECT_EQ(distinct, expected);
        for (int line = 0; line < 200; ++line) {
            const auto n = std::count(lines.begin(), lines.end(), line);
            ASSERT_TRUE(n == c.scale || n == c.scale + 1)
                << "line " << line << " on " << n << " rows: 200 lines on 240 rows per scale";
        }
    }
}

} // namespace

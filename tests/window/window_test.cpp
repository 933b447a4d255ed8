// The window's pieces a user meets: where the picture sits in a window of any size, which
// picture pixel the mouse is on, what typed characters reach the PC, and F12's file names.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "host/window.h"

namespace {

TEST(WindowLayoutTest, PictureIsTheLargestCentredRectangleOfItsShape)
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
        const host::PictureRect r = host::picture_rect(c.window_w, c.window_h, c.square);
        EXPECT_EQ(r.x, c.expected.x);
        EXPECT_EQ(r.y, c.expected.y);
        EXPECT_EQ(r.w, c.expected.w);
        EXPECT_EQ(r.h, c.expected.h);
    }
    const host::PictureRect size = host::window_default_size(3, false);
    EXPECT_EQ(size.w, 960);
    EXPECT_EQ(size.h, 720);
}

TEST(WindowLayoutTest, MouseIsOnThePixelUnderItAndAtTheNearestEdgeOutside)
{
    const host::PictureRect rect = host::picture_rect(1280, 720, false); // x 160 to 1119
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

TEST(WindowKeyboardTest, TypedCharactersArriveAsThePcTypesThem)
{
    struct Case {
        uint32_t code_point;
        uint8_t scan, character;
    };
    // clang-format off
    const Case cases[] = {
        {'a',    0x1E, 'a'},
        {'A',    0x1E, 'A'},
        {' ',    0x39, ' '},
        {'?',    0x35, '?'},
        {0x00E9, 0,    0x82},  // é, typed on a French keyboard
        {0x00FC, 0,    0x81},  // ü
        {0x00DF, 0,    0xE1},  // ß
        {0x00C7, 0,    0x80},  // Ç, the first of the upper half
        {0x00A0, 0,    0xFF},  // no-break space, the last
        {0x00BD, 0,    0xAB},  // ½
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code_point);
        const std::optional<host::PcKey> k = host::key_from_unicode(c.code_point);
        ASSERT_TRUE(k.has_value());
        EXPECT_EQ(k->scan, c.scan);
        EXPECT_EQ(k->character, c.character);
    }
    for (uint32_t none : { 0x20ACu, 0x4E2Du, 0x1F600u, 0x7Fu, 0x0Au }) {
        SCOPED_TRACE(none);
        EXPECT_FALSE(host::key_from_unicode(none).has_value()) << "no PC character";
    }
}

TEST(WindowScreenshotTest, PicturesAreNumberedWithoutOverwritingAnything)
{
    const std::filesystem::path dir
        = std::filesystem::temp_directory_path() / "pictavel_window_screenshot_test";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    EXPECT_EQ(host::next_screenshot_path(dir.string()), (dir / "SHOT0001.PNG").string());
    // The disk is case-blind, so a lower-case name is as taken as an upper-case one.
    for (const char* taken : { "SHOT0001.PNG", "SHOT0002.PNG", "shot0003.png", "Shot0005.Png" })
        std::ofstream(dir / taken) << "x";
    EXPECT_EQ(host::next_screenshot_path(dir.string()), (dir / "SHOT0004.PNG").string());
    std::ofstream(dir / "SHOT0004.PNG") << "x";
    EXPECT_EQ(host::next_screenshot_path(dir.string()), (dir / "SHOT0006.PNG").string());
    std::filesystem::remove_all(dir);
}

} // namespace

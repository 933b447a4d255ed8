// The window's pieces a user meets: what typed characters reach the PC, and F12's file
// names. Where the picture sits in the window is tests/host/screen_layout_test.cpp.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "host/window.h"

namespace {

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

// The window's pieces a user meets: what typed characters reach the PC, and F12's file
// names. Where the picture sits in the window is tests/host/screen_layout_test.cpp.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "host/png_file.h"
#include "host/png_read.h"
#include "host/window.h"

namespace {

std::string read_bytes(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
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

// F12's pictures: the first free number, case aside as on the disk, and past SHOT9999.PNG
// five digits and more, each picture a new file.
TEST(WindowScreenshotTest, PicturesAreNumberedWithoutOverwritingAnything)
{
    const std::filesystem::path dir = std::filesystem::temp_directory_path()
        / ("pictavel_window_screenshot_test_" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    auto frame = std::make_unique<pc::Frame>();
    std::string error;
    auto shot = [&](uint8_t red) {
        frame->rgb[0][0][0] = red;
        std::vector<uint8_t> png;
        EXPECT_TRUE(host::encode_frame_png(*frame, png, &error)) << error;
        return host::write_screenshot(dir.string(), png, error);
    };
    auto red_of = [&](const std::string& name) {
        pc::Frame back;
        EXPECT_TRUE(host::read_frame_png((dir / name).string(), back)) << name;
        return back.rgb[0][0][0];
    };
    EXPECT_EQ(shot(1), (dir / "SHOT0001.PNG").string()) << error;
    for (const char* taken : { "SHOT0002.PNG", "shot0003.png", "Shot0005.Png" })
        std::ofstream(dir / taken) << "x";
    EXPECT_EQ(shot(4), (dir / "SHOT0004.PNG").string());
    EXPECT_EQ(shot(6), (dir / "SHOT0006.PNG").string());
    EXPECT_EQ(red_of("SHOT0001.PNG"), 1);
    EXPECT_EQ(read_bytes(dir / "shot0003.png"), "x") << "nothing taken is written over";

    for (int n = 7; n <= 9'999; ++n) {
        char name[16];
        std::snprintf(name, sizeof name, "SHOT%04d.PNG", n);
        std::ofstream(dir / name) << "x";
    }
    EXPECT_EQ(shot(100), (dir / "SHOT10000.PNG").string());
    EXPECT_EQ(shot(101), (dir / "SHOT10001.PNG").string());
    EXPECT_EQ(shot(102), (dir / "SHOT10002.PNG").string());
    EXPECT_EQ(red_of("SHOT10000.PNG"), 100);
    EXPECT_EQ(red_of("SHOT10001.PNG"), 101);
    EXPECT_EQ(read_bytes(dir / "SHOT9999.PNG"), "x");
    std::filesystem::remove_all(dir);
}

} // namespace

// Frames written as PNG and sound written as WAV come back as they went in, and the WAV
// header is what players expect of 16-bit mono 48 kHz.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include <unistd.h>

#include "host/png_file.h"
#include "host/png_read.h"
#include "host/wav_file.h"

namespace {

// Builds a path in the system's temporary folder for the files these tests write, read back and
// then remove. The process id in the name keeps test programs running side by side out of each
// other's files; within one program the name given must differ from test to test.
std::string temp_path(const char* name)
{
    return (std::filesystem::temp_directory_path()
        / (std::string("pictavel_media_") + std::to_string(::getpid()) + "_" + name))
        .string();
}

TEST(MediaFileTest, FrameSurvivesPngRoundTrip)
{
    auto frame = std::make_unique<pc::Frame>();
    // The factors 7 and 13 make neighbours along a row and down a column differ, and 85 sets the
    // channels apart, so shifted rows or swapped colours would not compare equal.
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x)
            for (int c = 0; c < 3; ++c)
                frame->rgb[y][x][c] = uint8_t((x * 7 + y * 13 + c * 85) & 0xFF);
    std::string path = temp_path("frame.png");
    std::string error;
    ASSERT_TRUE(host::write_frame_png(path, *frame, &error)) << error;
    auto back = std::make_unique<pc::Frame>();
    ASSERT_TRUE(host::read_frame_png(path, *back, &error)) << error;
    EXPECT_EQ(host::frame_pixels_differing(*frame, *back), 0u);
    // Three bytes change but only two pixels: the count is of pixels, and a difference in one
    // lowest bit is enough.
    back->rgb[0][0][2] ^= 1;
    back->rgb[199][319][0] ^= 0x80;
    back->rgb[199][319][1] ^= 0x80;
    EXPECT_EQ(host::frame_pixels_differing(*frame, *back), 2u);
    host::RgbImage image;
    ASSERT_TRUE(host::read_png(path, image));
    EXPECT_EQ(image.width, 320);
    EXPECT_EQ(image.height, 200);
    // Green of pixel (9, 5): 63 + 65 + 85 = 213.
    EXPECT_EQ(image.rgb[(5 * 320 + 9) * 3 + 1], uint8_t((9 * 7 + 5 * 13 + 85) & 0xFF));
    std::filesystem::remove(path);
}

TEST(MediaFileTest, UnwritableAndUnreadablePicturesReportTheirPath)
{
    auto frame = std::make_unique<pc::Frame>();
    std::string error;
    EXPECT_FALSE(host::write_frame_png("/nonexistent-folder/x.png", *frame, &error));
    EXPECT_NE(error.find("/nonexistent-folder/x.png"), std::string::npos);
    std::string path = temp_path("not.png");
    std::ofstream(path) << "not a picture";
    // The file opens, so it is its content that fails; the path must be named then too.
    EXPECT_FALSE(host::read_frame_png(path, *frame, &error));
    EXPECT_NE(error.find(path), std::string::npos);
    std::filesystem::remove(path);
}

TEST(MediaFileTest, WavHeaderAndSamplesAreExact)
{
    // Six samples make 12 data bytes, and the RIFF size is 36 + 12 = 48. 0x1234 shows the byte
    // order: 0x34 comes first.
    std::vector<int16_t> samples = { 0, 1, -1, 32767, -32768, 0x1234 };
    std::string path = temp_path("s.wav");
    ASSERT_TRUE(host::write_wav(path, samples));
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    // clang-format off
    const std::vector<uint8_t> expected = {
        'R','I','F','F', 48,0,0,0, 'W','A','V','E', 'f','m','t',' ', 16,0,0,0,
        1,0, 1,0, 0x80,0xBB,0,0, 0x00,0x77,0x01,0, 2,0, 16,0,
        'd','a','t','a', 12,0,0,0,
        0,0, 1,0, 0xFF,0xFF, 0xFF,0x7F, 0x00,0x80, 0x34,0x12,
    };
    // clang-format on
    EXPECT_EQ(bytes, expected);
    std::vector<int16_t> back;
    // Zero, so that 48'000 can only come from the file's header.
    uint32_t rate = 0;
    ASSERT_TRUE(host::read_wav(path, back, rate));
    EXPECT_EQ(back, samples);
    EXPECT_EQ(rate, 48'000u);
    std::filesystem::remove(path);
}

} // namespace

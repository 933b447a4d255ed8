// The suite's one PNG encoder: every sample reads back through libpng as the pixels it was
// given, palette pictures are packed as few bits a pixel as their palette needs, the deflate
// stream inflates through zlib to the bytes given and is about as small as zlib's own, and
// the suite's frames come out about as small as libpng makes them.
#include <gtest/gtest.h>

#include <png.h>
#include <zlib.h>

#include <cstring>
#include <filesystem>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "host/deflate.h"
#include "host/png_file.h"
#include "host/png_read.h"
#include "tests/apps/png_maker.h"
#include "tests/host/png_samples.h"

namespace {

namespace fs = std::filesystem;

// Sets the suite's own encoder and deflate against libpng and zlib, which serve both as readers
// and as the measure of size. The helpers here produce the reference: a frame encoded by libpng's
// simplified writer, a stream inflated by zlib, and data compressed by zlib at level 6. The tests
// then decode what the suite encodes and compare pixels or bytes exactly, while sizes are held to
// the reference plus a small allowance. Refused input is recognised by an empty result.
std::vector<uint8_t> libpng_rgb_encoding(const pc::Frame& frame)
{
    png_image image;
    std::memset(&image, 0, sizeof image);
    // The simplified API requires the version to be set and the rest of the structure cleared
    // first.
    image.version = PNG_IMAGE_VERSION;
    image.width = pc::SCREEN_WIDTH;
    image.height = pc::SCREEN_HEIGHT;
    image.format = PNG_FORMAT_RGB;
    png_alloc_size_t bytes = 0;
    // With no buffer the call only reports the size needed; the second call does the writing. A
    // row stride of 0 means rows packed without gaps.
    EXPECT_TRUE(
        png_image_write_to_memory(&image, nullptr, &bytes, 0, &frame.rgb[0][0][0], 0, nullptr));
    std::vector<uint8_t> out(bytes);
    EXPECT_TRUE(
        png_image_write_to_memory(&image, out.data(), &bytes, 0, &frame.rgb[0][0][0], 0, nullptr));
    out.resize(bytes);
    return out;
}

std::vector<uint8_t> inflated(const std::vector<uint8_t>& z, size_t size)
{
    // One byte more than expected: a stream that is one byte too long then shows in the size, and
    // a longer one makes uncompress fail. It also gives empty input a real buffer.
    std::vector<uint8_t> out(size + 1);
    uLongf got = uLongf(out.size());
    if (uncompress(out.data(), &got, z.data(), uLong(z.size())) != Z_OK)
        return { 0xEE }; // not what any input here is
    out.resize(got);
    return out;
}

std::vector<uint8_t> zlib_default(const std::vector<uint8_t>& data)
{
    // compressBound is the worst case for this length, so compress2 cannot run out of room; the
    // size it sets is the true one.
    std::vector<uint8_t> out(compressBound(uLong(data.size())));
    uLongf size = uLongf(out.size());
    EXPECT_EQ(compress2(out.data(), &size, data.data(), uLong(data.size()), 6), Z_OK);
    out.resize(size);
    return out;
}

TEST(PngFileTest, EverySampleReadsBackThroughLibpngAsThePixelsGiven)
{
    for (const png_samples::Sample& s : png_samples::all()) {
        SCOPED_TRACE(s.name);
        ASSERT_FALSE(s.png.empty());
        const png_maker::Decoded back = png_maker::decode(s.png);
        // Stops here on a refusal, as there would be no pixels to compare.
        ASSERT_FALSE(back.rgba.empty()) << "libpng refused it";
        EXPECT_EQ(back.width, int(s.width));
        EXPECT_EQ(back.height, int(s.height));
        EXPECT_TRUE(back.rgba == s.rgba);
    }
}

TEST(PngFileTest, APalettePictureIsPackedAsFewBitsAPixelAsItsPaletteNeeds)
{
    // Each depth is tried at both ends of its range: 2 colours fit 1 bit and 3 need 2, 16 fit 4
    // bits and 17 need 8. One colour still takes a bit.
    const struct {
        size_t colours;
        uint8_t bits;
    } cases[]
        = { { 1, 1 }, { 2, 1 }, { 3, 2 }, { 4, 2 }, { 5, 4 }, { 16, 4 }, { 17, 8 }, { 256, 8 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.colours);
        // The entries are all alike, so the depth has to follow the number of entries, not of
        // distinct colours.
        const std::vector<host::PngColour> palette(c.colours, host::PngColour { 1, 2, 3 });
        // Seven pixels a row end inside a byte at 1, 2 and 4 bits (7, 14 and 28 bits), so rows
        // need padding. With 256 colours the 21 indices reach only 20, yet 8 bits are expected.
        std::vector<uint8_t> indices(7 * 3);
        for (size_t i = 0; i < indices.size(); ++i)
            indices[i] = uint8_t(i % c.colours);
        const std::vector<uint8_t> png = host::encode_indexed_png(7, 3, palette, indices);
        const png_maker::Decoded back = png_maker::decode(png);
        EXPECT_EQ(back.bit_depth, c.bits);
        EXPECT_TRUE(back.indexed);
        ASSERT_EQ(back.rgba.size(), indices.size() * 4) << "libpng refused it";
        EXPECT_EQ(back.rgb(6, 2), 0x010203u);
    }
}

TEST(PngFileTest, WhatNoPngHoldsIsRefused)
{
    const std::vector<host::PngColour> sixteen(16), too_many(257);
    const std::vector<uint8_t> indices(100, 0);
    EXPECT_TRUE(host::encode_indexed_png(0, 10, sixteen, indices).empty());
    EXPECT_TRUE(host::encode_indexed_png(10, 10, {}, indices).empty());
    // A PNG palette holds at most 256 entries; this is one over.
    EXPECT_TRUE(host::encode_indexed_png(10, 10, too_many, indices).empty());
    EXPECT_TRUE(host::encode_indexed_png(10, 11, sixteen, indices).empty()) << "too few indices";
    // The same arguments with nothing wrong are accepted, so each refusal above comes from the one
    // thing changed.
    EXPECT_FALSE(host::encode_indexed_png(10, 10, sixteen, indices).empty());
    // One byte short of 10 * 10 * 3 = 300; the next is one short of 400.
    EXPECT_TRUE(host::encode_rgb_png(10, 10, std::vector<uint8_t>(299)).empty());
    EXPECT_TRUE(host::encode_rgba_png(10, 10, std::vector<uint8_t>(399)).empty());
    host::RgbImage image { .width = 4, .height = 4, .rgb = std::vector<uint8_t>(47) };
    // Not empty beforehand, so that the check below shows a failed encoding clears it.
    std::vector<uint8_t> out = { 1 };
    std::string error;
    EXPECT_FALSE(host::encode_png(image, out, &error));
    EXPECT_TRUE(out.empty());
    EXPECT_NE(error.find("cannot encode"), std::string::npos) << error;
    image.width = -4;
    EXPECT_FALSE(host::encode_png(image, out, &error));
}

TEST(PngFileTest, DeflateInflatesThroughZlibAndIsAboutAsSmallAsZlibsDefault)
{
    // A fixed seed gives the same bytes on every run, so a failure can be repeated.
    std::mt19937 random(24);
    std::vector<std::pair<std::string, std::vector<uint8_t>>> inputs;
    inputs.push_back({ "empty", {} });
    inputs.push_back({ "one byte", { 42 } });
    inputs.push_back({ "a megabyte of zeros", std::vector<uint8_t>(1 << 20, 0) });
    std::vector<uint8_t> noise(200'000);
    for (uint8_t& b : noise)
        b = uint8_t(random());
    inputs.push_back({ "noise, stored blocks", noise });
    std::vector<uint8_t> few(300'000);
    for (uint8_t& b : few)
        b = uint8_t(random() % 5);
    inputs.push_back({ "five values, many blocks", few });
    // Deflate reaches back at most 32'768 bytes: the first period lies within that, the second
    // exactly on it, the third beyond.
    for (size_t period : { 30'000, 32'768, 40'000 }) {
        // A stretch of noise again after `period` bytes: a match at the window's edge, or none.
        std::vector<uint8_t> repeated(200'000);
        // Every byte past the first period copies the one a period earlier, so the noise repeats
        // to the end of the data.
        for (size_t i = 0; i < repeated.size(); ++i)
            repeated[i] = i < period ? uint8_t(random()) : repeated[i - period];
        inputs.push_back({ "noise again after " + std::to_string(period), repeated });
    }
    std::vector<uint8_t> text;
    // The numbers repeat every 977 lines, about 28 KB, which is still within deflate's reach.
    for (int i = 0; text.size() < 100'000; ++i) {
        const std::string line = "line " + std::to_string(i * i % 977) + " of the picture show\n";
        text.insert(text.end(), line.begin(), line.end());
    }
    inputs.push_back({ "text", text });
    for (const auto& [name, data] : inputs) {
        SCOPED_TRACE(name);
        const std::vector<uint8_t> z = host::zlib_compress(data);
        EXPECT_TRUE(inflated(z, data.size()) == data);
        const size_t theirs = zlib_default(data).size();
        // The 2 % is integer division and comes to 0 below 50 bytes; the 16 bytes give the tiny
        // inputs their margin.
        EXPECT_LE(z.size(), theirs + theirs / 50 + 16) << "zlib's default makes " << theirs;
    }
}

TEST(PngFileTest, ChecksumsAreZlibsAndContinue)
{
    std::vector<uint8_t> data(100'000);
    std::mt19937 random(7);
    for (uint8_t& b : data)
        b = uint8_t(random());
    const std::span<const uint8_t> all(data), first = all.first(33'333), rest = all.subspan(33'333);
    EXPECT_EQ(host::adler32(all), ::adler32(1, data.data(), uInt(data.size())));
    // The checksum of the first part is the starting value for the rest, which must give the same
    // as one pass over the whole.
    EXPECT_EQ(host::adler32(rest, host::adler32(first)), host::adler32(all));
    EXPECT_EQ(host::crc32(all), ::crc32(0, data.data(), uInt(data.size())));
    EXPECT_EQ(host::crc32(rest, host::crc32(first)), host::crc32(all));
    // With no data the starting value comes back: 1 for Adler-32, 0 for CRC-32.
    EXPECT_EQ(host::adler32({}), 1u);
    EXPECT_EQ(host::crc32({}), 0u);
}

// The golden screens of the suite, as the screenshots and shots write them: each as small as
// libpng's simplified writer makes it, give or take 2 %.
TEST(PngFileTest, TheSuitesFramesAreAboutAsSmallAsLibpngMakesThem)
{
    int frames = 0;
    for (const fs::directory_entry& e :
        fs::directory_iterator(fs::path(PICTAVEL_SOURCE_DIR) / "tests/data")) {
        if (e.path().extension() != ".png")
            continue;
        SCOPED_TRACE(e.path().filename().string());
        auto frame = std::make_unique<pc::Frame>();
        std::string error;
        // Read to pixels first, so both encoders are measured on the same frame and the stored
        // file's own size plays no part.
        ASSERT_TRUE(host::read_frame_png(e.path().string(), *frame, &error)) << error;
        std::vector<uint8_t> ours;
        ASSERT_TRUE(host::encode_frame_png(*frame, ours, &error)) << error;
        const size_t theirs = libpng_rgb_encoding(*frame).size();
        EXPECT_LE(ours.size(), theirs + theirs / 50) << "libpng makes " << theirs;
        ++frames;
    }
    // Without this the test would pass on a folder with no pictures in it.
    EXPECT_GE(frames, 5);
}

} // namespace

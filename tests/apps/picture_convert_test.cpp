// Pictures to PNG and back: .PIC files made by the tests' own writer come back with the
// same pixels and palette; PNG files of every colour type, bit depth and interlacing come in
// as the hardware colours they show; a PNG of another shape takes its place on the 4:3
// screen; error diffusion keeps a grey's brightness; photographs come out as a plain
// reckoning of their scaling and error diffusion makes them; damaged files are refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <set>

#include "apps/picture_convert.h"
#include "tests/apps/png_maker.h"
#include "tests/picfile/independent_pic_coder.h"

namespace {

using Bytes = std::vector<uint8_t>;

// clang-format off
constexpr uint32_t RGBI[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};
// clang-format on

uint32_t shown(const PcPicture& p, int x, int y)
{
    // The index goes through the picture's palette before RGBI, so two indices that stand for one
    // hardware colour compare equal here. The mask keeps the palette byte within the table's 16
    // entries.
    return RGBI[p.palette[size_t(picture_index(p, x, y))] & 15];
}

// A test picture: the byte of byte column c, row r.
struct PictureCase {
    const char* what;
    // Method 0 is the one the test treats apart: it lays out a page of raw bytes for the writer.
    // With any other number that page stays empty.
    int method;
    // Mode 9 is taken as two 4-bit pixels a byte in 160 columns, any other mode as four 2-bit
    // pixels a byte in 80 columns. Both make 320 pixels a row.
    int video_mode;
    std::array<uint8_t, 16> palette;
    uint8_t (*byte)(int c, int r);
};

uint8_t one_colour(int, int) { return 0x99; }
// Each byte holds two 4-bit pixels. The ellipse of 0xEE reaches 17 columns and 8 rows from its
// centre: 17 * 17 = 289 and 4 * 8 * 8 = 256 are under 300, one step further is not. Around it
// stand blocks of 10 columns by 25 rows, where 0x11 * k puts colour k in both pixels. From row 120
// on the bytes alternate between 0x2A and 0x2B.
uint8_t drawing(int c, int r)
{
    if ((c - 120) * (c - 120) + 4 * (r - 40) * (r - 40) < 300)
        return 0xEE;
    return r < 120 ? uint8_t(0x11 * ((c / 10 + r / 25) % 16)) : uint8_t(0x2A + (c & 1));
}
// The largest sum, 159 * 7,919 + 199 * 104,729, is about 22 million and fits an int. Neighbouring
// bytes differ both across and down, so there are no runs for a packing method to shorten.
uint8_t noise(int c, int r) { return uint8_t((c * 7'919 + r * 104'729) >> 3); }
uint8_t four_colours(int c, int r) { return uint8_t(c * 3 + r * 5); } // 2-bit pixels

// An EXPECT, because the ASSERT macros of gtest return without a value and do not compile in a
// function that returns one. After a refusal the failure is recorded and the caller goes on with
// what p then holds.
PcPicture read_or_fail(const Bytes& file)
{
    PcPicture p;
    std::string error;
    EXPECT_TRUE(read_picture_file(file, p, error)) << error;
    return p;
}

} // namespace

// Each picture goes from the independent writer through the .PIC reader to PNG, back from PNG, and
// once more through a .PIC file. Every stage is held against the case's own byte function, not
// against the stage before, so a mistake made the same way in both directions still shows.
TEST(PictureConvertTest, PicturesGoToPngAndComeBackWithTheirPixelsAndPalette)
{
    // clang-format off
    const PictureCase cases[] = {
        {"one colour", 1, 9, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, one_colour},
        {"a drawing, a palette with a colour twice", 2, 9,
            {15, 14, 1, 1, 4, 12, 6, 0, 8, 9, 10, 2, 5, 13, 7, 3}, drawing},
        {"noise, kept raw", 0, 9, {0, 8, 7, 15, 1, 9, 2, 10, 3, 11, 4, 12, 5, 13, 6, 14}, noise},
        {"a widened picture of four colours", 4, 4, {0, 11, 13, 15, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, four_colours},
    };
    // clang-format on
    for (const PictureCase& c : cases) {
        SCOPED_TRACE(c.what);
        const bool widened = c.video_mode != 9;
        const int columns = widened ? 80 : 160;
        Bytes raw;
        if (c.method == 0) {
            // The page is 32,768 bytes long, but the picture gives 160 * 200 = 32,000 of them;
            // those left over stay 0.
            raw.assign(32'768, 0);
            for (int r = 0; r < 200; ++r)
                for (int col = 0; col < 160; ++col)
                    raw[size_t(independent::page_offset(col, r))] = c.byte(col, r);
        }
        const Bytes file = independent::write_file(
            c.method, c.video_mode, columns, 200, c.byte, c.palette, { 0, 0, 0, 0 }, false, raw);
        const PcPicture read = read_or_fail(file);
        // The colour each pixel must show, from the test's own bytes.
        const auto index_at = [&](int x, int y) {
            if (!widened) {
                // The left pixel of a pair is the high half of the byte: x = 5 reads the low half
                // of byte 2, x = 4 its high half.
                const uint8_t b = c.byte(x / 2, y);
                return x % 2 ? b & 15 : b >> 4;
            }
            const uint8_t b = c.byte(x / 4, y);
            // The leftmost pixel sits in the top two bits: x = 6 is in byte 1 with x % 4 = 2, so
            // the shift is 2 and bits 3 and 2 are its index.
            return (b >> (6 - 2 * (x % 4))) & 3;
        };

        const Bytes png = picture_png_bytes(read);
        const png_maker::Decoded seen = png_maker::decode(png);
        ASSERT_EQ(seen.width, 320);
        ASSERT_EQ(seen.height, 200);
        // The PNG must carry a palette of its own at 4 bits. Stored as plain RGB it would still
        // show the right colours, but the indices could not be had back from it.
        EXPECT_TRUE(seen.indexed);
        EXPECT_EQ(seen.bit_depth, 4);
        int wrong = 0;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 320; ++x)
                wrong += seen.rgb(x, y) != RGBI[c.palette[size_t(index_at(x, y))]];
        EXPECT_EQ(wrong, 0) << "pixels of the PNG in another colour than the picture's";

        PcPicture back;
        std::string error;
        ASSERT_TRUE(picture_from_png(png, {}, back, error)) << error;
        // The drawing's palette holds colour 1 at both entries 2 and 3. Comparing shown colours
        // could not tell those apart, so the palette and each pixel's index are checked
        // separately.
        EXPECT_EQ(back.palette, Palette(c.palette));
        wrong = 0;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 320; ++x)
                wrong += picture_index(back, x, y) != index_at(x, y);
        EXPECT_EQ(wrong, 0) << "pixels whose index changed on the way";
        const PcPicture again = read_or_fail(pic_file_bytes(back));
        EXPECT_EQ(again.palette, back.palette);
        // ASSERT stops at the first bad pixel and prints its place; 64,000 EXPECT failures would
        // bury it.
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 320; ++x)
                ASSERT_EQ(picture_index(again, x, y), index_at(x, y)) << x << "," << y;
    }
}

TEST(PictureConvertTest, AScreenDumpComesOutInTheStandardColoursAndBigPngsStaySharp)
{
    // A dump is 7 leading bytes, the 32,768 bytes of the screen page and one closing byte: 32,776
    // together. The picture's bytes therefore start at offset 7.
    Bytes dump(32'776, 0);
    for (size_t i = 0; i < 7; ++i)
        dump[i] = std::array<uint8_t, 7> { 0xFD, 0x00, 0xB8, 0x00, 0x00, 0x00, 0x80 }[i];
    dump.back() = 0x1A;
    for (int y = 0; y < 200; ++y)
        for (int c = 0; c < 160; ++c)
            dump[size_t(7 + independent::page_offset(c, y))] = uint8_t(drawing(c, y));
    // Starts as the other kind, so the check below passes only if the reader sets it.
    PictureFileKind kind = PictureFileKind::PIC;
    PcPicture picture;
    std::string error;
    ASSERT_TRUE(read_picture_file(dump, picture, error, &kind)) << error;
    EXPECT_EQ(kind, PictureFileKind::SCREEN_DUMP);
    EXPECT_EQ(picture.palette, standard_palette);
    // Writing the picture out again must give the same file to the byte, the leading bytes, the
    // closing byte and the zeros in the unused parts of the page included.
    EXPECT_EQ(screen_dump_bytes(picture), dump);

    // 4:3 at three times: each of the 720 rows shows the line under its top edge, each
    // column the pixel under its left edge; twice without the aspect: squares of 2 x 2.
    struct Shape {
        int scale;
        bool aspect;
        int w, h;
    };
    for (const Shape& s : { Shape { 3, true, 960, 720 }, Shape { 2, false, 640, 400 } }) {
        SCOPED_TRACE(s.w);
        const png_maker::Decoded seen
            = png_maker::decode(picture_png_bytes(picture, s.scale, s.aspect));
        ASSERT_EQ(seen.width, s.w);
        ASSERT_EQ(seen.height, s.h);
        EXPECT_TRUE(seen.indexed);
        int wrong = 0;
        for (int y = 0; y < s.h; ++y)
            for (int x = 0; x < s.w; ++x)
                wrong += seen.rgb(x, y) != shown(picture, x / s.scale, y * 200 / s.h);
        EXPECT_EQ(wrong, 0);
    }
}

namespace {

// The hardware colours a PNG of each kind can hold exactly, as its samples.
struct PngCase {
    const char* what;
    png_maker::PngLayout layout;
    // For a palette PNG these must be in the order of layout.palette, because the sample written
    // is the position in this list.
    std::vector<int> colours; // hardware colours the samples stand for
    bool keeps_indices = false; // a 320 x 200 PNG of 16 hardware colours keeps its indices
};

png_maker::Rgba sample_for(const PngCase& c, int colour, int entry)
{
    const int depth = c.layout.bit_depth;
    const uint32_t rgb = RGBI[colour];
    // The scaling is exact for the channel values in use: at 2 bits 0x55, 0xAA and 0xFF become 1,
    // 2 and 3, at 4 bits 5, 10 and 15, and at 16 bits 0xAA becomes 0xAAAA. At 1 bit 0x55 and 0xAA
    // would both fall to 0, which is why that case lists black and white alone.
    const auto at_depth = [&](uint32_t v8) {
        return uint16_t(depth == 16 ? v8 * 257 : depth == 8 ? v8 : v8 * ((1u << depth) - 1) / 255);
    };
    if (c.layout.colour_type == PNG_COLOR_TYPE_PALETTE)
        return { uint16_t(entry), 0, 0, 0 };
    const uint16_t full = uint16_t((1u << depth) - 1);
    // A grey has three equal channels, so the lowest one stands for all; a coloured entry in such
    // a case would lose its red and green.
    if (!(c.layout.colour_type & PNG_COLOR_MASK_COLOR))
        return { at_depth(rgb & 0xFF), 0, 0, full };
    return { at_depth(rgb >> 16), at_depth((rgb >> 8) & 0xFF), at_depth(rgb & 0xFF), full };
}

} // namespace

TEST(PictureConvertTest, EveryColourTypeAndBitDepthComesInAsTheColoursItShows)
{
    const std::vector<int> greys = { 0, 8, 7, 15 };
    const std::vector<int> all = { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15 };
    const auto palette_of = [](const std::vector<int>& colours) {
        std::vector<png_color> p;
        for (int c : colours)
            p.push_back({ png_byte(RGBI[c] >> 16), png_byte(RGBI[c] >> 8), png_byte(RGBI[c]) });
        return p;
    };
    // 7 has no factor in common with 16, so each colour comes once, in the order 0, 7, 14, 5 and
    // so on. A reader that put the colours back in standard order would show the right picture but
    // move its indices.
    std::vector<int> shuffled;
    for (int i = 0; i < 16; ++i)
        shuffled.push_back(i * 7 % 16);
    std::vector<int> many; // 256 entries, each a hardware colour
    for (int i = 0; i < 256; ++i)
        many.push_back(i * 5 % 16);
    using S = png_maker::PngLayout;
    // clang-format off
    std::vector<PngCase> cases = {
        {"grey, 1 bit", S{.colour_type = PNG_COLOR_TYPE_GRAY, .bit_depth = 1}, {0, 15}},
        {"grey, 2 bits", S{.colour_type = PNG_COLOR_TYPE_GRAY, .bit_depth = 2}, greys},
        {"grey, 4 bits, interlaced", S{.colour_type = PNG_COLOR_TYPE_GRAY, .bit_depth = 4, .interlaced = true}, greys},
        {"grey, 8 bits", S{.colour_type = PNG_COLOR_TYPE_GRAY, .bit_depth = 8}, greys},
        {"grey, 16 bits", S{.colour_type = PNG_COLOR_TYPE_GRAY, .bit_depth = 16}, greys},
        {"grey and alpha, 8 bits", S{.colour_type = PNG_COLOR_TYPE_GRAY_ALPHA, .bit_depth = 8}, greys},
        {"grey and alpha, 16 bits, interlaced", S{.colour_type = PNG_COLOR_TYPE_GRAY_ALPHA, .bit_depth = 16, .interlaced = true}, greys},
        {"palette, 1 bit", S{.colour_type = PNG_COLOR_TYPE_PALETTE, .bit_depth = 1, .palette = palette_of({1, 14})}, {1, 14}, true},
        {"palette, 2 bits", S{.colour_type = PNG_COLOR_TYPE_PALETTE, .bit_depth = 2, .palette = palette_of({0, 4, 10, 13})}, {0, 4, 10, 13}, true},
        {"palette, 4 bits", S{.colour_type = PNG_COLOR_TYPE_PALETTE, .bit_depth = 4, .palette = palette_of(shuffled)}, shuffled, true},
        {"palette, 4 bits, interlaced", S{.colour_type = PNG_COLOR_TYPE_PALETTE, .bit_depth = 4, .interlaced = true, .palette = palette_of(shuffled)}, shuffled, true},
        {"palette, 8 bits, 256 entries", S{.colour_type = PNG_COLOR_TYPE_PALETTE, .bit_depth = 8, .palette = palette_of(many)}, many},
        {"RGB, 8 bits", S{.colour_type = PNG_COLOR_TYPE_RGB, .bit_depth = 8}, all},
        {"RGB, 16 bits, interlaced", S{.colour_type = PNG_COLOR_TYPE_RGB, .bit_depth = 16, .interlaced = true}, all},
        {"RGBA, 8 bits", S{.colour_type = PNG_COLOR_TYPE_RGB_ALPHA, .bit_depth = 8}, all},
        {"RGBA, 16 bits", S{.colour_type = PNG_COLOR_TYPE_RGB_ALPHA, .bit_depth = 16}, all},
    };
    // clang-format on
    for (const PngCase& c : cases) {
        SCOPED_TRACE(c.what);
        const int n = int(c.colours.size());
        // Blocks of 8 x 8 pixels, each entry of the list in turn.
        const auto entry_at = [n](int x, int y) { return (x / 8 + y / 8 * 3) % n; };
        // The 16 columns made transparent below are two whole blocks, so the edge of the
        // see-through part falls between blocks.
        const bool alpha = c.layout.colour_type & PNG_COLOR_MASK_ALPHA;
        const Bytes png = png_maker::make_png(c.layout, [&](int x, int y) {
            png_maker::Rgba s = sample_for(c, c.colours[size_t(entry_at(x, y))], entry_at(x, y));
            if (alpha && x < 16)
                s.a = 0; // transparent: colour 0 shows through
            return s;
        });
        ASSERT_FALSE(png.empty());
        // Both settings must give the same picture: each sample is exactly a hardware colour, so
        // the nearest one leaves no error to hand on to its neighbours.
        for (const bool dither : { true, false }) {
            SCOPED_TRACE(dither ? "dithered" : "nearest colour");
            PcPicture p;
            std::string error;
            ASSERT_TRUE(picture_from_png(png, { .dither = dither }, p, error)) << error;
            int wrong = 0, moved = 0;
            for (int y = 0; y < 200; ++y)
                for (int x = 0; x < 320; ++x) {
                    const int expected = alpha && x < 16 ? 0 : c.colours[size_t(entry_at(x, y))];
                    wrong += shown(p, x, y) != RGBI[expected];
                    // Colours and indices are counted apart, since a pixel can show the right
                    // colour through the wrong entry. Where indices are not kept the standard
                    // palette is required instead.
                    moved += c.keeps_indices && picture_index(p, x, y) != entry_at(x, y);
                }
            EXPECT_EQ(wrong, 0) << "pixels in another colour";
            EXPECT_EQ(moved, 0) << "pixels whose index is not the PNG's";
            if (!c.keeps_indices) {
                EXPECT_EQ(p.palette, standard_palette);
            }
        }
    }
}

TEST(PictureConvertTest, APngOfAnotherShapeTakesItsPlaceOnTheFourToThreeScreen)
{
    struct Case {
        const char* what;
        int w, h;
        bool stretch;
        // The margins are halved rounding down. A square takes 240 columns and leaves 40 on the
        // left, so it ends at 279. 83 rows leave 117, of which 58 go above, so they end at 140. A
        // single column leaves 319 and stands at 159.
        int x0, y0, x1, y1; // where light red stands, ends included
    };
    // The screen is 320 x 240 square units on the monitor, its 200 rows 1.2 units each.
    // clang-format off
    const Case cases[] = {
        {"square: 240 units wide in the 240 units of height", 100, 100, false, 40, 0, 279, 199},
        {"3.2 : 1: 100 units high, 83 rows", 640, 200, false, 0, 58, 319, 140},
        {"8:5 is the screen's own shape", 640, 400, false, 0, 0, 319, 199},
        {"stretched", 100, 100, true, 0, 0, 319, 199},
        {"a line one pixel wide", 1, 1'000, false, 159, 0, 159, 199},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // 255, 85, 85 is exactly hardware colour 12, so a wrong index inside the rectangle means
        // wrong placing and not dithering. Outside it the screen must hold index 0.
        const Bytes png = png_maker::make_png({ .width = c.w, .height = c.h }, [](int, int) {
            return png_maker::Rgba { 255, 85, 85 };
        });
        PcPicture p;
        std::string error;
        ASSERT_TRUE(picture_from_png(png, { .stretch = c.stretch }, p, error)) << error;
        int wrong = 0;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 320; ++x) {
                const bool inside = x >= c.x0 && x <= c.x1 && y >= c.y0 && y <= c.y1;
                wrong += picture_index(p, x, y) != (inside ? 12 : 0);
            }
        EXPECT_EQ(wrong, 0);
    }
}

TEST(PictureConvertTest, ErrorDiffusionKeepsAGreysBrightnessAndNearestColourGivesOne)
{
    // sRGB 128 is 0.2158 in linear light: between dark grey (0.0908) and light grey (0.402).
    const Bytes png = png_maker::make_png({}, [](int, int) {
        return png_maker::Rgba { 128, 128, 128 };
    });
    const auto linear = [](uint32_t v) {
        const double c = v / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    for (const bool dither : { true, false }) {
        SCOPED_TRACE(dither ? "dithered" : "nearest colour");
        PcPicture p;
        std::string error;
        ASSERT_TRUE(picture_from_png(png, { .dither = dither }, p, error)) << error;
        std::set<int> used;
        double r = 0, g = 0, b = 0;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 320; ++x) {
                const uint32_t rgb = shown(p, x, y);
                used.insert(picture_index(p, x, y));
                // 64,000 is the number of pixels, so the three sums end up as the mean light of
                // each channel. The mean is taken in linear light because the eye blends light,
                // not sRGB bytes: half black and half white is 0.5 here, not byte 128.
                r += linear(rgb >> 16) / 64'000;
                g += linear((rgb >> 8) & 0xFF) / 64'000;
                b += linear(rgb & 0xFF) / 64'000;
            }
        if (dither) {
            // All of the error goes on to the neighbours: the light is the grey's, to a
            // few ten-thousandths (what the last row and column keep back).
            EXPECT_NEAR(r, 0.21586, 0.0003);
            EXPECT_NEAR(g, 0.21586, 0.0003);
            EXPECT_NEAR(b, 0.21586, 0.0003);
            // No single hardware colour has this light, so a right mean needs a mixture. Without
            // diffusion equal pixels must all get one and the same index.
            EXPECT_GE(used.size(), 2u);
        } else {
            EXPECT_EQ(used.size(), 1u);
        }
    }
}

TEST(PictureConvertTest, DamagedFilesAreRefusedWithAReason)
{
    const Bytes good_png = png_maker::make_png({}, [](int x, int) {
        return png_maker::Rgba { uint16_t(x), 0, 0 };
    });
    const Bytes cut_png(good_png.begin(), good_png.begin() + long(good_png.size() / 2));
    Bytes bad_crc = good_png;
    // A chunk's CRC covers its type and its data, so a byte changed in either no longer agrees
    // with it.
    bad_crc[40] ^= 0x5A; // inside the first IDAT chunk
    const Bytes not_png = { 'h', 'e', 'l', 'l', 'o' };
    // The braces need elements of one type to form a list, and bad_crc is not const while the
    // other two are; the cast evens that out.
    for (const Bytes* png : { &cut_png, const_cast<const Bytes*>(&bad_crc), &not_png }) {
        PcPicture p;
        std::string error;
        EXPECT_FALSE(picture_from_png(*png, {}, p, error));
        EXPECT_FALSE(error.empty());
        // The reason must stay on one line.
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }

    const Bytes good_pic = independent::write_file(2, 9, 160, 200, drawing, {}, { 0, 0, 0, 0 });
    // The header is left as it was, so it tells of 10 bytes more than the file has.
    Bytes cut_pic(good_pic.begin(), good_pic.end() - 10);
    Bytes short_body = good_pic; // the body ends before the region is full
    short_body.resize(short_body.size() - 40);
    // The new size goes into bytes 34 and 35, low byte first, so the file agrees with its own
    // header. The shortage then has to be found while the body is unpacked, which gives a
    // different message from the cut file's.
    short_body[34] = uint8_t((short_body.size()) & 0xFF);
    short_body[35] = uint8_t(short_body.size() >> 8);
    Bytes short_dump(100, 0);
    // The same first byte as the whole dump above, so the file is taken for a dump and refused for
    // its length.
    short_dump[0] = 0xFD;
    struct Case {
        const Bytes* file;
        const char* says;
    };
    for (const Case& c :
        { Case { &cut_pic, "Premature End of File" }, Case { &short_body, "Decompression Error" },
            Case { &short_dump, "too short" }, Case { &good_png, "a PNG picture" } }) {
        SCOPED_TRACE(c.says);
        PcPicture p;
        std::string error;
        EXPECT_FALSE(read_picture_file(*c.file, p, error));
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
}

namespace {

// A plain reckoning of the picture png2pic makes of RGBA pixels, written out as the
// reduction is described, one channel and one tap at a time, the nearest colour found among
// all sixteen at every pixel: each float operation and its order is the reduction's own, so
// the two pictures are the same to the byte.
struct PlainReduction {
    std::array<float, 256> linear {}; // an sRGB byte in linear light
    std::array<std::array<float, 3>, 16> hardware {};

    // Everything is reckoned in float, not double: a value rounded otherwise in its last bit could
    // tip a close choice between two colours, and diffusion would carry the difference on through
    // the picture.
    PlainReduction()
    {
        for (int i = 0; i < 256; ++i) {
            const float c = float(i) / 255.0f;
            linear[size_t(i)] = c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
        }
        for (int k = 0; k < 16; ++k)
            for (int ch = 0; ch < 3; ++ch)
                hardware[size_t(k)][size_t(ch)] = linear[(RGBI[k] >> (16 - 8 * ch)) & 0xFF];
    }

    // Each output sample's source pixels and weights: a tent as wide as one output sample
    // (at least one source pixel), its weights adding up to 1.
    struct Tap {
        int index;
        float weight;
    };
    // Halving 640 to 320 gives scale 2 and, for sample 0, centre 0.5. Pixels -1 to 2 weigh 0.25,
    // 0.75, 0.75 and 0.25, which add up to 2 and become 0.125, 0.375, 0.375 and 0.125. At equal
    // sizes the centre is the pixel itself, its neighbours weigh 0 and are skipped, and the pixel
    // is copied with weight 1.
    static std::vector<std::vector<Tap>> taps(int source, int target)
    {
        std::vector<std::vector<Tap>> all(static_cast<size_t>(target));
        const double scale = double(source) / target, support = std::max(1.0, scale);
        for (int i = 0; i < target; ++i) {
            const double centre = (i + 0.5) * scale - 0.5;
            double total = 0;
            std::vector<float> weights;
            for (int j = int(std::ceil(centre - support)); j <= int(std::floor(centre + support));
                 ++j) {
                const double w = 1.0 - std::abs(j - centre) / support;
                if (w <= 0)
                    continue;
                // The weight was taken from the unclamped place, so a tap beyond the edge counts
                // again for the edge pixel and may name the same index twice. Its weight stays 0
                // until the total is known.
                all[size_t(i)].push_back({ std::clamp(j, 0, source - 1), 0 });
                weights.push_back(float(w));
                total += w;
            }
            for (size_t k = 0; k < weights.size(); ++k)
                all[size_t(i)][k].weight = float(weights[k] / total);
        }
        return all;
    }

    // A distance between sRGB bytes whose weights follow the mean red: about 2 for red and 3 for
    // blue when it is 0, the reverse when it is 255, and 4 for green throughout. Each product is
    // divided by 256 on its own, rounding down, and of equal distances the lower colour wins.
    static int nearest_as_seen(int r, int g, int b)
    {
        int best = 0;
        int64_t best_distance = int64_t(1) << 40;
        for (int k = 0; k < 16; ++k) {
            const int pr = int(RGBI[k] >> 16), pg = int((RGBI[k] >> 8) & 0xFF),
                      pb = int(RGBI[k] & 0xFF);
            const int64_t mean_r = (r + pr) / 2, dr = r - pr, dg = g - pg, db = b - pb;
            const int64_t d
                = (512 + mean_r) * dr * dr / 256 + 4 * dg * dg + (767 - mean_r) * db * db / 256;
            if (d < best_distance) {
                best_distance = d;
                best = k;
            }
        }
        return best;
    }

    // Linear light back to an sRGB byte, rounded to the nearest. Clamping comes first, since a sum
    // a little above 1 would otherwise give more than 255.
    static int byte_of(float c)
    {
        c = std::clamp(c, 0.0f, 1.0f);
        const float s = c <= 0.0031308f ? c * 12.92f : 1.055f * std::pow(c, 1.0f / 2.4f) - 0.055f;
        return int(std::lround(s * 255.0f));
    }

    PcPicture picture_of(const DecodedImage& image, bool dither, bool stretch) const
    {
        // The place on the 4:3 screen: 320 x 240 square units, 200 rows of 1.2 units.
        const int64_t w = image.width, h = image.height;
        int pw = 320, ph = 200;
        // Shapes are compared by cross multiplication, so nothing is rounded. A picture of 8:5 or
        // one to be stretched keeps the full 320 x 200.
        if (!stretch && w * 200 != h * 320) {
            // At 4:3 or wider the width is full and the rows are rounded to the nearest: 640 x 200
            // gives 25,753,600 / 307,200 = 83. Narrower pictures keep 200 rows: 210 x 300 gives
            // 101,100 / 600 = 168 columns. The clamp leaves an extreme strip at least one row or
            // column.
            if (w * 240 >= h * 320)
                ph = std::clamp(int((h * 320 * 200 * 2 + w * 240) / (w * 240 * 2)), 1, 200);
            else
                pw = std::clamp(int((w * 240 * 2 + h) / (h * 2)), 1, 320);
        }
        const int px = (320 - pw) / 2, py = (200 - ph) / 2;
        // Across every row, then down every column, in linear light over black.
        using Pixel = std::array<float, 3>;
        const auto across = taps(image.width, pw), down = taps(image.height, ph);
        std::vector<Pixel> narrowed(size_t(image.height) * size_t(pw));
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < pw; ++x)
                for (int ch = 0; ch < 3; ++ch) {
                    float sum = 0;
                    for (const Tap& t : across[size_t(x)]) {
                        const uint8_t* p
                            = &image.pixels[(size_t(y) * size_t(w) + size_t(t.index)) * 4];
                        float c = linear[p[ch]];
                        // Multiplying light by its opacity is the same as laying it over black,
                        // which adds nothing. It is done before the taps are summed, so the hidden
                        // colour of a transparent pixel cannot tint its neighbours.
                        if (p[3] != 255)
                            c = c * (float(p[3]) / 255.0f);
                        sum += c * t.weight;
                    }
                    narrowed[size_t(y) * size_t(pw) + size_t(x)][size_t(ch)] = sum;
                }
        std::vector<Pixel> scaled(size_t(ph) * size_t(pw));
        for (int y = 0; y < ph; ++y)
            for (int x = 0; x < pw; ++x)
                for (int ch = 0; ch < 3; ++ch) {
                    float sum = 0;
                    for (const Tap& t : down[size_t(y)])
                        sum += narrowed[size_t(t.index) * size_t(pw) + size_t(x)][size_t(ch)]
                            * t.weight;
                    scaled[size_t(y) * size_t(pw) + size_t(x)][size_t(ch)] = sum;
                }
        PcPicture out;
        // Without dithering the choice is made on rounded sRGB bytes with nearest_as_seen. The
        // diffusion below uses its own distance in linear light, so the two ways can choose
        // differently for the same pixel.
        if (!dither) {
            for (int y = 0; y < ph; ++y)
                for (int x = 0; x < pw; ++x) {
                    const Pixel& c = scaled[size_t(y) * size_t(pw) + size_t(x)];
                    set_picture_index(out, px + x, py + y,
                        nearest_as_seen(byte_of(c[0]), byte_of(c[1]), byte_of(c[2])));
                }
            return out;
        }
        // Floyd and Steinberg's error diffusion in rows of alternating direction; the errors
        // of this row and the next, with a cell either side.
        std::vector<Pixel> here(size_t(pw) + 2), next(size_t(pw) + 2);
        for (int y = 0; y < ph; ++y) {
            const int ahead = y % 2 == 0 ? 1 : -1;
            // After the swap this buffer holds the errors of the row just done, which must not be
            // counted a second time.
            std::fill(next.begin(), next.end(), Pixel {});
            for (int n = 0, x = ahead > 0 ? 0 : pw - 1; n < pw; ++n, x += ahead) {
                Pixel wanted;
                for (int ch = 0; ch < 3; ++ch) {
                    const float sum = scaled[size_t(y) * size_t(pw) + size_t(x)][size_t(ch)]
                        + here[size_t(x + 1)][size_t(ch)];
                    // The light wanted is held between 0 and 1, and the error is measured from
                    // this held value. What lies beyond the range is dropped instead of piling up
                    // across a bright or dark area.
                    const float above = sum < 0.0f ? 0.0f : sum;
                    wanted[size_t(ch)] = 1.0f < above ? 1.0f : above;
                }
                int colour = 0;
                float least = 0;
                for (int k = 0; k < 16; ++k) {
                    const float dr = wanted[0] - hardware[size_t(k)][0],
                                dg = wanted[1] - hardware[size_t(k)][1],
                                db = wanted[2] - hardware[size_t(k)][2];
                    // The channels weigh as they do in luminance, green most and blue least. The
                    // first of equally near colours is kept.
                    const float d = 0.2126f * dr * dr + 0.7152f * dg * dg + 0.0722f * db * db;
                    if (k == 0 || d < least) {
                        least = d;
                        colour = k;
                    }
                }
                set_picture_index(out, px + x, py + y, colour);
                for (int ch = 0; ch < 3; ++ch) {
                    const float e = wanted[size_t(ch)] - hardware[size_t(colour)][size_t(ch)];
                    // The shares are sixteenths, 7 + 3 + 5 + 1 = 16. Cells are shifted by one, so
                    // x - ahead and x + ahead stay inside the buffer at both ends; what falls into
                    // the outer cells is not read again, and the last pixel of a row has no
                    // neighbour ahead for its 7.
                    if (n + 1 < pw)
                        here[size_t(x + ahead + 1)][size_t(ch)] += e * (7.0f / 16);
                    next[size_t(x - ahead + 1)][size_t(ch)] += e * (3.0f / 16);
                    next[size_t(x + 1)][size_t(ch)] += e * (5.0f / 16);
                    next[size_t(x + ahead + 1)][size_t(ch)] += e * (1.0f / 16);
                }
            }
            std::swap(here, next);
        }
        return out;
    }
};

// A photograph-like picture: smooth light across it, a bright disc, a dark corner, grain
// and a sharp edge, in colours of its own (and, with `alpha`, see-through in places).
DecodedImage photograph(int width, int height, uint32_t seed, bool alpha)
{
    // The numbers of mt19937 for a seed are fixed by the standard, while the library's
    // distributions may differ between implementations; with the lambda below each seed gives the
    // same sequence of draws. Adding or moving a draw changes every value after it.
    std::mt19937 random(seed);
    const auto any = [&](double low, double high) {
        return low + (high - low) * double(random() % 10'000) / 10'000;
    };
    const double tint[3] = { any(0.2, 1), any(0.2, 1), any(0.2, 1) };
    const double sun_x = any(0, width), sun_y = any(0, height), sun = any(0.05, 0.3) * width;
    // Between 4 and 59, so the remainder taken with it below has no division by zero. A grain of
    // 10 adds -5 to 4.
    const int grain = int(any(4, 60));
    DecodedImage image;
    image.width = width;
    image.height = height;
    image.pixels.resize(size_t(width) * size_t(height) * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &image.pixels[(size_t(y) * size_t(width) + size_t(x)) * 4];
            const double u = double(x) / width, v = double(y) / height;
            for (int ch = 0; ch < 3; ++ch) {
                // Red and green grow down the picture while blue fades, and the sine ripples each
                // channel at a shifted phase. The result can fall below 0 or pass 1, so the byte
                // is clamped after the grain is added.
                double c
                    = tint[ch] * (0.15 + 0.7 * (ch == 2 ? 1 - v : v) + 0.2 * std::sin(7 * u + ch));
                if (std::hypot(x - sun_x, y - sun_y) < sun)
                    c = ch == 2 ? 0.4 : 1.0;
                if (u + v < 0.3)
                    c *= 0.1; // the dark corner
                if (x > width * 2 / 3)
                    c = 1 - c; // an edge
                const int byte = int(255 * c) + int(random() % uint32_t(grain)) - grain / 2;
                p[ch] = uint8_t(std::clamp(byte, 0, 255));
            }
            // The left tenth is wholly transparent, opacity then rises with x, and from u = 0.7375
            // (400 * 0.7375 - 40 = 255) the picture is solid.
            p[3] = alpha ? uint8_t(std::clamp(int(400 * u) - 40, 0, 255)) : 255;
        }
    return image;
}

} // namespace

TEST(PictureConvertTest, PhotographsComeOutAsThePlainReckoningOfTheirReductionSays)
{
    struct Case {
        const char* what;
        int width, height;
        bool alpha = false, stretch = false;
    };
    // clang-format off
    const Case cases[] = {
        {"640 x 480, halved across", 640, 480},
        {"1024 x 768", 1'024, 768},
        {"with see-through parts", 640, 480, true},
        {"333 x 222, a band across the screen", 333, 222},
        {"210 x 300, a narrower picture", 210, 300},
        {"20 x 480, a strip halved across", 20, 480},
        {"enlarged from 150 x 90", 150, 90},
        {"320 x 200 RGB, pixel for pixel", 320, 200},
        {"stretched from 500 x 120", 500, 120, false, true},
    };
    // clang-format on
    const PlainReduction plain;
    uint32_t seed = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case has its own seed, and both settings reduce the same image. It is handed over
        // as pixels without a PNG between, so a difference comes from the reduction and not from
        // the decoder.
        const DecodedImage image = photograph(c.width, c.height, seed++, c.alpha);
        for (const bool dither : { true, false }) {
            SCOPED_TRACE(dither ? "dithered" : "nearest colour");
            PcPicture p;
            picture_from_image(image, { .dither = dither, .stretch = c.stretch }, p);
            const PcPicture expected = plain.picture_of(image, dither, c.stretch);
            int wrong = 0;
            // The whole screen is compared, margins included, so a picture placed one row or
            // column off is caught too.
            for (int y = 0; y < 200; ++y)
                for (int x = 0; x < 320; ++x)
                    wrong += picture_index(p, x, y) != picture_index(expected, x, y);
            EXPECT_EQ(wrong, 0) << "pixels of another colour";
            EXPECT_EQ(p.palette, standard_palette);
        }
    }
}

// Runs one PNG through picture_from_png; see png_fuzz.h.
#include "fuzz/png_fuzz.h"

#include <png.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "apps/picture_convert.h"

namespace {

using Bytes = std::vector<uint8_t>;

void fail(const char* what, const std::string& detail = "")
{
    std::fprintf(stderr, "png fuzz: %s %s\n", what, detail.c_str());
    std::abort();
}

bool same_pixels(const PcPicture& a, const PcPicture& b)
{
    for (int y = 0; y < PICTURE_HEIGHT; ++y)
        for (int x = 0; x < PICTURE_WIDTH; ++x)
            if (picture_index(a, x, y) != picture_index(b, x, y))
                return false;
    return true;
}

// A PNG of `w` x `h` in libpng's simplified format `format`, its bytes made by `value`.
Bytes simple_png(uint32_t w, uint32_t h, uint32_t format, uint8_t (*value)(size_t))
{
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    image.width = w;
    image.height = h;
    image.format = format;
    Bytes pixels(PNG_IMAGE_SIZE(image));
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = value(i);
    png_alloc_size_t size = 0;
    png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr);
    Bytes out(size);
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(), 0, nullptr))
        fail("libpng could not write a seed:", image.message);
    out.resize(size);
    return out;
}

// Every whole chunk's CRC made right, so that a changed byte of a chunk reaches the decoder
// instead of failing the chunk's check: chunks are a 4-byte length (big-endian), a 4-byte
// type, the data and the CRC of type and data, after the 8-byte signature.
void fix_crcs(Bytes& png)
{
    size_t at = 8;
    while (at + 12 <= png.size()) {
        const uint32_t length = uint32_t(png[at]) << 24 | uint32_t(png[at + 1]) << 16
            | uint32_t(png[at + 2]) << 8 | png[at + 3];
        if (length > png.size() - at - 12)
            return;
        const uLong crc = crc32(0, png.data() + at + 4, uInt(length + 4));
        uint8_t* out = png.data() + at + 8 + length;
        for (int i = 0; i < 4; ++i)
            out[i] = uint8_t(crc >> (24 - 8 * i));
        at += 12 + length;
    }
}

// Pixels of the PNGs tried: a PNG of more is refused before it is decoded, so that one input
// cannot take seconds (png2pic itself takes up to PNG_MAX_PIXELS).
constexpr uint64_t FUZZ_MAX_PIXELS = 4'000'000;

bool too_big(const Bytes& png)
{
    // The IHDR chunk comes first: width and height at bytes 16 and 20.
    if (png.size() < 24)
        return false;
    auto u32 = [&](size_t at) {
        return uint32_t(png[at]) << 24 | uint32_t(png[at + 1]) << 16 | uint32_t(png[at + 2]) << 8
            | png[at + 3];
    };
    return uint64_t(u32(16)) * u32(20) > FUZZ_MAX_PIXELS;
}

} // namespace

void png_fuzz_one(const uint8_t* data, size_t size)
{
    if (size == 0)
        return;
    const ReductionOptions options { .dither = (data[0] & 1) != 0, .stretch = (data[0] & 2) != 0 };
    Bytes png(data + 1, data + size);
    fix_crcs(png);
    if (too_big(png))
        return;
    PcPicture picture;
    std::string error;
    if (!picture_from_png(png, options, picture, error)) {
        if (error.empty())
            fail("a PNG refused without a reason");
        return;
    }
    for (uint8_t colour : picture.palette)
        if (colour > 15)
            fail("a palette entry that is no hardware colour");
    // What png2pic writes reads back as the same picture.
    PcPicture again;
    if (!read_picture_file(pic_file_bytes(picture), again, error))
        fail("png2pic's .PIC file does not read:", error);
    if (!same_pixels(picture, again) || again.palette != picture.palette)
        fail("png2pic's .PIC file reads as another picture");
    PcPicture dumped;
    if (!read_picture_file(screen_dump_bytes(picture), dumped, error)
        || !same_pixels(picture, dumped))
        fail("png2pic's screen dump reads as another picture:", error);
}

int write_png_corpus(const std::string& dir)
{
    struct Seed {
        std::string name;
        uint8_t options;
        Bytes png;
    };
    std::vector<Seed> seeds;
    PcPicture drawing;
    for (int y = 0; y < PICTURE_HEIGHT; ++y)
        for (int x = 0; x < PICTURE_WIDTH; ++x)
            set_picture_index(drawing, x, y, (x / 20 + y / 25) % 16);
    drawing.palette = { 0, 4, 4, 2, 14, 1, 9, 7, 8, 12, 10, 11, 6, 13, 3, 15 };
    seeds.push_back({ "picture.png", 1, picture_png_bytes(drawing) });
    seeds.push_back({ "monitor.png", 1, picture_png_bytes(drawing, 1, true) });
    const auto gradient = [](size_t i) { return uint8_t(i * 7); };
    seeds.push_back({ "rgb.png", 1, simple_png(40, 30, PNG_FORMAT_RGB, gradient) });
    seeds.push_back({ "rgba.png", 3, simple_png(17, 9, PNG_FORMAT_RGBA, gradient) });
    seeds.push_back({ "grey.png", 0, simple_png(5, 64, PNG_FORMAT_GRAY, gradient) });
    seeds.push_back({ "greya.png", 1, simple_png(3, 3, PNG_FORMAT_GA, gradient) });
    seeds.push_back({ "grey16.png", 2, simple_png(8, 5, PNG_FORMAT_LINEAR_Y, gradient) });
    Bytes cut = seeds[2].png;
    cut.resize(cut.size() - 20);
    seeds.push_back({ "cut.png", 1, cut });
    int n = 0;
    for (const Seed& s : seeds) {
        std::ofstream out(dir + "/" + s.name, std::ios::binary);
        out.put(char(s.options));
        out.write(reinterpret_cast<const char*>(s.png.data()), std::streamsize(s.png.size()));
        n += out.good() ? 1 : 0;
    }
    return n;
}

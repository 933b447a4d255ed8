// PNG files of every colour type, bit depth and interlacing, written with libpng's full
// API for the tests (the tools under test read them with its simplified one), and a PNG
// read back into 8-bit RGBA to look at what a tool wrote.
#pragma once

#include <png.h>

#include <csetjmp>
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

namespace png_maker {

struct Rgba {
    uint16_t r = 0, g = 0, b = 0, a = 0xFFFF; // at the file's bit depth
};

// One sample of the file: for a palette file the index (in r), else the channels at the
// file's bit depth (grey in r).
using Sample = std::function<Rgba(int x, int y)>;

struct PngLayout {
    int width = 320, height = 200;
    int colour_type = PNG_COLOR_TYPE_RGB;
    int bit_depth = 8;
    bool interlaced = false;
    std::vector<png_color> palette; // for PNG_COLOR_TYPE_PALETTE
};

inline void append(png_structp png, png_bytep data, size_t n)
{
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + n);
}
inline void flush(png_structp) { }

// The samples of one row packed as the PNG keeps them: big-endian 16-bit samples,
// sub-byte samples from the high bits.
inline std::vector<uint8_t> pack_row(const PngLayout& layout, const Sample& sample, int y)
{
    const int channels = layout.colour_type == PNG_COLOR_TYPE_RGB ? 3
        : layout.colour_type == PNG_COLOR_TYPE_RGB_ALPHA          ? 4
        : layout.colour_type == PNG_COLOR_TYPE_GRAY_ALPHA         ? 2
                                                                  : 1;
    std::vector<uint8_t> row(size_t((layout.width * channels * layout.bit_depth + 7) / 8), 0);
    size_t bit = 0;
    for (int x = 0; x < layout.width; ++x) {
        const Rgba s = sample(x, y);
        const uint16_t values[4] = { s.r, channels >= 3 ? s.g : s.a, s.b, s.a };
        for (int c = 0; c < channels; ++c) {
            const uint32_t v = values[c];
            if (layout.bit_depth == 16) {
                row[bit / 8] = uint8_t(v >> 8);
                row[bit / 8 + 1] = uint8_t(v);
            } else if (layout.bit_depth == 8) {
                row[bit / 8] = uint8_t(v);
            } else {
                row[bit / 8] |= uint8_t(v << (8 - layout.bit_depth - bit % 8));
            }
            bit += size_t(layout.bit_depth);
        }
    }
    return row;
}

inline std::vector<uint8_t> make_png(const PngLayout& layout, const Sample& sample)
{
    std::vector<std::vector<uint8_t>> rows;
    for (int y = 0; y < layout.height; ++y)
        rows.push_back(pack_row(layout, sample, y));
    std::vector<png_bytep> pointers;
    for (auto& row : rows)
        pointers.push_back(row.data());
    std::vector<uint8_t> out;
    out.reserve(size_t(layout.width) * size_t(layout.height) * 8 + 4'096);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, append, flush);
    png_set_IHDR(png, info, png_uint_32(layout.width), png_uint_32(layout.height), layout.bit_depth,
        layout.colour_type, layout.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
        PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (layout.colour_type == PNG_COLOR_TYPE_PALETTE)
        png_set_PLTE(png, info, layout.palette.data(), int(layout.palette.size()));
    png_write_info(png, info);
    png_write_image(png, pointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// A PNG as 8-bit RGBA rows; empty when libpng cannot read it.
struct Decoded {
    int width = 0, height = 0;
    bool indexed = false;
    int bit_depth = 0;
    std::vector<uint8_t> rgba;
    uint32_t rgb(int x, int y) const
    {
        const uint8_t* p = &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
        return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    }
};

inline Decoded decode(const std::vector<uint8_t>& file)
{
    Decoded d;
    if (file.size() > 26) {
        d.bit_depth = file[24];
        d.indexed = file[25] == PNG_COLOR_TYPE_PALETTE;
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, file.data(), file.size()))
        return {};
    image.format = PNG_FORMAT_RGBA;
    d.width = int(image.width);
    d.height = int(image.height);
    d.rgba.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, d.rgba.data(), 0, nullptr))
        return {};
    return d;
}

} // namespace png_maker

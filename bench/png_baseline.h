// Plain libpng, as the benchmarks' measure of the picture files: a 320 x 200 picture of 16
// indexed colours (4-bit rows of 160 bytes) encoded and decoded through libpng's full API
// with nothing around it, any indexed or RGB picture encoded with libpng's defaults, and
// the time a call takes.
#pragma once

#include <png.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <vector>

namespace png_baseline {

using Bytes = std::vector<uint8_t>;

struct PngOut {
    Bytes bytes;
};
inline void png_write_to(png_structp png, png_bytep data, png_size_t n)
{
    auto* out = static_cast<PngOut*>(png_get_io_ptr(png));
    out->bytes.insert(out->bytes.end(), data, data + n);
}
inline void png_flush_nothing(png_structp) { }

inline Bytes png_encode(const Bytes& rows)
{
    PngOut out;
    out.bytes.reserve(40'000);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &out, png_write_to, png_flush_nothing);
    png_set_IHDR(png, info, 320, 200, 4, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
        PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color palette[16];
    for (int i = 0; i < 16; ++i)
        palette[i] = { png_byte(i * 16), png_byte(255 - i * 16), png_byte(i * 8) };
    png_set_PLTE(png, info, palette, 16);
    png_write_info(png, info);
    for (int y = 0; y < 200; ++y)
        png_write_row(png, &rows[size_t(y) * 160]);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out.bytes;
}

// Any picture of indexed colours, its rows packed `bit_depth` bits a pixel, through the
// same full API with libpng's defaults: the measure of the suite's own PNG encoder.
inline Bytes png_encode_indexed(uint32_t width, uint32_t height, int bit_depth,
    const std::vector<png_color>& palette, const Bytes& rows)
{
    PngOut out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &out, png_write_to, png_flush_nothing);
    png_set_IHDR(png, info, width, height, bit_depth, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
        PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_PLTE(png, info, palette.data(), int(palette.size()));
    png_write_info(png, info);
    const size_t stride = (size_t(width) * size_t(bit_depth) + 7) / 8;
    for (uint32_t y = 0; y < height; ++y)
        png_write_row(png, &rows[size_t(y) * stride]);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out.bytes;
}

// 8-bit RGB rows through libpng's simplified writer, as the host wrote its frames with it.
inline Bytes png_encode_rgb(uint32_t width, uint32_t height, const uint8_t* rgb)
{
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = PNG_FORMAT_RGB;
    png_alloc_size_t bytes = 0;
    png_image_write_to_memory(&image, nullptr, &bytes, 0, rgb, 0, nullptr);
    Bytes out(bytes);
    png_image_write_to_memory(&image, out.data(), &bytes, 0, rgb, 0, nullptr);
    out.resize(bytes);
    return out;
}

struct PngIn {
    const Bytes* bytes;
    size_t at = 0;
};
inline void png_read_from(png_structp png, png_bytep data, png_size_t n)
{
    auto* in = static_cast<PngIn*>(png_get_io_ptr(png));
    std::memcpy(data, in->bytes->data() + in->at, n);
    in->at += n;
}

inline void png_decode(const Bytes& file, Bytes& rows)
{
    PngIn in { &file };
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_read_fn(png, &in, png_read_from);
    png_read_info(png, info);
    for (int y = 0; y < 200; ++y)
        png_read_row(png, &rows[size_t(y) * 160], nullptr);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
}

// Seconds per call of `op`, over enough calls to take about 50 ms.
template <typename Op> double seconds_per_call(const Op& op)
{
    using Clock = std::chrono::steady_clock;
    int n = 1;
    for (;;) {
        const auto t0 = Clock::now();
        for (int i = 0; i < n; ++i)
            op();
        const double s = std::chrono::duration<double>(Clock::now() - t0).count();
        if (s > 0.05)
            return s / n;
        n *= 2;
    }
}

} // namespace png_baseline

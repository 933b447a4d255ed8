// Pictures for the PNG encoder's checks, each encoded by it and given with the RGBA pixels it
// must show: palette pictures of 1, 2, 4 and 8 bits a pixel at odd widths, a print's page of
// eight inks, frames of smooth colours and of noise (stored blocks, several blocks), RGBA,
// and long runs. The round-trip test reads them with libpng; `png_samples DIR` writes them
// for tests/host/png_pixels.py, which reads them with Python's zlib alone.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "host/png_file.h"

namespace png_samples {

struct Sample {
    std::string name;
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> png;
    std::vector<uint8_t> rgba; // what it shows, width * height * 4 bytes
};

inline Sample indexed(const std::string& name, uint32_t width, uint32_t height, size_t colours,
    uint32_t (*index_at)(uint32_t x, uint32_t y))
{
    std::vector<host::PngColour> palette(colours);
    for (size_t i = 0; i < colours; ++i)
        palette[i] = { uint8_t(i * 37 + 5), uint8_t(255 - i * 11), uint8_t(i * i) };
    std::vector<uint8_t> indices;
    Sample s { name, width, height, {}, {} };
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            const uint8_t i = uint8_t(index_at(x, y) % colours);
            indices.push_back(i);
            s.rgba.insert(s.rgba.end(), { palette[i][0], palette[i][1], palette[i][2], 255 });
        }
    s.png = host::encode_indexed_png(width, height, palette, indices);
    return s;
}

inline Sample rgb(const std::string& name, uint32_t width, uint32_t height, bool alpha,
    uint32_t (*colour_at)(uint32_t x, uint32_t y))
{
    std::vector<uint8_t> pixels;
    Sample s { name, width, height, {}, {} };
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            const uint32_t c = colour_at(x, y);
            const uint8_t r = uint8_t(c >> 24), g = uint8_t(c >> 16), b = uint8_t(c >> 8);
            const uint8_t a = alpha ? uint8_t(c) : 255;
            pixels.insert(pixels.end(), { r, g, b });
            if (alpha)
                pixels.push_back(a);
            s.rgba.insert(s.rgba.end(), { r, g, b, a });
        }
    s.png = alpha ? host::encode_rgba_png(width, height, pixels)
                  : host::encode_rgb_png(width, height, pixels);
    return s;
}

inline uint32_t noise(uint32_t x, uint32_t y)
{
    std::minstd_rand r(x * 7919 + y * 104'729 + 1);
    return uint32_t(r()) ^ uint32_t(r()) << 16;
}

inline std::vector<Sample> all()
{
    return {
        indexed("indexed-1-bit", 13, 7, 2, [](uint32_t x, uint32_t y) { return x * y + x / 3; }),
        indexed("indexed-2-bit", 9, 5, 3, [](uint32_t x, uint32_t y) { return x + 2 * y; }),
        indexed("indexed-4-bit-odd-width", 321, 3, 16,
            [](uint32_t x, uint32_t y) { return x / 7 + y; }),
        indexed(
            "indexed-8-bit", 37, 11, 200, [](uint32_t x, uint32_t y) { return x * 31 + y * 17; }),
        indexed("indexed-8-bit-noise", 300, 200, 256, noise),
        indexed("print-page", 640, 48, 8,
            [](uint32_t x, uint32_t y) { return y < 30 ? (x / 2 + y / 2) % 8 : 7; }),
        indexed("long-runs", 2000, 70, 16,
            [](uint32_t x, uint32_t y) { return x < 1500 ? y / 9 : (x ^ y) & 15; }),
        rgb("frame-smooth", 320, 200, false,
            [](uint32_t x, uint32_t y) { return (x * 0x00800000u) ^ (y << 16) ^ ((x + y) << 8); }),
        rgb("rgb-noise", 200, 100, false, noise),
        rgb("rgba", 17, 9, true,
            [](uint32_t x, uint32_t y) { return (noise(x, y) & 0xFFFFFF00u) | (x * 15); }),
        rgb("one-pixel", 1, 1, false, [](uint32_t, uint32_t) { return 0x12345600u; }),
    };
}

} // namespace png_samples

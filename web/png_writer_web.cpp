// The web version's PNG writer for the conversions (apps/png_codec.h): the machine's own
// encoder, as the browser has no libpng.
#include <array>
#include <cstdint>
#include <vector>

#include "apps/png_codec.h"
#include "machine/png_writer.h"

std::vector<uint8_t> indexed_png_bytes(
    int w, int h, const std::vector<uint8_t>& rows, const std::array<uint32_t, 16>& palette)
{
    std::array<pc::PngColour, 16> colours;
    for (size_t i = 0; i < colours.size(); ++i)
        colours[i] = { uint8_t(palette[i] >> 16), uint8_t(palette[i] >> 8), uint8_t(palette[i]) };
    const size_t stride = size_t(w + 1) / 2;
    std::vector<uint8_t> indices(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint8_t b = rows[size_t(y) * stride + size_t(x) / 2];
            indices[size_t(y) * size_t(w) + size_t(x)] = x & 1 ? b & 0x0F : b >> 4;
        }
    return pc::png_encode_indexed(uint32_t(w), uint32_t(h), colours, indices);
}

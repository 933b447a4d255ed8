// A small PNG writer for the machine's own pictures (the printer's pages): palette images
// in stored (uncompressed) deflate blocks, so it needs no compression library. Big
// files, but exact and quick to write.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace pc {

using PngColour = std::array<uint8_t, 3>; // red, green, blue

// A PNG file of `width` x `height` pixels, each an index into `palette` (at most 256
// colours; 16 or fewer are packed four bits a pixel). `indices` holds width * height
// bytes, rows top first.
std::vector<uint8_t> png_encode_indexed(uint32_t width, uint32_t height,
    std::span<const PngColour> palette, std::span<const uint8_t> indices);

// The checksums of the format, for the encoder and for tests that read PNG files back.
uint32_t png_crc32(std::span<const uint8_t> bytes, uint32_t crc = 0);
uint32_t png_adler32(std::span<const uint8_t> bytes);

} // namespace pc

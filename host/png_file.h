// The PNG files the suite writes: frames and screenshots, framed shots, prints, pictures
// and icons, every one through this encoder, made with the C++ standard library alone
// (host/deflate.h) so that every build writes them, the web's too. Reading PNG files is
// host/png_read.h's, through libpng.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "machine/machine.h"

namespace host {

using PngColour = std::array<uint8_t, 3>; // red, green, blue

// A picture of `width` x `height` pixels, each an index into `palette` (1 to 256 colours),
// as the bytes of a PNG file: packed 1, 2, 4 or 8 bits a pixel, as few as the palette
// needs, and its rows unfiltered, as libpng writes palette pictures. `indices` holds
// width * height bytes, rows top first, each below the palette's size. Empty when no PNG
// holds such a picture: no pixels, no colours or more than 256, too few indices.
std::vector<uint8_t> encode_indexed_png(uint32_t width, uint32_t height,
    std::span<const PngColour> palette, std::span<const uint8_t> indices);

// Rows of 8-bit RGB pixels (3 bytes each), or of RGBA (4, straight alpha), as the bytes of a
// PNG file: each row behind the filter that leaves the smallest sum of its bytes taken as
// signed, libpng's choice. Empty when `pixels` holds too few bytes or there are none.
std::vector<uint8_t> encode_rgb_png(uint32_t width, uint32_t height, std::span<const uint8_t> rgb);
std::vector<uint8_t> encode_rgba_png(
    uint32_t width, uint32_t height, std::span<const uint8_t> rgba);

// `frame` as the bytes of an 8-bit RGB PNG file of SCREEN_WIDTH x SCREEN_HEIGHT.
bool encode_frame_png(
    const pc::Frame& frame, std::vector<uint8_t>& out, std::string* error = nullptr);

// Writes `frame` as such a PNG file, whole or not at all (an earlier file of that name
// stays as it was). Returns false (with `error` set) when the file cannot be written.
bool write_frame_png(const std::string& path, const pc::Frame& frame, std::string* error = nullptr);

// An 8-bit RGB picture, rows top first.
struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb; // width * height * 3 bytes
};

// `image` as the bytes of an 8-bit RGB PNG file; false (with `error` set) for an image PNG
// cannot hold (no pixels, fewer bytes than its size says).
bool encode_png(const RgbImage& image, std::vector<uint8_t>& out, std::string* error = nullptr);

// Writes `image` as an 8-bit RGB PNG, whole or not at all; false (with `error` set) when it
// cannot be written.
bool write_png(const std::string& path, const RgbImage& image, std::string* error = nullptr);

// The machine printer's page as a PNG of its inks, for pc::set_print_picture_hook.
std::vector<uint8_t> print_picture_png(const pc::PrintedPage& page);

// How many of the pixels differ between two frames (0: the same picture).
size_t frame_pixels_differing(const pc::Frame& a, const pc::Frame& b);

} // namespace host

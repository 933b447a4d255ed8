// PNG pictures of frames: 320 x 200 RGB (or any RGB picture, such as the screen with its
// border) written with libpng, and read back so that tests can compare a frame with a
// golden picture kept in the repository.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "machine/machine.h"

namespace host {

// `frame` as the bytes of an 8-bit RGB PNG file of 320 x 200.
bool encode_frame_png(
    const pc::Frame& frame, std::vector<uint8_t>& out, std::string* error = nullptr);

// Writes `frame` as such a PNG file, whole or not at all (an earlier file of that name
// stays as it was). Returns false (with `error` set) when the file cannot be written.
bool write_frame_png(const std::string& path, const pc::Frame& frame, std::string* error = nullptr);

// Any PNG as 8-bit RGB rows, top first (palette, grey and alpha are converted).
struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb; // width * height * 3 bytes
};
bool read_png(const std::string& path, RgbImage& out, std::string* error = nullptr);

// `image` as the bytes of an 8-bit RGB PNG file.
bool encode_png(const RgbImage& image, std::vector<uint8_t>& out, std::string* error = nullptr);

// Rows of 8-bit RGBA pixels, straight alpha (the icon), as the bytes of a PNG file.
bool encode_rgba_png(int width, int height, const uint8_t* rgba, std::vector<uint8_t>& out,
    std::string* error = nullptr);

// Writes `image` as an 8-bit RGB PNG, whole or not at all; false (with `error` set) when it
// cannot be written.
bool write_png(const std::string& path, const RgbImage& image, std::string* error = nullptr);

// Reads a 320 x 200 PNG into a frame; false when the file is not one.
bool read_frame_png(const std::string& path, pc::Frame& out, std::string* error = nullptr);

// How many of the 64,000 pixels differ between two frames (0: the same picture).
size_t frame_pixels_differing(const pc::Frame& a, const pc::Frame& b);

} // namespace host

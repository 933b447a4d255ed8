// PNG files into the conversions (apps/picture_convert.h): any PNG decoded into pixels, with
// libpng. The browser decodes its own pictures and has no need of it.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "apps/picture_convert.h"

// Any PNG (every colour type and bit depth, interlaced or not) as 8-bit RGBA pixels, or a
// palette PNG as its indices and palette; false with `error` as the reason it cannot be read.
bool decode_png(std::span<const uint8_t> file, DecodedImage& out, std::string& error);

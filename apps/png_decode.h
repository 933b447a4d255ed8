// PNG files into the conversions (apps/picture_convert.h): picture_from_png and
// picture_from_png_file, with libpng. The browser decodes its own pictures and has no need
// of it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>

#include "apps/picture_convert.h"

// Where a PNG's bytes come from: memory, or a file read as it is decoded.
struct PngSource {
    std::span<const uint8_t> bytes; // when `file` is null
    std::FILE* file = nullptr;
};

// picture_from_png's picture of the PNG from `source`, decoded a band of rows at a time and
// read no further than the PNG can go; false with `error` as the reason it is refused.
// Throws std::bad_alloc when memory runs out.
bool decode_png(
    const PngSource& source, const ReductionOptions& options, PcPicture& out, std::string& error);

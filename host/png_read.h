// PNG files read back through libpng, on the desktop: the tests compare a frame with a golden
// picture kept in the repository, and read what the suite wrote. Every colour type reads.
#pragma once

#include <string>

#include "host/png_file.h"
#include "machine/machine.h"

namespace host {

// Any PNG as 8-bit RGB rows, top first (palette, grey and alpha are converted).
bool read_png(const std::string& path, RgbImage& out, std::string* error = nullptr);

// Reads a SCREEN_WIDTH x SCREEN_HEIGHT PNG into a frame; false when the file is not one.
bool read_frame_png(const std::string& path, pc::Frame& out, std::string* error = nullptr);

} // namespace host

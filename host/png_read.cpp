// PNG files read through libpng's simplified API, which handles every colour type and needs
// no setjmp handling of our own.
#include "host/png_read.h"

#include <png.h>

#include <cstring>

namespace host {

namespace {

    void set_error(std::string* error, const std::string& text)
    {
        if (error)
            *error = text;
    }

} // namespace

bool read_png(const std::string& path, RgbImage& out, std::string* error)
{
    png_image image;
    // libpng needs the struct zeroed and its version set before the read begins, or it refuses it.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        set_error(error, path + ": " + image.message);
        png_image_free(&image);
        return false;
    }
    // Set after the header is read, which fills in the file's own format; PNG_IMAGE_SIZE then
    // counts 3 bytes a pixel, so 2 x 2 gives 12.
    image.format = PNG_FORMAT_RGB;
    out.width = int(image.width);
    out.height = int(image.height);
    // The zeros matter: with no background passed, libpng blends transparent pixels onto what the
    // buffer holds, here black.
    out.rgb.assign(PNG_IMAGE_SIZE(image), 0);
    if (!png_image_finish_read(&image, nullptr, out.rgb.data(), 0, nullptr)) {
        set_error(error, path + ": " + image.message);
        png_image_free(&image);
        // Drops half-read rows; a failure to begin leaves `out` untouched instead.
        out = {};
        return false;
    }
    return true;
}

bool read_frame_png(const std::string& path, pc::Frame& out, std::string* error)
{
    RgbImage image;
    if (!read_png(path, image, error))
        return false;
    if (image.width != pc::SCREEN_WIDTH || image.height != pc::SCREEN_HEIGHT) {
        set_error(error,
            path + ": not a " + std::to_string(pc::SCREEN_WIDTH) + " x "
                + std::to_string(pc::SCREEN_HEIGHT) + " picture");
        return false;
    }
    // The size check above keeps this copy within the frame; its `border` keeps its old values.
    std::memcpy(&out.rgb[0][0][0], image.rgb.data(), image.rgb.size());
    return true;
}

} // namespace host

// PNG files through libpng's simplified API, which handles every colour type for reading
// and needs no setjmp handling of our own.
#include "host/png_file.h"

#include <png.h>

#include <cstring>

#include "machine/output_file.h"

namespace host {

namespace {

    constexpr int FRAME_WIDTH = pc::SCREEN_WIDTH;
    constexpr int FRAME_HEIGHT = pc::SCREEN_HEIGHT;

    void set_error(std::string* error, const std::string& text)
    {
        if (error)
            *error = text;
    }

    // An 8-bit RGB picture as the bytes of a PNG file, encoded in memory: the first call
    // measures, the second encodes into a buffer of that size.
    bool encode_rgb_png(int width, int height, const uint8_t* rgb, std::vector<uint8_t>& out,
        std::string* error, png_uint_32 format = PNG_FORMAT_RGB)
    {
        png_image image;
        std::memset(&image, 0, sizeof image);
        image.version = PNG_IMAGE_VERSION;
        image.width = png_uint_32(width);
        image.height = png_uint_32(height);
        image.format = format;
        png_alloc_size_t bytes = 0;
        const png_int_32 stride = png_int_32(PNG_IMAGE_ROW_STRIDE(image));
        if (png_image_write_to_memory(&image, nullptr, &bytes, 0, rgb, stride, nullptr)) {
            out.resize(bytes);
            if (png_image_write_to_memory(&image, out.data(), &bytes, 0, rgb, stride, nullptr)) {
                out.resize(bytes);
                return true;
            }
        }
        set_error(error, std::string("cannot encode the picture: ") + image.message);
        png_image_free(&image);
        out.clear();
        return false;
    }

    // Encoded in memory and written whole: libpng's own file writer removes the path it was
    // given when a write fails, which may be an earlier picture or a device.
    bool write_rgb_png(
        const std::string& path, int width, int height, const uint8_t* rgb, std::string* error)
    {
        std::vector<uint8_t> png;
        std::string why;
        if (!encode_rgb_png(width, height, rgb, png, &why)
            || !pc::write_file_whole(path, png, why)) {
            set_error(error, why);
            return false;
        }
        return true;
    }

} // namespace

bool encode_frame_png(const pc::Frame& frame, std::vector<uint8_t>& out, std::string* error)
{
    return encode_rgb_png(FRAME_WIDTH, FRAME_HEIGHT, &frame.rgb[0][0][0], out, error);
}

bool write_frame_png(const std::string& path, const pc::Frame& frame, std::string* error)
{
    return write_rgb_png(path, FRAME_WIDTH, FRAME_HEIGHT, &frame.rgb[0][0][0], error);
}

bool encode_rgba_png(
    int width, int height, const uint8_t* rgba, std::vector<uint8_t>& out, std::string* error)
{
    return encode_rgb_png(width, height, rgba, out, error, PNG_FORMAT_RGBA);
}

bool encode_png(const RgbImage& image, std::vector<uint8_t>& out, std::string* error)
{
    return encode_rgb_png(image.width, image.height, image.rgb.data(), out, error);
}

bool write_png(const std::string& path, const RgbImage& image, std::string* error)
{
    return write_rgb_png(path, image.width, image.height, image.rgb.data(), error);
}

bool read_png(const std::string& path, RgbImage& out, std::string* error)
{
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        set_error(error, path + ": " + image.message);
        png_image_free(&image);
        return false;
    }
    image.format = PNG_FORMAT_RGB;
    out.width = int(image.width);
    out.height = int(image.height);
    out.rgb.assign(PNG_IMAGE_SIZE(image), 0);
    if (!png_image_finish_read(&image, nullptr, out.rgb.data(), 0, nullptr)) {
        set_error(error, path + ": " + image.message);
        png_image_free(&image);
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
    if (image.width != FRAME_WIDTH || image.height != FRAME_HEIGHT) {
        set_error(error, path + ": not a 320 x 200 picture");
        return false;
    }
    std::memcpy(&out.rgb[0][0][0], image.rgb.data(), image.rgb.size());
    return true;
}

size_t frame_pixels_differing(const pc::Frame& a, const pc::Frame& b)
{
    size_t differing = 0;
    for (int y = 0; y < FRAME_HEIGHT; ++y)
        for (int x = 0; x < FRAME_WIDTH; ++x)
            if (std::memcmp(a.rgb[y][x], b.rgb[y][x], 3) != 0)
                ++differing;
    return differing;
}

} // namespace host

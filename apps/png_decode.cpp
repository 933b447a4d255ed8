// PNG files read through libpng's full API, every kind of them.
#include "apps/png_decode.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>

namespace {

constexpr size_t MESSAGE_BYTES = 200;

struct PngInput {
    std::span<const uint8_t> bytes;
    size_t at = 0;
};

void take_from(png_structp png, png_bytep data, size_t n)
{
    auto* in = static_cast<PngInput*>(png_get_io_ptr(png));
    if (n > in->bytes.size() - in->at)
        png_error(png, "the file ends early");
    std::memcpy(data, in->bytes.data() + in->at, n);
    in->at += n;
}

// libpng's error: its message kept, then back to decode_png's setjmp.
void keep_error(png_structp png, png_const_charp message)
{
    char* why = static_cast<char*>(png_get_error_ptr(png));
    std::snprintf(why, MESSAGE_BYTES, "not a PNG picture libpng can read: %s", message);
    png_longjmp(png, 1);
}

void ignore_warning(png_structp, png_const_charp) { }

// Every kind of PNG through libpng's full API: 16-bit samples scaled to 8 bits, grey made
// RGB, every sample taken as sRGB as the PNG's makers nearly always mean it (libpng's
// simplified API would take a 16-bit PNG without a gAMA chunk as linear light). Nothing in
// this frame that a longjmp would have to destroy is made after the setjmp.
bool decode_with_libpng(
    std::span<const uint8_t> file, DecodedImage& out, char (&why)[MESSAGE_BYTES])
{
    PngInput in { file };
    std::vector<png_bytep> rows;
    png_structp png
        = png_create_read_struct(PNG_LIBPNG_VER_STRING, why, keep_error, ignore_warning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        std::snprintf(why, MESSAGE_BYTES, "out of memory");
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &in, take_from);
    png_read_info(png, info);
    const png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
    const int type = png_get_color_type(png, info);
    if (uint64_t(w) * h > PNG_MAX_PIXELS) {
        std::snprintf(why, MESSAGE_BYTES, "%u x %u pixels, more than the 100 million png2pic takes",
            unsigned(w), unsigned(h));
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    size_t bytes_per_pixel = 4;
    if (type == PNG_COLOR_TYPE_PALETTE) {
        png_colorp plte = nullptr;
        int entries = 0;
        png_get_PLTE(png, info, &plte, &entries);
        png_bytep alpha = nullptr;
        int transparent = 0;
        png_get_tRNS(png, info, &alpha, &transparent, nullptr);
        out.palette_rgba.resize(size_t(entries) * 4);
        for (int i = 0; i < entries; ++i) {
            out.palette_rgba[4 * size_t(i)] = plte[i].red;
            out.palette_rgba[4 * size_t(i) + 1] = plte[i].green;
            out.palette_rgba[4 * size_t(i) + 2] = plte[i].blue;
            out.palette_rgba[4 * size_t(i) + 3] = i < transparent ? alpha[i] : 255;
        }
        png_set_packing(png);
        bytes_per_pixel = 1;
    } else {
        png_set_scale_16(png);
        png_set_expand(png);
        png_set_gray_to_rgb(png);
        png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    }
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    out.width = int(w);
    out.height = int(h);
    out.pixels.resize(size_t(w) * size_t(h) * bytes_per_pixel);
    rows.resize(h);
    for (png_uint_32 y = 0; y < h; ++y)
        rows[y] = out.pixels.data() + size_t(y) * size_t(w) * bytes_per_pixel;
    png_read_image(png, rows.data());
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

} // namespace

bool decode_png(std::span<const uint8_t> file, DecodedImage& out, std::string& error)
{
    char why[MESSAGE_BYTES] = {};
    if (decode_with_libpng(file, out, why))
        return true;
    error = why;
    return false;
}

bool picture_from_png(std::span<const uint8_t> png, const ReductionOptions& options, PcPicture& out,
    std::string& error)
{
    out = {};
    DecodedImage decoded;
    if (!decode_png(png, decoded, error))
        return false;
    picture_from_image(std::move(decoded), options, out);
    return true;
}

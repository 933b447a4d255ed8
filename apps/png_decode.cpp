// PNG files read through libpng's full API, every kind of them, a band of rows at a time:
// each band goes on into the picture being made before the next is decoded, so a picture's
// memory grows with its width, not its size.
#include "apps/png_decode.h"

#include <png.h>

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>

namespace {

constexpr size_t MESSAGE_BYTES = 200;
// Rows decoded at a time: as many as fit in this, one at least.
constexpr size_t BAND_BYTES = 256 * 1'024;

// libpng's error and memory pointer: the message of its error, and whether an allocation
// failed on the way.
struct PngTrouble {
    char why[MESSAGE_BYTES] = {};
    bool out_of_memory = false;
};

// The bytes libpng has taken, and how far it may go.
struct PngInput {
    PngSource source;
    uint64_t at = 0; // bytes taken so far
    uint64_t limit = PNG_MAX_HEAD_BYTES;
};

void take_from(png_structp png, png_bytep data, size_t n)
{
    auto* in = static_cast<PngInput*>(png_get_io_ptr(png));
    if (n > in->limit - std::min(in->at, in->limit))
        png_error(png, "the file runs on past the largest PNG of its size");
    if (std::FILE* f = in->source.file) {
        if (std::fread(data, 1, n, f) != n)
            png_error(png, std::ferror(f) ? "the file could not be read" : "the file ends early");
    } else {
        if (n > in->source.bytes.size() - in->at)
            png_error(png, "the file ends early");
        std::memcpy(data, in->source.bytes.data() + in->at, n);
    }
    in->at += n;
}

// libpng's error: its message kept, then back to the setjmp of the step under way.
void keep_error(png_structp png, png_const_charp message)
{
    auto* trouble = static_cast<PngTrouble*>(png_get_error_ptr(png));
    std::snprintf(trouble->why, MESSAGE_BYTES, "not a PNG picture libpng can read: %s", message);
    png_longjmp(png, 1);
}

void ignore_warning(png_structp, png_const_charp) { }

png_voidp allocate(png_structp png, png_alloc_size_t n)
{
    void* p = std::malloc(n);
    if (!p)
        static_cast<PngTrouble*>(png_get_mem_ptr(png))->out_of_memory = true;
    return p;
}

void release(png_structp, png_voidp p) { std::free(p); }

// One PNG being read, its libpng structures freed however the reading ends (an exception
// of the decoder's own allocations included).
struct PngReader {
    PngTrouble trouble;
    PngInput input;
    png_structp png = nullptr;
    png_infop info = nullptr;
    // From the header, before the transforms change what libpng tells of it.
    bool palette = false;
    int passes = 1; // 7 when interlaced
    uint64_t stored_bytes = 0; // the image data's size stored without compression

    explicit PngReader(const PngSource& from)
        : input { from }
    {
        png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, &trouble, keep_error, ignore_warning,
            &trouble, allocate, release);
        info = png ? png_create_info_struct(png) : nullptr;
        if (!info)
            throw std::bad_alloc();
        png_set_read_fn(png, &input, take_from);
    }
    ~PngReader() { png_destroy_read_struct(&png, &info, nullptr); }
    PngReader(const PngReader&) = delete;
    PngReader& operator=(const PngReader&) = delete;
};

// The size of the image data of a PNG of that header stored without compression (filter
// bytes, deflate's stored blocks and zlib's frame included), for the largest file it may be.
uint64_t stored_image_bytes(const PngReader& r)
{
    const uint64_t w = png_get_image_width(r.png, r.info), h = png_get_image_height(r.png, r.info);
    const uint64_t bits
        = uint64_t(png_get_bit_depth(r.png, r.info)) * png_get_channels(r.png, r.info);
    // An interlaced picture's seven passes have up to fifteen rows' filter and padding bytes
    // more than the picture's own rows.
    const uint64_t raw = h * ((w * bits + 7) / 8 + 1) + 15 * (h + 1);
    return raw + 5 * (raw / 65'535 + 1) + 6;
}

// The steps of reading that libpng may leave by its longjmp, each under a setjmp of its own.
// Their frames hold nothing that a longjmp would have to destroy.

// The header and the chunks before the image data, then the transforms: 16-bit samples
// scaled to 8 bits, grey made RGB, every sample taken as sRGB as the PNG's makers nearly
// always mean it (libpng's simplified API would take a 16-bit PNG without a gAMA chunk as
// linear light); a palette PNG as one index a pixel.
bool read_header(PngReader& r)
{
    if (setjmp(png_jmpbuf(r.png)))
        return false;
    png_read_info(r.png, r.info);
    r.stored_bytes = stored_image_bytes(r);
    r.palette = png_get_color_type(r.png, r.info) == PNG_COLOR_TYPE_PALETTE;
    if (r.palette) {
        png_set_packing(r.png);
    } else {
        png_set_scale_16(r.png);
        png_set_expand(r.png);
        png_set_gray_to_rgb(r.png);
        png_set_add_alpha(r.png, 0xFF, PNG_FILLER_AFTER);
    }
    r.passes = png_set_interlace_handling(r.png);
    png_read_update_info(r.png, r.info);
    return true;
}

// The next `count` rows of a PNG that is not interlaced, or every pass of an interlaced one
// over the whole picture.
bool read_rows(PngReader& r, png_bytepp rows, png_uint_32 count, int passes)
{
    if (setjmp(png_jmpbuf(r.png)))
        return false;
    for (int pass = 0; pass < passes; ++pass)
        png_read_rows(r.png, rows, nullptr, count);
    return true;
}

// libpng's reason, or out of memory as the exception the rest of the decoder throws.
bool refused(const PngReader& r, std::string& error)
{
    if (r.trouble.out_of_memory)
        throw std::bad_alloc();
    error = r.trouble.why;
    return false;
}

} // namespace

bool decode_png(
    const PngSource& source, const ReductionOptions& options, PcPicture& out, std::string& error)
{
    out = {};
    PngReader r(source);
    if (!read_header(r))
        return refused(r, error);
    const png_uint_32 w = png_get_image_width(r.png, r.info),
                      h = png_get_image_height(r.png, r.info);
    const bool interlaced = r.passes > 1;
    if (uint64_t(w) * h > PNG_MAX_PIXELS) {
        error = std::to_string(w) + " x " + std::to_string(h)
            + " pixels, more than the 100 million png2pic takes";
        return false;
    }
    if (interlaced && uint64_t(w) * h > PNG_MAX_INTERLACED_PIXELS) {
        error = std::to_string(w) + " x " + std::to_string(h)
            + " pixels interlaced, more than the 16,777,216 png2pic takes of an interlaced PNG";
        return false;
    }
    // What is left of the file is the image data, stored at worst without compression in
    // chunks of a dozen bytes or more; the rest of the file after it is never read.
    r.input.limit = r.input.at + 2 * r.stored_bytes + (uint64_t(1) << 20);

    std::vector<uint8_t> palette_rgba; // empty unless the PNG is a palette one
    if (r.palette) {
        png_colorp plte = nullptr;
        int entries = 0;
        png_get_PLTE(r.png, r.info, &plte, &entries);
        png_bytep alpha = nullptr;
        int transparent = 0;
        png_get_tRNS(r.png, r.info, &alpha, &transparent, nullptr);
        palette_rgba.resize(size_t(entries) * 4);
        for (int i = 0; i < entries; ++i) {
            palette_rgba[4 * size_t(i)] = plte[i].red;
            palette_rgba[4 * size_t(i) + 1] = plte[i].green;
            palette_rgba[4 * size_t(i) + 2] = plte[i].blue;
            palette_rgba[4 * size_t(i) + 3] = i < transparent ? alpha[i] : 255;
        }
    }
    PictureFromRows picture(int(w), int(h), std::move(palette_rgba), options);
    // Rows in bands (the whole picture when it is interlaced, since every pass goes over it),
    // each as RGBA or one index a pixel.
    const size_t row_bytes = png_get_rowbytes(r.png, r.info);
    const png_uint_32 band_rows = interlaced
        ? h
        : png_uint_32(std::clamp<size_t>(BAND_BYTES / std::max<size_t>(row_bytes, 1), 1, h));
    std::vector<uint8_t> band(row_bytes * band_rows);
    std::vector<png_bytep> rows(band_rows);
    for (png_uint_32 i = 0; i < band_rows; ++i)
        rows[i] = band.data() + size_t(i) * row_bytes;
    for (png_uint_32 y = 0; y < h; y += band_rows) {
        const png_uint_32 count = std::min(band_rows, h - y);
        if (!read_rows(r, rows.data(), count, r.passes))
            return refused(r, error);
        for (png_uint_32 i = 0; i < count; ++i)
            picture.add_row(rows[i]);
    }
    picture.finish(out);
    return true;
}

bool picture_from_png(std::span<const uint8_t> png, const ReductionOptions& options, PcPicture& out,
    std::string& error)
{
    return decode_png({ .bytes = png }, options, out, error);
}

bool picture_from_png_file(
    const std::string& path, const ReductionOptions& options, PcPicture& out, std::string& error)
{
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        error = path + ": a folder, not a file";
        return false;
    }
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    // Closed however the reading ends.
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> closing(f, std::fclose);
    if (decode_png({ .file = f }, options, out, error))
        return true;
    error = path + ": " + error;
    return false;
}

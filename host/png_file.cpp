// PNG files in their simplest complete form: signature, IHDR, PLTE for a palette, one IDAT
// of the filtered rows compressed by host/deflate.h, IEND.
#include "host/png_file.h"

#include <cstdlib>
#include <cstring>
#include <limits>

#include "host/deflate.h"
#include "machine/output_file.h"

namespace host {

namespace {

    constexpr std::array<uint8_t, 8> PNG_SIGNATURE
        = { 0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A };
    constexpr uint8_t COLOUR_TYPE_RGB = 2;
    constexpr uint8_t COLOUR_TYPE_PALETTE = 3;
    constexpr uint8_t COLOUR_TYPE_RGBA = 6;
    // An index is one byte in the picture data, so a palette can hold no more colours than this;
    // encode_indexed_png refuses larger ones.
    constexpr size_t PALETTE_MAX_COLOURS = 256;
    // A side of a PNG is at most 2^31 - 1; the suite's pictures are far smaller, and a
    // picture is held in memory whole.
    constexpr uint32_t SIDE_MAX = uint32_t(std::numeric_limits<int32_t>::max());

    // The values are the filter type bytes PNG puts in front of each row, and filtered_rows also
    // uses them as indices into its candidates, so their order is fixed.
    enum Filter : uint8_t { NONE, SUB, UP, AVERAGE, PAETH };

    void set_error(std::string* error, const std::string& text)
    {
        if (error)
            *error = text;
    }

    // PNG stores its numbers with the highest byte first: 320 is written as 00 00 01 40.
    void put_u32(std::vector<uint8_t>& out, uint32_t v)
    {
        for (int shift = 24; shift >= 0; shift -= 8)
            out.push_back(uint8_t(v >> shift));
    }

    // Taking the type as an array of five chars lets only a four-letter literal compile; its
    // closing zero is left out of the file.
    void put_chunk(std::vector<uint8_t>& out, const char (&type)[5], std::span<const uint8_t> data)
    {
        // The length counts the data alone, without the type or the checksum.
        put_u32(out, uint32_t(data.size()));
        // An offset rather than a pointer, because the inserts below may move the vector's
        // storage.
        const size_t type_at = out.size();
        out.insert(out.end(), type, type + 4);
        out.insert(out.end(), data.begin(), data.end());
        // The checksum covers type and data but not the length in front of them. It is worked out
        // in full before put_u32 appends to the same vector.
        put_u32(out, crc32(std::span(out).subspan(type_at)));
    }

    // The buffer may be larger than the picture needs, but not smaller. Widening before the
    // multiplication matters: 65536 by 65536 would wrap to 0 in 32 bits. With a 64-bit size_t even
    // two sides of SIDE_MAX at 4 bytes a pixel stay just below 2^64.
    bool fits(uint32_t width, uint32_t height, size_t bytes_per_pixel, size_t bytes_given)
    {
        return width > 0 && height > 0 && width <= SIDE_MAX && height <= SIDE_MAX
            && size_t(width) * height * bytes_per_pixel <= bytes_given;
    }

    // Expects each row to start with its filter byte already. The order of the chunks is part of
    // the format: IHDR first, PLTE before IDAT, IEND last.
    std::vector<uint8_t> png_file(uint32_t width, uint32_t height, uint8_t bit_depth,
        uint8_t colour_type, std::span<const PngColour> palette, std::span<const uint8_t> rows)
    {
        std::vector<uint8_t> idat = zlib_compress(rows);
        std::vector<uint8_t> out(PNG_SIGNATURE.begin(), PNG_SIGNATURE.end());
        out.reserve(idat.size() + palette.size() * 3 + 64);
        std::vector<uint8_t> header;
        put_u32(header, width);
        put_u32(header, height);
        // The three zeros are the compression method, the filter method and no interlacing.
        header.insert(header.end(), { bit_depth, colour_type, 0, 0, 0 });
        put_chunk(out, "IHDR", header);
        if (!palette.empty()) {
            std::vector<uint8_t> plte;
            for (const PngColour& c : palette)
                plte.insert(plte.end(), c.begin(), c.end());
            put_chunk(out, "PLTE", plte);
        }
        put_chunk(out, "IDAT", idat);
        put_chunk(out, "IEND", {});
        return out;
    }

    // Picks whichever of left (a), up (b) and upper left (c) lies nearest to a + b - c. With 10,
    // 20 and 12 the estimate is 18, the distances are 8, 2 and 6, and the result is 20. Ties go to
    // a, then b; a decoder repeats this choice, so another order would corrupt the picture.
    uint8_t paeth(uint8_t a, uint8_t b, uint8_t c)
    {
        const int p = int(a) + int(b) - int(c);
        // The local pc hides the namespace of that name until the function ends.
        const int pa = std::abs(p - int(a)), pb = std::abs(p - int(b)), pc = std::abs(p - int(c));
        return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
    }

    // The rows of 8-bit pixels of `bpp` bytes, each behind the filter whose bytes, taken as
    // signed, sum to the least (the first of equals).
    std::vector<uint8_t> filtered_rows(
        uint32_t width, uint32_t height, size_t bpp, std::span<const uint8_t> pixels)
    {
        const size_t row_bytes = size_t(width) * bpp;
        std::vector<uint8_t> out;
        out.reserve((row_bytes + 1) * height);
        // Stands in for the row above the first one, which PNG takes as zeros.
        const std::vector<uint8_t> zero_row(row_bytes, 0);
        std::array<std::vector<uint8_t>, 5> tried;
        for (std::vector<uint8_t>& t : tried)
            t.resize(row_bytes);
        for (uint32_t y = 0; y < height; ++y) {
            const uint8_t* row = pixels.data() + size_t(y) * row_bytes;
            // Predictions come from the unfiltered pixels above, since those are what a decoder
            // has restored by then.
            const uint8_t* up = y > 0 ? row - row_bytes : zero_row.data();
            for (size_t i = 0; i < row_bytes; ++i) {
                // The same channel of the pixel to the left, so bpp bytes back; zero at the left
                // edge.
                const uint8_t left = i >= bpp ? row[i - bpp] : 0;
                const uint8_t up_left = i >= bpp ? up[i - bpp] : 0;
                tried[NONE][i] = row[i];
                // Differences wrap modulo 256, and the decoder's addition wraps back: 5 - 10 is
                // stored as 251.
                tried[SUB][i] = uint8_t(row[i] - left);
                tried[UP][i] = uint8_t(row[i] - up[i]);
                // The sum is taken as int: 200 and 100 average to 150, where a sum cut to a byte
                // would give 22.
                tried[AVERAGE][i] = uint8_t(row[i] - (left + up[i]) / 2);
                tried[PAETH][i] = uint8_t(row[i] - paeth(left, up[i], up_left));
            }
            size_t best = NONE;
            uint64_t best_sum = std::numeric_limits<uint64_t>::max();
            for (size_t f = NONE; f <= PAETH; ++f) {
                uint64_t sum = 0;
                // A stored 251 stands for -5 and so adds 5 to the sum.
                for (uint8_t b : tried[f])
                    sum += b < 128 ? b : 256u - b;
                if (sum < best_sum) {
                    best_sum = sum;
                    best = f;
                }
            }
            out.push_back(uint8_t(best));
            out.insert(out.end(), tried[best].begin(), tried[best].end());
        }
        return out;
    }

    // A row of indices packed BITS (1, 2 or 4) a pixel, the leftmost in the highest bits of
    // its byte: whole bytes in a loop the compiler unrolls, then the last part byte.
    template <int BITS> void pack_row(const uint8_t* in, uint32_t width, uint8_t* out)
    {
        constexpr uint32_t PER_BYTE = 8 / BITS;
        constexpr uint8_t MASK = (1 << BITS) - 1;
        const uint32_t whole = width / PER_BYTE;
        for (uint32_t b = 0; b < whole; ++b, in += PER_BYTE) {
            uint32_t byte = 0;
            // At 2 bits, the indices 1, 2, 3, 0 become 0x6C. The mask keeps a too large index from
            // spilling into its neighbours' bits.
            for (uint32_t i = 0; i < PER_BYTE; ++i)
                byte = (byte << BITS) | (in[i] & MASK);
            out[b] = uint8_t(byte);
        }
        if (const uint32_t rest = width % PER_BYTE) {
            uint32_t byte = 0;
            // Runs over the whole byte so that the last pixels still end up in the high bits, with
            // zeros behind them; the test on rest also stops it reading past the row. At 1 bit and
            // width 10, two pixels land in the top two bits.
            for (uint32_t i = 0; i < PER_BYTE; ++i)
                byte = (byte << BITS) | (i < rest ? in[i] & MASK : 0);
            out[whole] = uint8_t(byte);
        }
    }

    // The encoders report a refused picture as an empty vector; here that becomes false and a
    // message. The caller's buffer is replaced either way.
    bool encoded(std::vector<uint8_t> png, std::vector<uint8_t>& out, std::string* error)
    {
        out = std::move(png);
        if (out.empty())
            set_error(error, "cannot encode the picture: no PNG holds its size");
        return !out.empty();
    }

    // Encoded in memory and written whole.
    bool write_whole(const std::string& path, std::span<const uint8_t> png, std::string* error)
    {
        // The writer needs a string to put its reason in, while the caller's error may be null.
        std::string why;
        if (!pc::write_file_whole(path, png, why)) {
            set_error(error, why);
            return false;
        }
        return true;
    }

    // A view into the caller's frame, valid only as long as the frame is. It relies on rgb being
    // one contiguous array, whose sizeof is the whole picture.
    std::span<const uint8_t> frame_bytes(const pc::Frame& frame)
    {
        return { &frame.rgb[0][0][0], sizeof frame.rgb };
    }

} // namespace

std::vector<uint8_t> encode_indexed_png(uint32_t width, uint32_t height,
    std::span<const PngColour> palette, std::span<const uint8_t> indices)
{
    if (palette.empty() || palette.size() > PALETTE_MAX_COLOURS
        || !fits(width, height, 1, indices.size()))
        return {};
    // The smallest depth that can number every colour: 3 colours take 2 bits, 17 take 8.
    const uint8_t bit_depth = palette.size() <= 2 ? 1
        : palette.size() <= 4                     ? 2
        : palette.size() <= 16                    ? 4
                                                  : 8;
    // Rounded up to whole bytes, as each row starts on a new one: 10 pixels at 1 bit take 2 bytes.
    const size_t row_bytes = (size_t(width) * bit_depth + 7) / 8;
    std::vector<uint8_t> rows((row_bytes + 1) * height, 0); // filter byte 0: none
    for (uint32_t y = 0; y < height; ++y) {
        const uint8_t* in = indices.data() + size_t(y) * width;
        // The last + 1 steps over the row's filter byte.
        uint8_t* out = rows.data() + size_t(y) * (row_bytes + 1) + 1;
        switch (bit_depth) {
        case 1:
            pack_row<1>(in, width, out);
            break;
        case 2:
            pack_row<2>(in, width, out);
            break;
        case 4:
            pack_row<4>(in, width, out);
            break;
        default:
            std::memcpy(out, in, width);
            break;
        }
    }
    return png_file(width, height, bit_depth, COLOUR_TYPE_PALETTE, palette, rows);
}

std::vector<uint8_t> encode_rgb_png(uint32_t width, uint32_t height, std::span<const uint8_t> rgb)
{
    if (!fits(width, height, 3, rgb.size()))
        return {};
    // The 3 given to the filter must match the colour type and depth, because a decoder derives
    // its own step to the left pixel from those.
    return png_file(width, height, 8, COLOUR_TYPE_RGB, {}, filtered_rows(width, height, 3, rgb));
}

std::vector<uint8_t> encode_rgba_png(uint32_t width, uint32_t height, std::span<const uint8_t> rgba)
{
    if (!fits(width, height, 4, rgba.size()))
        return {};
    return png_file(width, height, 8, COLOUR_TYPE_RGBA, {}, filtered_rows(width, height, 4, rgba));
}

bool encode_frame_png(const pc::Frame& frame, std::vector<uint8_t>& out, std::string* error)
{
    return encoded(
        encode_rgb_png(pc::SCREEN_WIDTH, pc::SCREEN_HEIGHT, frame_bytes(frame)), out, error);
}

bool write_frame_png(const std::string& path, const pc::Frame& frame, std::string* error)
{
    std::vector<uint8_t> png;
    // The file is written only once encoding has succeeded, so a refused picture never touches the
    // path.
    return encode_frame_png(frame, png, error) && write_whole(path, png, error);
}

bool encode_png(const RgbImage& image, std::vector<uint8_t>& out, std::string* error)
{
    // The sides are signed and are checked before the casts, which would turn -1 into 4294967295.
    if (image.width <= 0 || image.height <= 0)
        return encoded({}, out, error);
    return encoded(
        encode_rgb_png(uint32_t(image.width), uint32_t(image.height), image.rgb), out, error);
}

bool write_png(const std::string& path, const RgbImage& image, std::string* error)
{
    std::vector<uint8_t> png;
    return encode_png(image, png, error) && write_whole(path, png, error);
}

// The inks serve as the palette and the dots as indices into it. A page that cannot be encoded
// gives an empty vector, with no message.
std::vector<uint8_t> print_picture_png(const pc::PrintedPage& page)
{
    return encode_indexed_png(page.width, page.height, page.inks, page.dots);
}

// A pixel counts once however many of its three channels differ; 0 means the pictures are
// identical.
size_t frame_pixels_differing(const pc::Frame& a, const pc::Frame& b)
{
    size_t differing = 0;
    for (int y = 0; y < pc::SCREEN_HEIGHT; ++y)
        for (int x = 0; x < pc::SCREEN_WIDTH; ++x)
            if (std::memcmp(a.rgb[y][x], b.rgb[y][x], 3) != 0)
                ++differing;
    return differing;
}

} // namespace host

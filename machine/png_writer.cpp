// PNG writing with stored deflate blocks: signature, IHDR, PLTE, one IDAT, IEND.
#include "machine/png_writer.h"

#include <algorithm>

namespace pc {

namespace {

    constexpr std::array<uint8_t, 8> PNG_SIGNATURE
        = { 0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A };
    // A stored block's length field has 16 bits, so longer data must be split.
    constexpr size_t STORED_BLOCK_MAX_BYTES = 65'535;
    constexpr uint8_t COLOUR_TYPE_PALETTE = 3;

    // Entry n is the CRC register after the byte n has been shifted through it bit by bit, low bit
    // first, so png_crc32 can take a whole byte per step.
    constexpr std::array<uint32_t, 256> make_crc_table()
    {
        std::array<uint32_t, 256> table = {};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            table[n] = c;
        }
        return table;
    }
    constexpr std::array<uint32_t, 256> CRC_TABLE = make_crc_table();

    void put_u32_be(std::vector<uint8_t>& out, uint32_t v)
    {
        for (int shift = 24; shift >= 0; shift -= 8)
            out.push_back(uint8_t(v >> shift));
    }

    void put_chunk(std::vector<uint8_t>& out, const char (&type)[5], std::span<const uint8_t> data)
    {
        put_u32_be(out, uint32_t(data.size()));
        // The length counts the data alone, while the CRC covers type and data; the mark is set
        // after the length to leave it out of the checksum.
        size_t type_at = out.size();
        // Four characters only: the literal's terminating zero must not reach the file.
        out.insert(out.end(), type, type + 4);
        out.insert(out.end(), data.begin(), data.end());
        put_u32_be(out, png_crc32(std::span(out).subspan(type_at)));
    }

} // namespace

uint32_t png_crc32(std::span<const uint8_t> bytes, uint32_t crc)
{
    // Undoes the final inversion of an earlier result, so passing that result as `crc` continues
    // the sum over further bytes; the default 0 starts from all ones.
    uint32_t c = crc ^ 0xFFFFFFFFu;
    for (uint8_t b : bytes)
        c = CRC_TABLE[(c ^ b) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

uint32_t png_adler32(std::span<const uint8_t> bytes)
{
    uint32_t a = 1, b = 0;
    for (uint8_t byte : bytes) {
        // Reducing at every byte keeps both sums below 65,521, so neither can overflow however
        // long the input is.
        a = (a + byte) % 65'521;
        b = (b + a) % 65'521;
    }
    return (b << 16) | a;
}

std::vector<uint8_t> png_encode_indexed(uint32_t width, uint32_t height,
    std::span<const PngColour> palette, std::span<const uint8_t> indices)
{
    const uint8_t bit_depth = palette.size() <= 16 ? 4 : 8;
    // An odd width rounds up to a whole byte: 5 pixels at four bits take 3 bytes.
    const size_t row_bytes = bit_depth == 4 ? (width + 1) / 2 : width;

    // The raw image data: each row behind its filter byte (0: none).
    std::vector<uint8_t> raw;
    raw.reserve((row_bytes + 1) * height);
    for (uint32_t y = 0; y < height; ++y) {
        raw.push_back(0);
        const uint8_t* row = indices.data() + size_t(y) * width;
        if (bit_depth == 8) {
            raw.insert(raw.end(), row, row + width);
        } else {
            for (uint32_t x = 0; x < width; x += 2) {
                uint8_t right = x + 1 < width ? row[x + 1] : 0;
                // The left pixel goes in the high four bits: indices 3 and 10 give 0x3A.
                raw.push_back(uint8_t((row[x] << 4) | (right & 0x0F)));
            }
        }
    }

    // zlib stream: header, stored blocks (BFINAL on the last), Adler-32 of the raw data.
    std::vector<uint8_t> z = { 0x78, 0x01 };
    size_t at = 0;
    // The body runs at least once, so even empty data gets its final block. A 640 x 400 image at
    // four bits has 321 * 400 = 128,400 raw bytes, split into blocks of 65,535 and 62,865.
    do {
        size_t n = std::min(STORED_BLOCK_MAX_BYTES, raw.size() - at);
        z.push_back(at + n == raw.size() ? 1 : 0);
        // Length and its complement go low byte first, unlike the big-endian PNG fields and the
        // Adler-32.
        z.push_back(uint8_t(n & 0xFF));
        z.push_back(uint8_t(n >> 8));
        z.push_back(uint8_t(~n & 0xFF));
        z.push_back(uint8_t((~n >> 8) & 0xFF));
        z.insert(z.end(), raw.begin() + long(at), raw.begin() + long(at + n));
        at += n;
    } while (at < raw.size());
    put_u32_be(z, png_adler32(raw));

    std::vector<uint8_t> out(PNG_SIGNATURE.begin(), PNG_SIGNATURE.end());
    std::vector<uint8_t> header;
    put_u32_be(header, width);
    put_u32_be(header, height);
    header.insert(header.end(), { bit_depth, COLOUR_TYPE_PALETTE, 0, 0, 0 });
    put_chunk(out, "IHDR", header);
    std::vector<uint8_t> plte;
    for (const PngColour& c : palette)
        plte.insert(plte.end(), c.begin(), c.end());
    // The palette must come before the image data that refers to it.
    put_chunk(out, "PLTE", plte);
    put_chunk(out, "IDAT", z);
    put_chunk(out, "IEND", {});
    return out;
}

} // namespace pc

// The zlib stream (RFC 1950) of deflate (RFC 1951) that a PNG file's image data is, made
// with the C++ standard library alone, so that every build of the suite writes its own PNG
// files, the web's too. It compresses as zlib's default level does: LZ77 matches found
// through hash chains in the 32 KB window with lazy matching, and each block of symbols in
// the shortest of its own Huffman codes, the fixed codes or stored bytes.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace host {

// `data` compressed as one zlib stream: its header, deflate blocks and Adler-32.
std::vector<uint8_t> zlib_compress(std::span<const uint8_t> data);

// The checksums of the formats: zlib's Adler-32 and the CRC-32 of PNG's chunks, each
// continued from an earlier value (the default starts afresh).
uint32_t adler32(std::span<const uint8_t> data, uint32_t adler = 1);
uint32_t crc32(std::span<const uint8_t> data, uint32_t crc = 0);

} // namespace host

// The .PIC picture format and its compression, shared by both programs: the 38-byte
// PicHeader read and written byte by byte, the four visiting orders of the region, the
// run-length compressor with its choice of method, the decompressor with direct and widened
// placement, and whole picture files read from and written to memory. The same operations
// over DOS, with the messages the user sees, are picfile/picture_file.
#pragma once

#include <cstddef>
#include <cstdint>

#include "display/raster.h"

// clang-format off
// PicHeader on the disk; multi-byte fields little-endian.
//   0   4  signature 0xFF 0x80 0xC9 0xC7 (written, never tested)
//   4   2  body offset: 38 + length of the text block
//   6   1  reserved, written 0
//   7   1  method 0..4
//   8   1  video mode: 9 direct; 0 direct as well; any other value widened (4 colours)
//   9   2  first byte column        11  2  end byte column, exclusive
//   13  2  first row                15  2  end row, exclusive
//   17  1  palette size flag: 0 entries 0..3 only, else all 16
//   18 16  palette, one gate-array colour a byte
//   34  2  body end: body offset + body length, the file's length
//   36  2  reserved: kept from the last header read, written back as it stands
// clang-format on
constexpr uint16_t PIC_HEADER_BYTES = 38;
constexpr uint8_t PIC_SIGNATURE[4] = { 0xFF, 0x80, 0xC9, 0xC7 };
constexpr int TEXT_BLOCK_STRINGS = 4;
constexpr uint16_t TEXT_STRING_MAX_BYTES = 41; // a string without its NUL ends after this many
constexpr uint16_t TEXT_BLOCK_MAX_BYTES = TEXT_BLOCK_STRINGS * TEXT_STRING_MAX_BYTES; // 164
constexpr uint16_t RAW_BODY_BYTES = 32'768; // method 0: video memory, bank gaps included
constexpr uint16_t REGION_MAX_COLUMNS = 160; // byte columns of a row on the screen
constexpr uint16_t WIDENED_MAX_COLUMNS = 80; // a 4-colour file's byte columns of a row
constexpr uint16_t REGION_MAX_ROWS = 200;
constexpr uint32_t PIC_FILE_MAX_BYTES = PIC_HEADER_BYTES + TEXT_BLOCK_MAX_BYTES + RAW_BODY_BYTES;

// Methods: the body raw, or compressed in one of four visiting orders of the region.
constexpr uint8_t METHOD_RAW = 0; // video memory in address order
constexpr uint8_t METHOD_COLUMNS = 1; // each byte column, rows first to last
constexpr uint8_t METHOD_ROWS = 2; // each row, byte columns first to last
constexpr uint8_t METHOD_COLUMNS_INTERLEAVED = 3; // each column: rows first, first + 2, ...,
                                                  // then first + 1, first + 3, ...
constexpr uint8_t METHOD_ROWS_INTERLEAVED = 4; // each row: columns first, first + 2, ...,
                                               // then first + 1, first + 3, ...
constexpr uint8_t LAST_METHOD = 4;

// Where a decompressed byte goes.
constexpr uint8_t PLACEMENT_DIRECT = 0; // to byte column x of row y
constexpr uint8_t PLACEMENT_WIDENED = 1; // four 2-bit pixels to byte columns 2x and 2x + 1

// clang-format off
// Control bytes of the compressed stream; n = c & 0x7F.
//   0x81..0xFF  literal run: n bytes follow
//   0x01..0x7F  repeat run: one byte follows, placed n times
//   0x80        literal run, long count: count high byte, low byte, then the bytes
//   0x00        repeat run, long count: count high byte, low byte, then the byte
// A long count of 0 stands for 65,536. The writer uses the long form from 128 on.
// clang-format on
constexpr uint8_t LITERAL_RUN = 0x80;
constexpr uint8_t RUN_COUNT_BITS = 0x7F;
constexpr uint32_t SHORT_RUN_MAX = 127;
constexpr uint32_t LONG_COUNT_ZERO = 65'536;

// The header's fields as the program uses them; the buffer starts all zero.
struct PicHeader {
    uint8_t signature[4] = {};
    uint16_t body_offset = 0;
    uint8_t reserved = 0;
    uint8_t method = 0;
    uint8_t video_mode = 0;
    uint16_t first_column = 0, end_column = 0;
    uint16_t first_row = 0, end_row = 0;
    uint8_t palette_size_flag = 0;
    uint8_t palette[16] = {};
    uint16_t body_end = 0;
    uint8_t reserved_end[2] = {}; // offsets 36 and 37: zero until a picture has been read
};

// What lasts from one picture file to the next for the whole run: the header buffer (its
// bytes 36 and 37 pass from the last picture read to the next one written) and the text
// block, four NUL-terminated strings that the system never composes: the last picture
// read's, or four empty strings before any.
struct PicFileState {
    PicHeader header;
    uint8_t text_block[TEXT_BLOCK_MAX_BYTES] = {};
};

// The working state of the operations of this format: the region (byte columns and rows,
// end exclusive), the current position and interleave phase of the visiting order, the
// method, the lengths, the placement, and the counters of the two passes.
struct PicCodecState {
    uint16_t first_column = 0, end_column = REGION_MAX_COLUMNS;
    uint16_t first_row = 0, end_row = REGION_MAX_ROWS;
    uint16_t column = 0, row = 0;
    uint8_t phase = 0; // methods 3 and 4: 0 the even steps from the start, 1 the odd ones
    uint8_t method = METHOD_RAW;
    uint16_t body_length = 0;
    uint16_t text_length = 0;
    uint8_t placement = PLACEMENT_DIRECT;
    uint16_t output_count = 0; // bytes the compressor has produced
    uint8_t counting_only = 0; // the compressor stores nothing
    uint16_t input_index = 0; // body bytes the decompressor has taken
};
extern PicCodecState pic_codec;

// ---- the header and the text block ------------------------------------------------------

// The 38 bytes of a header into its fields, and back.
void get_pic_header(const uint8_t* bytes, PicHeader& header);
void put_pic_header(const PicHeader& header, uint8_t* bytes);

// The length the writer gives a text block: four strings, each ending after its NUL or
// after 41 bytes when no NUL comes first; 4 to 164 bytes.
uint16_t measure_text_block(const uint8_t* block);

// ---- the visiting orders --------------------------------------------------------------

// Puts the position at (first column, first row), phase 0. False when the region is empty
// (first at or past end in either direction): then nothing is visited.
bool visit_start(uint8_t method);
// Advances the position by the method's step: false when the region is finished. In
// methods 3 and 4 a phase with no position in the region (a region one row or one column
// wide has no odd steps) is passed over. `method` is 1..4.
bool visit_step(uint8_t method);

// ---- compression and decompression over memory ----------------------------------------

// Visits pic_codec's region of `page` (32 KB laid out like video memory) in `method`'s order
// (1..4) and produces the compressed stream into `body`, storing at most `capacity` bytes
// (nothing when `body` is null). Returns the stream's length, which is counted in full.
uint16_t compress_page(const uint8_t* page, uint8_t method, uint8_t* body, uint32_t capacity);
// Runs the four trial compressions of `page` counting only, takes the shortest (ties to the
// lower method, method 0 unless one gets below 32,768 bytes), sets pic_codec's method and
// body length, and for methods 1..4 stores the body into `body` (32,768 bytes of room).
void choose_method_for(const uint8_t* page, uint8_t* body);
// Decodes `body_length` bytes of `body` into pic_codec's region of `page` in `method`'s
// order, placed directly or widened: 0 when the region has been filled (whatever remains
// of the run and of the body), 1 when the body ran out first or the method is not 1..4.
uint16_t decompress_body(
    const uint8_t* body, uint16_t body_length, uint8_t method, uint8_t placement, uint8_t* page);

// The same over the screen and picture_copy, as saving and loading use them.
// compress_region: the screen's region into picture_copy (or counting only).
uint16_t compress_region(uint8_t method, uint8_t counting_only);
// choose_method: the screen's picture, the body left in picture_copy for methods 1..4.
void choose_method();
// decompress_region: pic_codec.body_length bytes of picture_copy onto the screen.
uint16_t decompress_region(uint8_t method, uint8_t placement);

// ---- whole files over memory ------------------------------------------------------------

// How reading a picture can end; each failure has its message on the message line.
enum PicReadResult : uint8_t {
    PIC_READ_OK,
    PIC_PREMATURE_END, // "Premature End of File"
    PIC_TOO_BIG, // "Picture too Big"
    PIC_DECOMPRESSION_ERROR, // "Decompression Error on " + the name
};

// The steps both readers share. take_pic_header: the 38 bytes into kept.header, the
// region, method and lengths into pic_codec, the palette (16 entries, or 0..3 when the
// size flag is 0) into `palette`.
void take_pic_header(const uint8_t* bytes, PicFileState& kept, Palette& palette);
// What the reader refuses before reading on, as "Picture too Big": a text block longer than
// the 164 bytes kept (a body offset below 38 counts as one, the difference taken unsigned).
PicReadResult text_block_refusal();
// The same before the body: a body longer than 32,768 bytes, and for methods 1..4 a region
// beyond 160 byte columns (80 when the header's video mode widens) or 200 rows.
PicReadResult body_refusal(uint8_t video_mode);
// The placement the header's video mode byte asks for: direct for the picture mode (9)
// and for 0, widened for any other value.
uint8_t placement_for(uint8_t video_mode);

// Reads a whole .PIC file held in memory as read_picture reads one from the disk: the
// same steps, order and refusals. The header and text block go into `kept`, the palette
// into `palette` as soon as the header is complete (so also when a later step fails), a
// compressed body into `body` (32,768 bytes of room, like picture_copy), and the picture
// into `page` (32 KB laid out like video memory): raw bytes straight, or decompressed into
// the region. On a failure `page` may hold part of the new picture.
PicReadResult read_picture_memory(const uint8_t* file, size_t size, PicFileState& kept,
    Palette& palette, uint8_t* page, uint8_t* body);

// Sets pic_codec's region to the whole picture: byte columns 0..160, rows 0..200.
void set_whole_region();
// Fills kept.header as the writer does (signature, body offset, method, video mode, region,
// palette, body end) from pic_codec and `palette`; bytes 36 and 37 stay as they are.
void build_pic_header(PicHeader& header, const Palette& palette);
// The file write_picture writes for `page` (32 KB laid out like video memory) with
// `palette` and kept's text block and reserved bytes, built into `out` (room for
// PIC_FILE_MAX_BYTES); `body` is the compressor's 32,768 bytes of room. Returns the length.
uint32_t write_picture_memory(
    const uint8_t* page, const Palette& palette, PicFileState& kept, uint8_t* body, uint8_t* out);

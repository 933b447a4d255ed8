// Runs one .PIC file through the memory reader; see pic_fuzz.h.
#include "fuzz/pic_fuzz.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "core/entry.h"
#include "core/paint/paint_main.h"
#include "core/program/program.h"
#include "display/video.h"
#include "machine/machine.h"
#include "picfile/pic_codec.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Set once per process; every input after the first reuses the same machine state.
bool machine_ready = false;

// The reader's buffers, kept between inputs: 32 KB pages on the stack are slow to poison.
struct Buffers {
    // `page` takes the first load and `again` the load of the saved copy, so the two can be
    // compared; `body` is working space for both loads and for the save between them.
    std::array<uint8_t, RAW_BODY_BYTES> page, body, again;
    std::array<uint8_t, PIC_FILE_MAX_BYTES> file;
};
Buffers buffers;

// The video tables the codec addresses rows with come from setting mode 9 once.
void make_ready()
{
    // Both entry points call this first, since nibble and picture index video.row_offset, which
    // the mode setting fills.
    if (machine_ready)
        return;
    // The default configuration will do, as pictures are read from and written to memory here.
    pc::machine_power_on({});
    reset_program_state(PAINT_PROGRAM);
    set_video_mode(9);
    machine_ready = true;
}

void fail(const char* what)
{
    std::fprintf(stderr, "pic fuzz: %s\n", what);
    std::abort();
}

// Two pixels share a byte, the left one in the high half: x = 5 is the low half of the row's byte
// 2. The row's start has to come from the table, not from y times the row length.
int nibble(const uint8_t* page, int x, int y)
{
    const uint8_t b = page[video.row_offset[y] + x / 2];
    return x % 2 ? b & 0x0F : b >> 4;
}

// A page with a picture of each kind: one colour, a drawing, bands for each method, noise.
Bytes picture(int kind)
{
    Bytes page(RAW_BODY_BYTES, 0);
    uint32_t noise = 12'345;
    for (int y = 0; y < 200; ++y)
        for (int c = 0; c < 160; ++c) {
            // Stepped for each byte whatever the kind, though only the last kind uses it. The
            // arithmetic wraps at 32 bits and the seed is fixed, so the corpus comes out the same
            // on each run.
            noise = noise * 1'103'515'245 + 12'345;
            int v = 0;
            switch (kind) {
            case 0:
                v = 0x11;
                break;
            case 1:
                // A disc of radius 50, in byte columns and rows, around column 80 and row 100,
                // over bands 20 rows high: row 45 gives 2 * 0x11 = 0x22, two pixels of colour 2.
                v = ((c - 80) * (c - 80) + (y - 100) * (y - 100) < 2'500) ? 0x4E : (y / 20) * 0x11;
                break;
            case 2:
                v = c;
                break; // method 1
            case 3:
                v = y;
                break; // method 2
            case 4:
                // The largest value is 128 + 99 = 227, so it fits a byte; odd and even rows never
                // share a value.
                v = (y % 2) * 128 + c % 100;
                break; // method 3
            case 5:
                v = (c % 2) * 128 + y % 100;
                break; // method 4
            default:
                // Bits 16 and 17 of the noise choose among 0x00, 0x11, 0x22 and 0x33.
                v = int((noise >> 16) % 4) * 0x11;
                break; // raw
            }
            page[video.row_offset[y] + c] = uint8_t(v);
        }
    return page;
}

// Saves a page as a .PIC file with a palette of its own. Multiplying by 7 modulo 16 gives 0, 7,
// 14, 5 and so on, each of the 16 values once, so entries that got swapped would show. The file
// buffer starts at the maximum size and is then cut to the length the writer returns.
Bytes written(const Bytes& page, PicFileState& kept)
{
    Palette palette;
    for (int i = 0; i < 16; ++i)
        palette[size_t(i)] = uint8_t((i * 7) % 16);
    Bytes body(RAW_BODY_BYTES), file(PIC_FILE_MAX_BYTES);
    file.resize(write_picture_memory(page.data(), palette, kept, body.data(), file.data()));
    return file;
}

// Stores the low byte first: 161 becomes 0xA1, 0x00. Bits above the sixteenth are dropped, and
// both bytes must already exist in `f`.
void put16(Bytes& f, size_t at, unsigned v)
{
    f[at] = uint8_t(v & 0xFF);
    f[at + 1] = uint8_t(v >> 8);
}

} // namespace

// Loads the input, and if it is accepted, saves it, loads the saved copy into a second page and
// compares the two. A refused input is a normal outcome and ends the run early.
void pic_fuzz_one(const uint8_t* data, size_t size)
{
    make_ready();
    auto& [page, body, again, file] = buffers;
    // Without this, pixels of an earlier input could show through where the new picture does not
    // write.
    page.fill(0);
    PicFileState kept;
    Palette palette = standard_palette;
    pic_codec = {}; // no counter of the last input may pass for this one's
    const PicReadResult result
        = read_picture_memory(data, size, kept, palette, page.data(), body.data());
    // Stands before the return below, so it holds for refused files too.
    if (pic_codec.input_index > pic_codec.body_length)
        fail("the decompressor took more bytes than the body holds");
    if (result != PIC_READ_OK)
        return;
    // Saved and loaded again, the picture is the same, pixel for pixel.
    const uint32_t n = write_picture_memory(page.data(), palette, kept, body.data(), file.data());
    PicFileState kept_again;
    Palette palette_again = standard_palette;
    if (read_picture_memory(file.data(), n, kept_again, palette_again, again.data(), body.data())
        != PIC_READ_OK)
        fail("a saved picture does not load");
    // Compares the 320 by 200 visible pixels only; page bytes that belong to no row may differ.
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x)
            if (nibble(page.data(), x, y) != nibble(again.data(), x, y))
                fail("a saved picture loads different");
    if (palette_again != palette)
        fail("a saved palette loads different");
    if (std::memcmp(kept_again.header.reserved_end, kept.header.reserved_end, 2) != 0)
        fail("the reserved bytes changed");
}

// Seeds are kept in memory first, because the widened and damaged ones are built from the drawing
// at index 1. Each is written as a bare picture file, since pic_fuzz_one takes no option byte.
int write_pic_corpus(const std::string& dir)
{
    make_ready();
    struct Seed {
        std::string name;
        Bytes file;
    };
    std::vector<Seed> seeds;
    const char* kinds[]
        = { "ONECOLOR", "DRAWING", "METHOD1", "METHOD2", "METHOD3", "METHOD4", "RAW" };
    PicFileState kept;
    const char text[] = "Pictavel\0corpus\0\0seed";
    // Copies by size, as the text has zero bytes inside: all 22 bytes go in, where a string copy
    // would stop after the first 8.
    std::memcpy(kept.text_block, text, sizeof text);
    // A value other than zero, so that a save that lost the reserved bytes would be noticed.
    kept.header.reserved_end[0] = 0xA5;
    for (int kind = 0; kind < 7; ++kind)
        seeds.push_back({ kinds[kind], written(picture(kind), kept) });

    // Widened: the drawing's left half as a 4-colour file of 80 byte columns, mode 4.
    {
        const Bytes page = picture(1);
        Bytes file = seeds[1].file;
        // compress_page is given no region, so its bounds are set in the shared codec state before
        // the call.
        pic_codec.first_column = 0;
        pic_codec.end_column = WIDENED_MAX_COLUMNS;
        pic_codec.first_row = 0;
        pic_codec.end_row = REGION_MAX_ROWS;
        Bytes body(RAW_BODY_BYTES);
        const uint16_t length
            = compress_page(page.data(), METHOD_ROWS, body.data(), RAW_BODY_BYTES);
        // Bytes 4 and 5 hold the body's offset, low byte first. The file is cut there, the new
        // body goes on behind it, and the end at byte 34 has to become offset plus length to
        // match.
        const unsigned offset = unsigned(file[4] | file[5] << 8);
        file.resize(offset);
        file.insert(file.end(), body.begin(), body.begin() + length);
        file[7] = METHOD_ROWS;
        file[8] = 4;
        put16(file, 11, WIDENED_MAX_COLUMNS);
        put16(file, 34, offset + length);
        seeds.push_back({ "WIDENED", file });
    }
    // Damaged copies of the drawing.
    const Bytes& d = seeds[1].file;
    auto patched = [&](size_t at, std::initializer_list<uint8_t> bytes) {
        Bytes f = d;
        std::copy(bytes.begin(), bytes.end(), f.begin() + long(at));
        return f;
    };
    Bytes longer = d;
    longer.push_back(0x42);
    seeds.push_back({ "HEADCUT", Bytes(d.begin(), d.begin() + 30) });
    seeds.push_back({ "TEXTCUT", Bytes(d.begin(), d.begin() + 45) });
    // The header still gives the full end, so the file holds 7 bytes fewer than it promises.
    seeds.push_back({ "BODYCUT", Bytes(d.begin(), d.end() - 7) });
    seeds.push_back({ "LONGER", longer });
    // The end becomes 16, which lies inside the header and so before any body.
    seeds.push_back({ "ENDBELOW", patched(34, { 0x10, 0x00 }) });
    seeds.push_back({ "TOOBIG", patched(34, { 0xFF, 0xFF }) });
    seeds.push_back({ "METHOD5", patched(7, { 5 }) });
    // 0x00A1 is 161, one column more than the 160 bytes of a row.
    seeds.push_back({ "WIDEREG", patched(11, { 0xA1, 0x00 }) });
    seeds.push_back({ "TEXTLONG", patched(4, { 0xE0, 0x00 }) });
    seeds.push_back({ "OFFSLOW", patched(4, { 0x10, 0x00 }) });
    Bytes runs_out = d;
    runs_out[size_t(runs_out[4] | runs_out[5] << 8)] ^= 0x40; // the first control byte
    seeds.push_back({ "RUNSOUT", runs_out });

    int n = 0;
    for (const Seed& s : seeds) {
        std::ofstream out(dir + "/" + s.name + ".PIC", std::ios::binary);
        out.write(reinterpret_cast<const char*>(s.file.data()), std::streamsize(s.file.size()));
        n += out.good() ? 1 : 0;
    }
    return n;
}

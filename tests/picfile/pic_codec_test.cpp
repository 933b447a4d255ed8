// The .PIC format over memory: the header's bytes, the visiting orders, the compressor's
// worked examples and edge cases, the choice of method, the decompressor's placements and
// long counts, and whole files read with every refusal.
#include "picfile/pic_codec.h"

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "tests/paint_fixture.h"
#include "tests/picfile/independent_pic_coder.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Two hex digits, a space and the closing NUL fill the four bytes of b exactly. The last space is
// dropped only when there is one, since pop_back on an empty string is undefined, so an empty
// stream gives an empty text.
std::string hex(const Bytes& bytes)
{
    std::string s;
    char b[4];
    for (uint8_t v : bytes) {
        std::snprintf(b, sizeof b, "%02X ", v);
        s += b;
    }
    if (!s.empty())
        s.pop_back();
    return s;
}

// The parentheses select the vector's constructor from a count and a value; braces would be read
// as a list of two bytes.
Bytes repeated(size_t n, uint8_t v) { return Bytes(n, v); }

// Four byte values at random, one for each byte of the region.
uint8_t noise_bytes[160][200];
// Literal runs of 120 to 135 bytes, each closed by a short repeat run, in row order.
uint8_t literal_bytes[160][200];
// Three byte values at random one byte at a time, as a dithered picture has them.
uint8_t dither_bytes[160][200];

// Neighbouring bytes always differ, so the result compresses to a single literal run. Values wrap
// after 255: starting from 1, the 256th byte is 0.
Bytes counting(size_t n, uint8_t from = 1)
{
    Bytes b(n);
    for (size_t i = 0; i < n; ++i)
        b[i] = uint8_t(from + i);
    return b;
}

// The left side is taken by value, so it can be extended and returned without touching the
// caller's bytes.
Bytes operator+(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Writes the region into the shared pic_codec state, from which the stepping, compressing and
// decompressing calls take it. Both ends are exclusive: columns 0 to 1 and rows 0 to 5 mean the
// five positions of column 0. It has to be called before any of those passes.
void set_region(int c0, int c1, int r0, int r1)
{
    pic_codec.first_column = uint16_t(c0);
    pic_codec.end_column = uint16_t(c1);
    pic_codec.first_row = uint16_t(r0);
    pic_codec.end_row = uint16_t(r1);
}

} // namespace

// GoogleTest builds a new fixture object for each test, so page and body start zeroed every time.
// The byte arrays at file level outlive a test, which is why each test that paints from one fills
// it first.
class PicCodecTest : public PaintFixture {
protected:
    // Four banks of 8,192 bytes. A bank holds 50 rows of 160 bytes, 8,000 in all, which leaves a
    // gap of 192 bytes behind each: 32,000 picture bytes and 768 gap bytes.
    Bytes page = Bytes(32'768, 0);
    Bytes body = Bytes(32'768, 0);

    // `bytes` down byte column 0 (method 1), one row each: any count up to 200.
    Bytes compress_column(const Bytes& bytes)
    {
        // Consecutive rows lie in different banks: rows 0 to 3 start at 0, 8,192, 16,384 and
        // 24,576, and row 4 is back in the first bank at 160.
        for (size_t r = 0; r < bytes.size(); ++r)
            page[size_t(independent::page_offset(0, int(r)))] = bytes[r];
        set_region(0, 1, 0, int(bytes.size()));
        const uint16_t n = compress_page(page.data(), METHOD_COLUMNS, body.data(), 32'768);
        // With no output buffer the compressor only measures. The length it reports must be the
        // one the storing pass gave, because a choice between methods can rest on the length
        // alone.
        EXPECT_EQ(compress_page(page.data(), METHOD_COLUMNS, nullptr, 0), n) << "counting only";
        return Bytes(body.begin(), body.begin() + n);
    }
    // A picture from a rule for each byte (column, row).
    template <typename Rule> void paint(const Rule& rule)
    {
        // Only the 32,000 picture bytes are set; the bank gaps keep what they held.
        for (int r = 0; r < 200; ++r)
            for (int c = 0; c < 160; ++c)
                page[size_t(independent::page_offset(c, r))] = uint8_t(rule(c, r));
    }
};

TEST_F(PicCodecTest, HeaderFieldsSitAtTheirOffsetsLittleEndian)
{
    // Each multi-byte field gets two different bytes, so a swapped byte order or two exchanged
    // fields show up in the dump.
    PicHeader h;
    std::memcpy(h.signature, PIC_SIGNATURE, 4);
    h.body_offset = 0x1234;
    h.reserved = 0x56;
    h.method = 3;
    h.video_mode = 9;
    h.first_column = 0x0102;
    h.end_column = 0x0304;
    h.first_row = 0x0506;
    h.end_row = 0x0708;
    h.palette_size_flag = 1;
    for (int i = 0; i < 16; ++i)
        h.palette[i] = uint8_t(0xA0 + i);
    h.body_end = 0xBEEF;
    h.reserved_end[0] = 0x77;
    h.reserved_end[1] = 0x88;
    uint8_t bytes[PIC_HEADER_BYTES];
    put_pic_header(h, bytes);
    // 18 bytes up to the palette size flag, 16 palette entries and 4 closing bytes make the 38 of
    // the header. The body offset 0x1234 stands as 34 12, low byte first.
    const Bytes expected = Bytes { 0xFF, 0x80, 0xC9, 0xC7, 0x34, 0x12, 0x56, 3, 9, 0x02, 0x01, 0x04,
        0x03, 0x06, 0x05, 0x08, 0x07, 1 }
        + counting(16, 0xA0) + Bytes { 0xEF, 0xBE, 0x77, 0x88 };
    EXPECT_EQ(hex(Bytes(bytes, bytes + PIC_HEADER_BYTES)), hex(expected));
    // The round trip is compared in the written form and not as structs, so any padding in
    // PicHeader plays no part.
    PicHeader back;
    get_pic_header(bytes, back);
    uint8_t again[PIC_HEADER_BYTES];
    put_pic_header(back, again);
    EXPECT_EQ(0, std::memcmp(bytes, again, PIC_HEADER_BYTES));
    EXPECT_EQ(back.body_end, 0xBEEF);
    EXPECT_EQ(back.end_row, 0x0708);
}

TEST_F(PicCodecTest, WorkedExamplesAndRunEdgesCompressToTheirBytes)
{
    // Counts up to 127 sit in the control byte, with bit 7 set for a literal. From 128 on the
    // control byte is 00 or 80 and the count follows in two bytes, high byte first: 200 zeros give
    // 00 00 C8 00. A single byte at the end of the input is a repeat of one (01 42), but a single
    // byte between two repeats is a literal of one (81 08).
    struct Case {
        const char* what;
        Bytes in;
        Bytes out;
    };
    // clang-format off
    const Case cases[] = {
        {"11 11 11 22",        {0x11, 0x11, 0x11, 0x22},   {0x03, 0x11, 0x01, 0x22}},
        {"11 22 33 33",        {0x11, 0x22, 0x33, 0x33},   {0x82, 0x11, 0x22, 0x02, 0x33}},
        {"11 22",              {0x11, 0x22},               {0x82, 0x11, 0x22}},
        {"200 zero bytes",     repeated(200, 0),           {0x00, 0x00, 0xC8, 0x00}},
        {"one byte",           {0x42},                     {0x01, 0x42}},
        {"a lone last byte after a repeat run", {0x11, 0x11, 0x22}, {0x02, 0x11, 0x01, 0x22}},
        {"repeat of 127",      repeated(127, 5),           {0x7F, 0x05}},
        {"repeat of 128",      repeated(128, 5),           {0x00, 0x00, 0x80, 0x05}},
        {"literal of 127",     counting(127),              Bytes{0xFF} + counting(127)},
        {"literal of 128",     counting(128),              Bytes{0x80, 0x00, 0x80} + counting(128)},
        {"literal of 128 then a repeat", counting(128) + repeated(3, 0xEE),
                               Bytes{0x80, 0x00, 0x80} + counting(128) + Bytes{0x03, 0xEE}},
        {"repeat, literal of one, repeat", Bytes{7, 7, 8, 9, 9}, {0x02, 0x07, 0x81, 0x08, 0x02, 0x09}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // compress_column leaves the region set to this column and its length, and the
        // decompression below relies on that.
        EXPECT_EQ(hex(compress_column(c.in)), hex(c.out));
        // And back: the stream fills the same column again.
        std::fill(page.begin(), page.end(), 0xAB);
        const Bytes stream = c.out;
        // The 0xAB fill occurs in none of the inputs, so a position the decompressor skipped
        // cannot pass for a right one.
        EXPECT_EQ(decompress_body(stream.data(), uint16_t(stream.size()), METHOD_COLUMNS,
                      PLACEMENT_DIRECT, page.data()),
            0);
        for (size_t r = 0; r < c.in.size(); ++r)
            ASSERT_EQ(page[size_t(independent::page_offset(0, int(r)))], c.in[r]) << r;
        // The input index must stand just behind the last byte: the whole stream was used and
        // nothing beyond it.
        EXPECT_EQ(pic_codec.input_index, stream.size());
    }
}

TEST_F(PicCodecTest, EachVisitingOrderFollowsItsTable)
{
    struct Region {
        int c0, c1, r0, r1;
    };
    // Ordinary, odd sizes, one row high, one column wide, one position.
    const Region regions[] = { { 2, 7, 1, 5 }, { 0, 3, 0, 7 }, { 5, 9, 3, 4 }, { 4, 5, 2, 9 },
        { 6, 7, 6, 7 }, { 0, 160, 0, 200 } };
    for (const Region& g : regions) {
        for (uint8_t method = 1; method <= 4; ++method) {
            SCOPED_TRACE(testing::Message() << "method " << int(method) << " region " << g.c0
                                            << ".." << g.c1 << " x " << g.r0 << ".." << g.r1);
            // The interleaved orders count from the region's own start and not from even screen
            // rows: method 3 over rows 1 to 5 visits 1, 3, 2, 4 in each column. With the odd
            // height of 7 the first pass takes rows 0, 2, 4, 6 and the second only 1, 3, 5.
            const std::vector<independent::Position> expected
                = independent::visiting_order(method, g.c0, g.c1, g.r0, g.r1);
            // This one call serves the stepping, the compressor and the decompressor below.
            set_region(g.c0, g.c1, g.r0, g.r1);
            std::vector<independent::Position> stepped;
            // visit_start puts the first position into pic_codec and visit_step moves on from
            // there. Both return false when there is no position to read, so the loop body also
            // stays out of an empty region.
            for (bool more = visit_start(method); more; more = visit_step(method))
                stepped.push_back({ pic_codec.column, pic_codec.row });
            // Equal sizes must be certain before the loop indexes both lists; ASSERT leaves the
            // test here if they are not.
            ASSERT_EQ(stepped.size(), expected.size());
            for (size_t i = 0; i < expected.size(); ++i) {
                ASSERT_EQ(stepped[i].column, expected[i].column) << i;
                ASSERT_EQ(stepped[i].row, expected[i].row) << i;
            }
            // The passes go the same way: bytes numbered by their place in the order come
            // out of the compressor as one literal run in that order, and go back there.
            if (expected.size() > 255)
                continue;
            std::fill(page.begin(), page.end(), 0);
            // Numbering starts at 1 so that no visited byte equals the zero background, and a pass
            // that reads outside the region is noticed.
            for (size_t i = 0; i < expected.size(); ++i)
                page[size_t(independent::page_offset(expected[i].column, expected[i].row))]
                    = uint8_t(i + 1);
            const uint16_t n = compress_page(page.data(), method, body.data(), 32'768);
            const Bytes stream(body.begin(), body.begin() + n);
            // One position alone is never followed by a different byte, so it is coded as a repeat
            // of one and not as a literal. The other regions that get here have 4 to 21 positions,
            // which fit the short literal form.
            const Bytes literal = expected.size() == 1
                ? Bytes { 0x01, 0x01 }
                : Bytes { uint8_t(0x80 | expected.size()) } + counting(expected.size());
            EXPECT_EQ(hex(stream), hex(literal));
            std::fill(page.begin(), page.end(), 0);
            EXPECT_EQ(decompress_body(stream.data(), n, method, PLACEMENT_DIRECT, page.data()), 0);
            for (size_t i = 0; i < expected.size(); ++i)
                EXPECT_EQ(
                    page[size_t(independent::page_offset(expected[i].column, expected[i].row))],
                    uint8_t(i + 1));
        }
    }
    // First and end column are equal, so the region has no width although it has 200 rows. The
    // compressor must then give a stream of length 0, without even a control byte.
    set_region(3, 3, 0, 200);
    EXPECT_FALSE(visit_start(METHOD_COLUMNS)) << "an empty region visits nothing";
    EXPECT_EQ(compress_page(page.data(), METHOD_COLUMNS, nullptr, 0), 0);
}

// The compressor as the format describes it, one byte at a time over the visiting order:
// states Start, Repeat and Literal with a pending byte and its count, a long count from 128.
Bytes compress_by_the_book(const Bytes& page, int method, int c0, int c1, int r0, int r1)
{
    Bytes out;
    // The place of the current run's control byte, kept as an index because the vector may move
    // its storage as it grows. The byte is reserved before the run's count is known, and close
    // fills it in later.
    size_t control = 0;
    auto reserve = [&] {
        control = out.size();
        out.push_back(0);
    };
    auto close = [&](bool literal, uint32_t k) {
        if (k <= 127) {
            out[control] = uint8_t(literal ? (k | 0x80) : k);
            return;
        }
        // The two count bytes go in directly behind the control byte and push the run's data back.
        // Nothing else moves, because the run being closed is the last thing in out. Any later
        // reserve therefore has to come after close.
        out.insert(out.begin() + long(control) + 1, { uint8_t(k >> 8), uint8_t(k & 0xFF) });
        out[control] = literal ? 0x80 : 0x00;
    };
    // Between input bytes, p is the byte read last and not yet written, and k counts the bytes of
    // the open run with p included. A literal run has written its bytes except p; a repeat run has
    // written nothing but its control byte.
    enum { NONE, START, REPEAT, LITERAL } state = NONE;
    uint8_t p = 0;
    uint32_t k = 0;
    for (const independent::Position& at : independent::visiting_order(method, c0, c1, r0, r1)) {
        const uint8_t b = page[size_t(independent::page_offset(at.column, at.row))];
        switch (state) {
        case NONE:
            reserve();
            p = b;
            k = 1;
            state = START;
            break;
        case START:
            // The second byte decides what the run is. If it equals the first, nothing is written
            // yet, as a repeat stores its value once when it closes; otherwise the first byte goes
            // out as the start of a literal.
            if (b == p) {
                state = REPEAT;
                k = 2;
            } else {
                out.push_back(p);
                state = LITERAL;
                k = 2;
                p = b;
            }
            break;
        case REPEAT:
            if (b == p) {
                ++k;
            } else {
                // The repeat's value is written before close, so for a long run the count slips in
                // between the control byte and the value: 00, high, low, value.
                out.push_back(p);
                close(false, k);
                reserve();
                p = b;
                k = 1;
                state = START;
            }
            break;
        case LITERAL:
            // The pending byte of a literal may turn out to begin a repeat, so it is held back
            // until the next byte is seen.
            if (b != p) {
                out.push_back(p);
                ++k;
                p = b;
            } else {
                // p belongs to the new repeat, so the literal closes with one byte fewer. For 11
                // 22 33 33, k is 3 when the second 33 arrives: the literal closes as 82 11 22 and
                // the repeat starts with a count of 2, giving 02 33 at the end.
                close(true, k - 1);
                reserve();
                state = REPEAT;
                k = 2;
            }
            break;
        }
    }
    // The last run is still open and its pending byte unwritten. A literal now includes that byte,
    // so it closes with k and not k - 1; a run still in START is closed as a repeat of one. An
    // empty region leaves NONE and an empty stream.
    if (state != NONE) {
        out.push_back(p);
        close(state == LITERAL, state == START ? 1 : k);
    }
    return out;
}

// Long runs are taken eight bytes at a time and blocks or rows of one value as a whole: every
// method still gives the stream of the byte-by-byte algorithm, counting and storing, over
// the whole picture and over regions that start and end anywhere.
TEST_F(PicCodecTest, EveryMethodGivesTheStreamOfTheByteByByteAlgorithm)
{
    // The seed is fixed and the generator's sequence is laid down by the C++ standard, so each run
    // tests the same pictures.
    std::mt19937 random(5);
    struct Picture {
        const char* what;
        // A plain function pointer admits only lambdas without captures, which is why the random
        // pictures are read from arrays at file level.
        int (*rule)(int c, int r);
    };
    // clang-format off
    const Picture pictures[] = {
        {"one colour",                        [](int, int) { return 0x66; }},
        {"one colour but for one byte",       [](int c, int r) { return c == 83 && r == 141 ? 0x65 : 0x66; }},
        {"a colour per eight columns",        [](int c, int) { return (c / 8) * 9; }},
        {"a colour per row, one odd column",  [](int c, int r) { return c == 77 ? 0xFF : r; }},
        {"bands of 13 rows",                  [](int, int r) { return (r / 13) * 0x11; }},
        {"runs of every length",              [](int c, int r) { return int(noise_bytes[c][r]); }},
        {"literal runs either side of 128",   [](int c, int r) { return int(literal_bytes[c][r]); }},
        {"three values at random",            [](int c, int r) { return int(dither_bytes[c][r]); }},
        {"a colour per 300 bytes in row order", [](int c, int r) { return (r * 160 + c) / 300; }},
        {"even and odd columns",              [](int c, int r) { return c % 2 ? r / 50 : 7; }},
    };
    // clang-format on
    // Runs of random lengths from 1 to 400 bytes in row order, four values.
    for (int at = 0, value = 0; at < 160 * 200; value = int(random() % 4)) {
        // The index i counts in row order: column i % 160, row i / 160. The last run is cut at the
        // end of the picture. Two neighbouring runs can draw the same value and then join into a
        // longer one.
        const int length = 1 + int(random() % 400);
        for (int i = at; i < std::min(at + length, 160 * 200); ++i)
            noise_bytes[i % 160][i / 160] = uint8_t(value * 0x11);
        at += length;
    }
    // Lengths go round from 120 to 135, so the step from the short to the long count at 128 is
    // crossed again and again. The bytes alternate 1 and 2 and two 9s close the run: the first 9
    // is pending in the literal until the second one takes it out, which leaves exactly length
    // bytes.
    for (int at = 0, length = 120; at < 160 * 200; length = length == 135 ? 120 : length + 1) {
        for (int i = at; i < std::min(at + length + 2, 160 * 200); ++i)
            literal_bytes[i % 160][i / 160] = uint8_t(i < at + length ? 1 + (i - at) % 2 : 9);
        at += length + 2;
    }
    // With only three values, equal neighbours are frequent but long runs rare, so the compressor
    // keeps changing between short repeats and short literals.
    for (int i = 0; i < 160 * 200; ++i)
        dither_bytes[i % 160][i / 160] = uint8_t(0x40 + random() % 3);
    struct Region {
        int c0, c1, r0, r1;
    };
    // One region begins and ends on multiples of eight columns, others at 3, 5 and 17. One is a
    // single row and one a single column, where the inner loop of an order has just one step or
    // the outer loop makes one turn.
    const Region regions[] = { { 0, 160, 0, 200 }, { 3, 157, 1, 199 }, { 8, 24, 0, 200 },
        { 0, 160, 50, 51 }, { 17, 18, 0, 200 }, { 5, 140, 7, 160 } };
    Bytes room(65'535); // a stream longer than the raw picture is stored whole too
    for (const Picture& picture : pictures) {
        // The whole page is painted for every region, so bytes just outside the region carry on
        // the pattern and a run that strays over the edge comes out too long.
        paint(picture.rule);
        for (const Region& g : regions)
            for (uint8_t method = 1; method <= 4; ++method) {
                SCOPED_TRACE(testing::Message()
                    << picture.what << ", method " << int(method) << ", region " << g.c0 << ".."
                    << g.c1 << " x " << g.r0 << ".." << g.r1);
                const Bytes expected = compress_by_the_book(page, method, g.c0, g.c1, g.r0, g.r1);
                // The region is set before the counting pass and again before the storing pass, so
                // neither depends on what the other left in pic_codec.
                set_region(g.c0, g.c1, g.r0, g.r1);
                EXPECT_EQ(compress_page(page.data(), method, nullptr, 0), expected.size());
                set_region(g.c0, g.c1, g.r0, g.r1);
                const uint16_t n = compress_page(page.data(), method, room.data(), 65'535);
                // The lengths must agree before the contents are compared, since the comparison
                // runs over the expected length.
                ASSERT_EQ(n, expected.size());
                EXPECT_TRUE(std::equal(expected.begin(), expected.end(), room.begin()));
            }
    }
}

TEST_F(PicCodecTest, AOneColourPictureIsOneLongRunAndMethodOneWinsTheTie)
{
    std::fill(page.begin(), page.end(), 0x77);
    set_whole_region();
    // 32,000 equal bytes are one run in any order: 32,000 is 0x7D00, hence 00 7D 00 and the value.
    for (uint8_t method = 1; method <= 4; ++method) {
        SCOPED_TRACE(int(method));
        const uint16_t n = compress_page(page.data(), method, body.data(), 32'768);
        EXPECT_EQ(hex(Bytes(body.begin(), body.begin() + n)), "00 7D 00 77");
    }
    // The choice leaves its result in three places: the method and the length in pic_codec, and
    // the chosen stream itself in body.
    choose_method_for(page.data(), body.data());
    EXPECT_EQ(pic_codec.method, METHOD_COLUMNS);
    EXPECT_EQ(pic_codec.body_length, 4);
    EXPECT_EQ(hex(Bytes(body.begin(), body.begin() + 4)), "00 7D 00 77");

    // A fresh state has four empty strings, one NUL each, and zero reserved bytes. The body
    // therefore starts at 38 + 4 = 42 and ends at 46, the two offsets expected in the header.
    PicFileState kept;
    Bytes file(PIC_FILE_MAX_BYTES);
    Palette palette = standard_palette;
    const uint32_t length
        = write_picture_memory(page.data(), palette, kept, body.data(), file.data());
    EXPECT_EQ(length, 46u) << "38 + 4 empty strings + 4";
    file.resize(length);
    EXPECT_EQ(hex(file),
        hex(Bytes { 0xFF, 0x80, 0xC9, 0xC7, 42, 0, 0, 1, 9, 0, 0, 160, 0, 0, 0, 200, 0, 1 }
            + counting(16, 0) + Bytes { 46, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x7D, 0x00, 0x77 }));
}

TEST_F(PicCodecTest, TheShortestMethodWinsAndTiesGoToTheLowerOne)
{
    struct Case {
        const char* what;
        int (*rule)(int c, int r);
        uint8_t method;
        uint16_t length;
    };
    // clang-format off
    const Case cases[] = {
        // 160 columns of 200: long runs of 4 bytes; method 3's 320 short runs cost the same.
        {"a colour per byte column", [](int c, int) { return c; },                    1, 640},
        // 200 rows of 160; method 4 joins the two halves of each row to the same 800.
        {"a colour per row",         [](int, int r) { return r; },                    2, 800},
        // In each column the even rows and the odd rows are one colour each.
        {"rows alternate",           [](int c, int r) { return (r % 2) * 128 + c % 100; }, 3, 640},
        // In each row the even columns and the odd columns are one colour each.
        {"columns alternate",        [](int c, int r) { return (c % 2) * 128 + r % 100; }, 4, 800},
        // Four byte values at random: more than 32,768 bytes in every order.
        {"noise of four values",     [](int c, int r) { return int(noise_bytes[c][r]); },
                                                                                       0, 32'768},
    };
    // clang-format on
    std::mt19937 random(3);
    // The array is filled before the loop because the last rule reads it when paint runs.
    for (auto& column : noise_bytes)
        for (uint8_t& b : column)
            b = uint8_t((random() % 4) * 0x11);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        paint(c.rule);
        set_whole_region();
        // A lower method must win a tie. For rows that alternate, method 3 has 320 runs of 100
        // bytes, each in the short form of 2 bytes, 640 in all; for columns that alternate, method
        // 4 has 400 runs of 80, which makes 800.
        choose_method_for(page.data(), body.data());
        EXPECT_EQ(pic_codec.method, c.method);
        EXPECT_EQ(pic_codec.body_length, c.length);
        // A raw body is the page itself and has no runs to decode.
        if (c.method != METHOD_RAW) {
            const Bytes stored(body.begin(), body.begin() + c.length);
            Bytes back(32'768, 0);
            EXPECT_EQ(
                decompress_body(stored.data(), c.length, c.method, PLACEMENT_DIRECT, back.data()),
                0);
            // Compared by column and row, since the bank gaps are not part of the stream.
            for (int r = 0; r < 200; ++r)
                for (int col = 0; col < 160; ++col)
                    ASSERT_EQ(back[size_t(independent::page_offset(col, r))],
                        page[size_t(independent::page_offset(col, r))]);
        }
    }
}

TEST_F(PicCodecTest, DecompressionStopsWhenTheRegionIsFullAndFailsWhenTheBodyRunsOut)
{
    // Five positions in one column, few enough to write out what each stream places.
    set_region(0, 1, 0, 5);
    // A full region ends the decoding with 0, whatever is left of the run or the stream. In the
    // cut literal, 85 promises five bytes and only two follow, yet they fill the last two places
    // and the result is 0. If the input ends first the result is 1, and the bytes placed so far
    // stay on the page.
    struct Case {
        const char* what;
        Bytes stream;
        uint16_t result;
        Bytes column; // the five bytes placed, 0xAB where nothing came
    };
    constexpr uint8_t X = 0xAB;
    // clang-format off
    const Case cases[] = {
        {"exact",                        {0x05, 0x11},                         0, {0x11, 0x11, 0x11, 0x11, 0x11}},
        {"bytes left over",              {0x05, 0x11, 0x03, 0x22, 0x99},       0, {0x11, 0x11, 0x11, 0x11, 0x11}},
        {"a run longer than the region", {0x7F, 0x33},                         0, {0x33, 0x33, 0x33, 0x33, 0x33}},
        {"long count 0 is 65,536",       {0x00, 0x00, 0x00, 0x44},             0, {0x44, 0x44, 0x44, 0x44, 0x44}},
        {"a literal cut by the region",  {0x83, 1, 2, 3, 0x85, 4, 5},          0, {1, 2, 3, 4, 5}},
        {"long literal",                 {0x80, 0x00, 0x05, 1, 2, 3, 4, 5},    0, {1, 2, 3, 4, 5}},
        {"empty body",                   {},                                   1, {X, X, X, X, X}},
        {"runs out in a literal",        {0x85, 1, 2},                         1, {1, 2, X, X, X}},
        {"repeat without its byte",      {0x02, 0x11, 0x04},                   1, {0x11, 0x11, X, X, X}},
        {"long count cut short",         {0x02, 0x11, 0x00, 0x00},             1, {0x11, 0x11, X, X, X}},
        {"too few positions filled",     {0x04, 0x66},                         1, {0x66, 0x66, 0x66, 0x66, X}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::fill(page.begin(), page.end(), X);
        EXPECT_EQ(decompress_body(c.stream.data(), uint16_t(c.stream.size()), METHOD_COLUMNS,
                      PLACEMENT_DIRECT, page.data()),
            c.result);
        Bytes column;
        for (int r = 0; r < 5; ++r)
            column.push_back(page[size_t(independent::page_offset(0, r))]);
        EXPECT_EQ(hex(column), hex(c.column));
    }
    // The stream would fill the region under a valid method, so the failure can come only from the
    // method number.
    const Bytes stream = { 0x05, 0x11 };
    for (uint8_t method : { uint8_t(0), uint8_t(5), uint8_t(255) })
        EXPECT_EQ(decompress_body(stream.data(), 2, method, PLACEMENT_DIRECT, page.data()), 1)
            << "method " << int(method) << " has no visiting order";
}

TEST_F(PicCodecTest, WidenedPlacementTurnsFourPixelsIntoTwoBytes)
{
    // Byte column 3 of row 10 in a 4-colour file: pixels 3, 2, 1, 0.
    set_region(3, 4, 10, 11);
    // A repeat of one. Two bits per pixel, leftmost pixel in the top bits, become four bits per
    // pixel, so one file byte makes two page bytes and file column 3 lands in page columns 6 and
    // 7.
    const Bytes stream = { 0x01, 0b11'10'01'00 };
    EXPECT_EQ(placement_for(4), PLACEMENT_WIDENED);
    EXPECT_EQ(placement_for(9), PLACEMENT_DIRECT);
    EXPECT_EQ(placement_for(0), PLACEMENT_DIRECT);
    EXPECT_EQ(decompress_body(stream.data(), 2, METHOD_ROWS, PLACEMENT_WIDENED, page.data()), 0);
    EXPECT_EQ(page[size_t(independent::page_offset(6, 10))], 0x32);
    EXPECT_EQ(page[size_t(independent::page_offset(7, 10))], 0x10);
    // Both written bytes are nonzero on a zeroed page, so this count proves that no other byte was
    // touched.
    EXPECT_EQ(std::count(page.begin(), page.end(), 0), 32'768 - 2);
}

TEST_F(PicCodecTest, TheTextBlockIsFourStringsOfAtMostFortyOneBytes)
{
    struct Case {
        const char* what;
        Bytes block;
        uint16_t length;
    };
    // A string ends with its NUL or after 41 bytes, whichever comes first. With 41 x and then a
    // NUL, the first string takes all 41 bytes without a NUL, the NUL is the empty second string,
    // and two more empty ones follow: 44 bytes.
    const Case cases[] = {
        { "four empty strings", {}, 4 },
        { "four short strings", Bytes { 'A', 0, 'B', 'C', 0, 0, 'D', 0 }, 8 },
        { "a string of 40 and its NUL", repeated(40, 'x') + Bytes { 0 }, 41 + 3 },
        { "no NUL in the first 41 bytes", repeated(41, 'x') + Bytes { 0 }, 41 + 1 + 2 },
        { "four full strings", repeated(164, 'y'), 164 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The zero fill supplies the strings a case leaves out, each an empty one of a single
        // byte. The longest case needs room for 4 times 41, or 164 bytes.
        uint8_t block[TEXT_BLOCK_MAX_BYTES] = {};
        std::copy(c.block.begin(), c.block.end(), block);
        EXPECT_EQ(measure_text_block(block), c.length);
    }
}

// Every way a file in memory can be refused, with what the palette and the page hold after.
TEST_F(PicCodecTest, TheMemoryReaderRefusesWhatTheSpecAndWeRefuse)
{
    // Reversed, so every entry differs from the standard palette and the two cannot be confused.
    Palette file_palette;
    for (int i = 0; i < 16; ++i)
        file_palette[size_t(i)] = uint8_t(15 - i);
    auto one_colour = [](int, int) { return 0x55; };
    const Bytes good
        = independent::write_file(1, 9, 160, 200, one_colour, file_palette, { 0, 0, 0, 0 });
    // Header and text block take the first 42 bytes. The independent coder cuts the picture into
    // 32 runs of 1,000, while this body is a single run of 4 bytes, so the body end at offset 34
    // has to become 46.
    Bytes own_body = Bytes(good.begin(), good.begin() + 42) + Bytes { 0x00, 0x7D, 0x00, 0x55 };
    independent::put16(own_body, 34, 46);
    Bytes runs_out = own_body;
    runs_out[43] = 0x7C; // 31,744 of the 32,000 positions
    // Works on a copy of the good file, so each case differs from it only in the bytes named.
    auto with = [&](size_t at, std::initializer_list<uint8_t> bytes) {
        Bytes f = good;
        std::copy(bytes.begin(), bytes.end(), f.begin() + long(at));
        return f;
    };
    // A compressed file must end exactly at its body end, so one extra byte is refused; the raw
    // file below may carry more bytes behind its page.
    Bytes longer = good;
    longer.push_back(0);
    Bytes raw = independent::write_file(
        0, 9, 160, 200, one_colour, file_palette, { 0, 0, 0, 0 }, false, repeated(32'768, 0x21));
    Bytes raw_longer = raw + Bytes { 1, 2, 3 };
    Bytes raw_short(raw.begin(), raw.end() - 1);
    Bytes raw_wide_region = raw;
    raw_wide_region[11] = 0xFF; // a raw body ignores the region

    // Any file with a whole header leaves its palette behind, even if it is refused later; only
    // the short header keeps the caller's. Where page_is_picture is false, the test says nothing
    // about the page. The oversized body ends at 0x802B, or 32,811, which less the offset of 42 is
    // 32,769, one byte too many.
    struct Case {
        const char* what;
        Bytes file;
        PicReadResult result;
        bool palette_taken;
        bool page_is_picture;
    };
    // clang-format off
    const Case cases[] = {
        {"a good file",                          good,                          PIC_READ_OK,             true,  true},
        {"header short",                         Bytes(good.begin(), good.begin() + 37), PIC_PREMATURE_END, false, false},
        {"text block short",                     Bytes(good.begin(), good.begin() + 40), PIC_PREMATURE_END, true,  false},
        {"body end below the body offset",       with(34, {41, 0}),             PIC_TOO_BIG,             true,  false},
        {"body longer than 32,768",              with(34, {0x2B, 0x80}),        PIC_TOO_BIG,             true,  false},
        {"body offset below 38",                 with(4, {37, 0}),              PIC_TOO_BIG,             true,  false},
        {"text block of 165 bytes",              with(4, {38 + 165, 0}),        PIC_TOO_BIG,             true,  false},
        {"161 byte columns",                     with(11, {161, 0}),            PIC_TOO_BIG,             true,  false},
        {"201 rows",                             with(15, {201, 0}),            PIC_TOO_BIG,             true,  false},
        {"81 byte columns widened",              with(8, {4}),                  PIC_TOO_BIG,             true,  false},
        {"method 5",                             with(7, {5}),                  PIC_DECOMPRESSION_ERROR, true,  false},
        {"one byte longer than its body end",    longer,                        PIC_PREMATURE_END,       true,  false},
        {"body cut short",                       Bytes(good.begin(), good.end() - 1), PIC_PREMATURE_END, true,  false},
        {"our own one-run body",                 own_body,                      PIC_READ_OK,             true,  true},
        {"body runs out before the region",      runs_out,                      PIC_DECOMPRESSION_ERROR, true,  false},
        {"raw",                                  raw,                           PIC_READ_OK,             true,  true},
        {"raw with bytes behind the 32,768",     raw_longer,                    PIC_READ_OK,             true,  true},
        {"raw one byte short",                   raw_short,                     PIC_PREMATURE_END,       true,  false},
        {"raw with a region beyond the screen",  raw_wide_region,               PIC_READ_OK,             true,  true},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PicFileState kept;
        Palette palette = standard_palette;
        std::fill(page.begin(), page.end(), 0xEE);
        EXPECT_EQ(read_picture_memory(
                      c.file.data(), c.file.size(), kept, palette, page.data(), body.data()),
            c.result);
        EXPECT_EQ(palette, c.palette_taken ? file_palette : standard_palette);
        // Byte 7 is the method. Even the shortest file here has 37 bytes, so it can be read in
        // every case.
        const uint8_t expected = c.file[7] == 0 ? 0x21 : 0x55;
        if (c.page_is_picture) {
            // A raw body fills all 32,768 bytes, gaps included. A compressed one sets the 32,000
            // picture bytes and leaves 0xEE in the 768 bytes of the gaps.
            EXPECT_EQ(std::count(page.begin(), page.begin() + 32'768, expected),
                c.file[7] == 0 ? 32'768 : 32'000);
        }
    }
}

TEST_F(PicCodecTest, APaletteSizeFlagOfZeroTakesFourEntries)
{
    Palette file_palette;
    for (int i = 0; i < 16; ++i)
        file_palette[size_t(i)] = uint8_t(15 - i);
    Bytes file = independent::write_file(
        1, 9, 160, 200, [](int, int) { return 0; }, file_palette, { 0, 0, 0, 0 });
    // write_file sets this flag to 1, so it is cleared afterwards. All 16 entries are still in the
    // file, but only the first four may be taken: 15, 14, 13, 12. Entries 4 to 15 keep what the
    // caller's palette held.
    file[17] = 0;
    PicFileState kept;
    Palette palette = standard_palette;
    EXPECT_EQ(
        read_picture_memory(file.data(), file.size(), kept, palette, page.data(), body.data()),
        PIC_READ_OK);
    EXPECT_EQ(palette, (Palette { 15, 14, 13, 12, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15 }));
}

TEST_F(PicCodecTest, FilesOfTheIndependentCoderLoadPixelForPixel)
{
    std::mt19937 random(7);
    // A drawing: bands, a gradient and speckles, so that every kind of run occurs.
    auto drawing = [](int c, int r) {
        if (r < 50)
            return (c / 10) * 0x11;
        if (r < 120)
            return ((c + r) / 7) & 0xFF;
        return ((c * c + r * 3) % 97 < 5) ? 0xF0 : 0x12;
    };
    Palette palette;
    // 5 and 16 share no factor, so the entries are 16 different values and one in the wrong place
    // is noticed.
    for (int i = 0; i < 16; ++i)
        palette[size_t(i)] = uint8_t((i * 5) % 16);
    // Four strings, two of them empty, in 8 bytes: the body starts at 46.
    const Bytes text = { 'A', 'r', 't', 0, 0, 'x', 0, 0 };
    for (int method = 0; method <= 4; ++method) {
        // With overlong set, a repeat that reaches the end of the region is written with count 0,
        // meaning 65,536, and the reader has to stop at the region's end. Method 0 has no runs, so
        // both passes write the same file.
        for (bool overlong : { false, true }) {
            SCOPED_TRACE(
                testing::Message() << "method " << method << (overlong ? " overlong" : ""));
            Bytes raw_page(32'768);
            for (uint8_t& b : raw_page)
                b = uint8_t(random());
            // The gaps keep the random bytes. Since page starts from the same ones, the comparison
            // of whole pages below also shows that a compressed file leaves the gaps alone.
            Bytes expected = raw_page;
            if (method != 0)
                for (int r = 0; r < 200; ++r)
                    for (int c = 0; c < 160; ++c)
                        expected[size_t(independent::page_offset(c, r))] = uint8_t(drawing(c, r));
            const Bytes file = independent::write_file(
                method, 9, 160, 200, drawing, palette, text, overlong, raw_page);
            PicFileState kept;
            Palette read_palette = standard_palette;
            // The bank gaps are no part of a region: they keep what the page held.
            page = method != 0 ? raw_page : Bytes(32'768, 0);
            ASSERT_EQ(read_picture_memory(
                          file.data(), file.size(), kept, read_palette, page.data(), body.data()),
                PIC_READ_OK);
            EXPECT_EQ(page, expected);
            EXPECT_EQ(read_palette, palette);
            EXPECT_EQ(0, std::memcmp(kept.text_block, text.data(), text.size()));
        }
    }
}

TEST_F(PicCodecTest, AWidenedFileOfTheIndependentCoderLoadsInColoursZeroToThree)
{
    // 80 byte columns of four 2-bit pixels: pixel x of row y has colour (x / 3 + y) % 4.
    auto file_byte = [](int c, int r) {
        int v = 0;
        // Each pixel shifts the earlier ones up, so the leftmost ends in the top two bits. Byte 0
        // of row 0 has the colours 0, 0, 0, 1 and is 0x01.
        for (int p = 0; p < 4; ++p)
            v = v << 2 | (((4 * c + p) / 3 + r) % 4);
        return v;
    };
    Palette palette = { 0, 9, 12, 14, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1 };
    for (int method = 1; method <= 4; ++method) {
        SCOPED_TRACE(method);
        const Bytes file
            = independent::write_file(method, 4, 80, 200, file_byte, palette, { 0, 0, 0, 0 });
        PicFileState kept;
        Palette read_palette = standard_palette;
        // Every pixel starts as 15, which is no colour of the file, so a pixel left unwritten
        // fails the check.
        std::fill(page.begin(), page.end(), 0xFF);
        ASSERT_EQ(read_picture_memory(
                      file.data(), file.size(), kept, read_palette, page.data(), body.data()),
            PIC_READ_OK);
        // 80 file columns of four pixels cover all 320 pixels of a row, so the widened picture
        // must fill the full width of the page.
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 320; ++x)
                ASSERT_EQ(nibble(page.data(), x, y), (x / 3 + y) % 4) << x << "," << y;
        EXPECT_EQ(read_palette, palette);
    }
}

TEST_F(PicCodecTest, EveryPictureWrittenReadsBackWithItsPaletteTextAndReservedBytes)
{
    PicFileState kept;
    // Four strings in 16 bytes, the third of them empty; the reader can find the body only if the
    // writer counts them the same way.
    const Bytes text = { 'P', 'i', 'c', 't', 'a', 'v', 'e', 'l', 0, 'b', 'y', 0, 0, 'm', 'e', 0 };
    std::copy(text.begin(), text.end(), kept.text_block);
    kept.header.reserved_end[0] = 0x12;
    kept.header.reserved_end[1] = 0x34;
    Palette palette = { 0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15 };
    std::mt19937 random(11);
    for (int kind = 0; kind < 4; ++kind) {
        SCOPED_TRACE(kind);
        // The rule runs over memory and not over rows, and fills the gaps too. The kinds are a
        // blank page, runs of 37 bytes, noise, and a pattern of 1, 0, 0 that mixes single bytes
        // with pairs.
        for (size_t i = 0; i < page.size(); ++i)
            page[i] = kind == 0 ? 0x00
                : kind == 1     ? uint8_t((i / 37) % 5 * 0x11)
                : kind == 2     ? uint8_t(random())
                                : uint8_t(i % 3 == 0);
        Bytes file(PIC_FILE_MAX_BYTES);
        const uint32_t n
            = write_picture_memory(page.data(), palette, kept, body.data(), file.data());
        file.resize(n);
        EXPECT_EQ(file[36], 0x12);
        EXPECT_EQ(file[37], 0x34);
        EXPECT_EQ(Bytes(file.begin() + 38, file.begin() + 38 + long(text.size())), text);
        // State, palette and page are all new, so what they hold after reading has come from the
        // file and not from the writing side.
        PicFileState read_kept;
        Palette read_palette = standard_palette;
        Bytes back(32'768, 0);
        ASSERT_EQ(read_picture_memory(
                      file.data(), file.size(), read_kept, read_palette, back.data(), body.data()),
            PIC_READ_OK);
        // Pixels are compared and not whole pages, because a compressed file does not carry the
        // gap bytes.
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 320; ++x)
                ASSERT_EQ(nibble(back.data(), x, y), nibble(page.data(), x, y));
        EXPECT_EQ(read_palette, palette);
        EXPECT_EQ(read_kept.header.reserved_end[0], 0x12);
        EXPECT_EQ(read_kept.header.reserved_end[1], 0x34);
        // The whole block is compared, so the bytes behind the fourth string have to agree as
        // well.
        EXPECT_EQ(0, std::memcmp(read_kept.text_block, kept.text_block, sizeof kept.text_block));
    }
}

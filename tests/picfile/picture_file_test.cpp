// Saving and loading pictures through DOS: the files write_picture makes, every failure of
// read_picture with its message and what the palette, picture_copy and the screen hold
// afterwards, and the memory reader giving the same answers for the same files.
#include "picfile/picture_file.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "display/data_segment.h"
#include "machine/dos.h"
#include "picfile/dos_file.h"
#include "picfile/paint/storage_menu.h"
#include "tests/picfile/independent_pic_coder.h"
#include "tests/picfile/picfile_fixture.h"
#include "ui/text.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The left operand is taken by value, so the append works on a copy and a shared file such as
// `good` is not altered.
Bytes operator+(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Two pixels share a byte, the even x in the high half: x = 5 is the low nibble of byte column 2.
int nibble(const uint8_t* page, int x, int y)
{
    const uint8_t b = page[independent::page_offset(x / 2, y)];
    return x % 2 ? b & 0x0F : b >> 4;
}

int copy_pixel(int x, int y) { return nibble(picture_copy(), x, y); }

// Has to differ from standard_palette: the tests tell a palette that was taken from one left alone
// by comparing with both.
const Palette FILE_PALETTE = { 0, 12, 10, 14, 9, 13, 11, 15, 8, 4, 2, 6, 1, 5, 3, 7 };

// The previous picture of each case: a byte pattern no file below holds.
void put_previous_picture()
{
    // The factor 13 is odd, so each run of 256 bytes holds every value once (7, 20, 33, ...) and
    // neighbours differ; a picture overwritten, cleared or shifted by a few bytes is noticed.
    for (uint32_t i = 0; i < PICTURE_COPY_BYTES; ++i)
        picture_copy()[i] = uint8_t(i * 13 + 7);
}

// Compares the bank gaps too. The formula has to stay the same as in put_previous_picture.
bool holds_previous_picture()
{
    for (uint32_t i = 0; i < PICTURE_COPY_BYTES; ++i)
        if (picture_copy()[i] != uint8_t(i * 13 + 7))
            return false;
    return true;
}

} // namespace

// Expected screens are not stored images: the helpers draw them with the program's own routines,
// take the rows wanted and put the screen back.
class PictureFileTest : public PicfileFixture {
protected:
    // Rows y0 up to but not including y1, packed 160 bytes each without the gaps between banks.
    // Row 169 lies in bank 1 at 8192 + 160 * 42 = 14,912.
    static Bytes screen_rows(int y0, int y1)
    {
        Bytes rows;
        for (int y = y0; y < y1; ++y) {
            const uint8_t* line = pc::video_memory() + 8192 * (y % 4) + 160 * (y / 4);
            rows.insert(rows.end(), line, line + 160);
        }
        return rows;
    }
    // The message line as `text` draws it over a screen of `background` words.
    static Bytes message_of(const std::string& text, uint16_t background = 0)
    {
        // The expected line is drawn on the real screen, so the screen is saved and restored. The
        // checks call this beside screen_rows in one EXPECT_EQ, whose arguments may be evaluated
        // in either order.
        const Bytes saved(pc::video_memory(), pc::video_memory() + pc::VIDEO_BYTES);
        fill_screen(background);
        draw_string(0, 168, text.c_str(), 2);
        Bytes rows = screen_rows(168, 176);
        std::copy(saved.begin(), saved.end(), pc::video_memory());
        return rows;
    }
    // The storage menu's screen above the message line.
    static Bytes storage_screen()
    {
        // Saved and restored as in message_of. The rows stop at 168 because the message line below
        // is compared separately.
        const Bytes saved(pc::video_memory(), pc::video_memory() + pc::VIDEO_BYTES);
        show_storage_panel();
        Bytes rows = screen_rows(0, 168);
        std::copy(saved.begin(), saved.end(), pc::video_memory());
        return rows;
    }
    static Bytes picture_copy_bytes()
    {
        return { picture_copy(), picture_copy() + PICTURE_COPY_BYTES };
    }
};

TEST_F(PictureFileTest, AOneColourPictureIsA46ByteFileOfMethodOne)
{
    std::memset(picture_copy(), 0x33, PICTURE_COPY_BYTES);
    // The result is dropped: the call only starts a fresh count, so that the check below sees the
    // edges of write_picture alone.
    speaker_edges();
    write_picture("ONE.PIC");
    EXPECT_EQ(program.resume_picture, 1);
    EXPECT_LT(speaker_edges(), 40) << "the click";
    const Bytes file = read_file("ONE.PIC");
    // An ASSERT, since the lines below index the file and would run past the end of a shorter one.
    ASSERT_EQ(file.size(), 46u);
    EXPECT_EQ(file[7], METHOD_COLUMNS);
    // The body starts at 42, behind the 38 header bytes and a text block of 4. Its four bytes
    // stand for the whole picture: 0x7D00 is 32,000, that is 160 x 200 bytes, and 0x33 is the byte
    // repeated.
    EXPECT_EQ(Bytes(file.begin() + 42, file.end()), (Bytes { 0x00, 0x7D, 0x00, 0x33 }));
    EXPECT_EQ(picture_copy_bytes(), Bytes(PICTURE_COPY_BYTES, 0x33)) << "the picture, not the body";
}

TEST_F(PictureFileTest, EveryPictureSavedLoadsBackPixelExactWithItsPalette)
{
    // A fixed seed, so each run tests the same pictures.
    std::mt19937 random(5);
    for (int kind = 0; kind < 4; ++kind) {
        SCOPED_TRACE(kind);
        uint8_t* copy = picture_copy();
        // Kind 0 is one colour, kind 1 has stripes of 50 bytes with the values 0x00, 0x45 and 0x8A
        // (byte 120 gives 120 / 50 = 2, so 0x8A), kind 2 is noise. Kind 3 is filled here too, then
        // replaced below.
        for (uint32_t i = 0; i < PICTURE_COPY_BYTES; ++i)
            copy[i] = kind == 0 ? 0x99
                : kind == 1     ? uint8_t((i / 50) % 3 * 0x45)
                                : uint8_t(random());
        if (kind == 3)
            for (uint32_t i = 0; i < PICTURE_COPY_BYTES; ++i)
                copy[i] = uint8_t((random() % 4) * 0x11); // stored raw
        const Bytes picture = picture_copy_bytes();
        raster.picture_palette = FILE_PALETTE;
        write_picture("ROUND.PIC");
        ASSERT_EQ(program.resume_picture, 1);
        if (kind == 3) {
            EXPECT_EQ(read_file("ROUND.PIC")[7], METHOD_RAW);
        }

        // Picture, palette and flag are all spoiled before the load, so that the checks cannot
        // pass on what the save left behind.
        put_previous_picture();
        raster.picture_palette = standard_palette;
        program.resume_picture = 0;
        // Saved in capitals and loaded in small letters: the name has to match regardless of case.
        read_picture("round.pic");
        EXPECT_EQ(program.resume_picture, 1);
        EXPECT_EQ(raster.picture_palette, FILE_PALETTE);
        // The bank gaps of a compressed picture are no part of it.
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 320; ++x)
                ASSERT_EQ(copy_pixel(x, y), nibble(picture.data(), x, y)) << x << "," << y;
    }
}

TEST_F(PictureFileTest, SavingAfterALoadWritesTheSameTextBlockAndReservedBytes)
{
    // 20 bytes with zeros in the middle: a block treated as a zero-terminated string would come
    // back cut after the first word.
    const Bytes text = { 'M', 'y', ' ', 'h', 'o', 'u', 's', 'e', 0, 'A', 'n', 'n', 'a', 0, 0, '1',
        '9', '8', '6', 0 };
    Bytes file = independent::write_file(
        2, 9, 160, 200, [](int c, int) { return c; }, FILE_PALETTE, text);
    // Nonzero values, so that a save which merely writes zeros into the reserved bytes fails.
    file[36] = 0xC3;
    file[37] = 0x5A;
    write_file("HOUSE.PIC", file);
    read_picture("HOUSE.PIC");
    ASSERT_EQ(program.resume_picture, 1);
    write_picture("AGAIN.PIC");
    const Bytes again = read_file("AGAIN.PIC");
    ASSERT_GT(again.size(), 38 + text.size());
    EXPECT_EQ(Bytes(again.begin() + 38, again.begin() + 38 + long(text.size())), text);
    EXPECT_EQ(again[36], 0xC3);
    EXPECT_EQ(again[37], 0x5A);
    // The body offset, low byte first, has to count the text block: 38 + 20 = 58.
    EXPECT_EQ(again[4] | again[5] << 8, 38 + int(text.size()));
}

TEST_F(PictureFileTest, AModeFourHeaderLoadsWidenedInColoursZeroToThree)
{
    // A mode 4 byte holds four pixels of two bits, and multiplying by 0x55 repeats a value in all
    // four: 3 * 0x55 = 0xFF.
    auto file_byte = [](int c, int r) { return ((c + r) % 4) * 0x55; }; // four equal pixels
    write_file("FOUR.PIC",
        independent::write_file(1, 4, 80, 200, file_byte, FILE_PALETTE, { 0, 0, 0, 0 }));
    read_picture("FOUR.PIC");
    ASSERT_EQ(program.resume_picture, 1);
    // File column c covers x = 4c to 4c + 3. Pixel (6, 1) comes from column 1, row 1, and so has
    // colour (1 + 1) % 4 = 2.
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x)
            ASSERT_EQ(copy_pixel(x, y), (x / 4 + y) % 4) << x << "," << y;
}

// Each failure of the reader: its message, and what the palette, picture_copy and the
// screen hold afterwards. The same file read from memory gives the same answer.
TEST_F(PictureFileTest, EveryReadFailureShowsItsMessageAndLeavesTheTablesState)
{
    auto one_colour = [](int, int) { return 0x44; };
    Bytes good = independent::write_file(1, 9, 160, 200, one_colour, FILE_PALETTE, { 0, 0, 0, 0 });
    // The coder's body is cut off and replaced by the known four bytes, and the body end at 34 is
    // set to 46 to match. The cases patch this file at fixed positions, so its layout must not
    // change.
    good.resize(42);
    good.insert(good.end(), { 0x00, 0x7D, 0x00, 0x44 });
    independent::put16(good, 34, 46);
    // Patches a copy of `good`; the position plus the new bytes must stay within its 46 bytes.
    auto with = [&](size_t at, std::initializer_list<uint8_t> bytes) {
        Bytes f = good;
        std::copy(bytes.begin(), bytes.end(), f.begin() + long(at));
        return f;
    };
    Bytes raw = independent::write_file(
        0, 9, 160, 200, one_colour, FILE_PALETTE, { 0, 0, 0, 0 }, false, Bytes(32'768, 0x66));

    // The outcome depends on how far the read got. Failures in the header, text block or sizes
    // leave the screen alone; a body of the wrong length brings the storage menu back but keeps
    // the picture; a body that cannot be unpacked also leaves picture_copy zeroed.
    enum After { PICTURE_KEPT, MENU_AGAIN_PICTURE_KEPT, MENU_AGAIN_CLEARED, LOADED };
    // The size cases sit just over their limits where they can: body end 0x802B is 32,811, less
    // the offset 42 gives 32,769, one too many; offset 203 makes a text block of 165. Count byte
    // 0x10 at 43 gives only 0x1000 = 4,096 of the 32,000 bytes. Extra bytes are an error behind a
    // compressed body but not behind a raw one.
    struct Case {
        const char* what;
        Bytes file;
        const char* message; // nullptr: none
        // True once the header was read whole, even if the load then fails.
        bool palette_taken;
        After after;
        PicReadResult memory_result;
    };
    // clang-format off
    const Case cases[] = {
        {"a good file",                      good,                              nullptr,                 true,  LOADED,                  PIC_READ_OK},
        {"header ends early",                Bytes(good.begin(), good.begin() + 20), "Premature End of File", false, PICTURE_KEPT, PIC_PREMATURE_END},
        {"an empty file",                    {},                                "Premature End of File", false, PICTURE_KEPT,            PIC_PREMATURE_END},
        {"text block ends early",            Bytes(good.begin(), good.begin() + 40), "Premature End of File", true, PICTURE_KEPT,  PIC_PREMATURE_END},
        {"body above 32,768",                with(34, {0x2B, 0x80}),            "Picture too Big",       true,  PICTURE_KEPT,            PIC_TOO_BIG},
        {"body end below the body offset",   with(34, {10, 0}),                 "Picture too Big",       true,  PICTURE_KEPT,            PIC_TOO_BIG},
        {"body offset below 38",             with(4, {30, 0}),                  "Picture too Big",       true,  PICTURE_KEPT,            PIC_TOO_BIG},
        {"text block above 164 bytes",       with(4, {38 + 165, 0}),            "Picture too Big",       true,  PICTURE_KEPT,            PIC_TOO_BIG},
        {"region beyond 160 byte columns",   with(11, {161, 0}),                "Picture too Big",       true,  PICTURE_KEPT,            PIC_TOO_BIG},
        {"region beyond 200 rows",           with(15, {0, 1}),                  "Picture too Big",       true,  PICTURE_KEPT,            PIC_TOO_BIG},
        {"widened beyond 80 byte columns",   with(8, {4}),                      "Picture too Big",       true,  PICTURE_KEPT,            PIC_TOO_BIG},
        {"body read short",                  Bytes(good.begin(), good.end() - 1), "Premature End of File", true, MENU_AGAIN_PICTURE_KEPT, PIC_PREMATURE_END},
        {"a byte beyond the body end",       good + Bytes{0},                   "Premature End of File", true,  MENU_AGAIN_PICTURE_KEPT, PIC_PREMATURE_END},
        {"raw body short",                   Bytes(raw.begin(), raw.end() - 100), "Premature End of File", true, MENU_AGAIN_PICTURE_KEPT, PIC_PREMATURE_END},
        {"raw with bytes behind the 32,768", raw + Bytes{1, 2, 3},              nullptr,                 true,  LOADED,                  PIC_READ_OK},
        {"compressed body runs out",         with(43, {0x10}),                  "Decompression Error on CASE.PIC", true, MENU_AGAIN_CLEARED, PIC_DECOMPRESSION_ERROR},
        {"method 5",                         with(7, {5}),                      "Decompression Error on CASE.PIC", true, MENU_AGAIN_CLEARED, PIC_DECOMPRESSION_ERROR},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write_file("CASE.PIC", c.file);
        put_previous_picture();
        raster.picture_palette = standard_palette;
        fill_screen(0x5555);
        program.resume_picture = 0;
        // The key is queued beforehand because the message waits for one, and a wait without input
        // fails the test. Without a message it would stay in the buffer and fail the check for
        // pending keys.
        if (c.message != nullptr)
            pc::keyboard_press(0x1C, 0x0D); // the answer to the message
        speaker_edges();
        read_picture("CASE.PIC");
        EXPECT_EQ(pc::keyboard_pending(), 0u);
        EXPECT_EQ(raster.picture_palette, c.palette_taken ? FILE_PALETTE : standard_palette);
        if (c.message != nullptr) {
            // The message lies on the old 0x5555 screen if that was kept, and on a blank line if
            // the menu was drawn again.
            EXPECT_EQ(
                screen_rows(168, 176), message_of(c.message, c.after == PICTURE_KEPT ? 0x5555 : 0))
                << c.message;
            EXPECT_GT(speaker_edges(), 300) << "the error tone";
            EXPECT_EQ(program.resume_picture, 0);
        } else {
            EXPECT_EQ(program.resume_picture, 1);
        }
        switch (c.after) {
        case PICTURE_KEPT:
            EXPECT_TRUE(holds_previous_picture());
            EXPECT_EQ(screen_rows(0, 168), Bytes(160 * 168, 0x55)) << "the screen as it was";
            EXPECT_EQ(video.current_video_mode, 9);
            break;
        case MENU_AGAIN_PICTURE_KEPT:
            EXPECT_TRUE(holds_previous_picture());
            EXPECT_EQ(screen_rows(0, 168), storage_screen()) << "the storage menu again";
            break;
        case MENU_AGAIN_CLEARED:
            EXPECT_EQ(picture_copy_bytes(), Bytes(PICTURE_COPY_BYTES, 0));
            EXPECT_EQ(screen_rows(0, 168), storage_screen()) << "the storage menu again";
            break;
        case LOADED:
            // Byte 7 is the method: the raw file is filled with 0x66, the compressed one with
            // 0x44.
            EXPECT_EQ(copy_pixel(100, 100), c.file[7] == 0 ? 6 : 4);
            EXPECT_EQ(Bytes(pc::video_memory(), pc::video_memory() + pc::VIDEO_BYTES),
                picture_copy_bytes());
            break;
        }
        // A fresh state and the standard palette for each case, the same start as the disk read
        // had, so that the two resulting palettes can be compared.
        PicFileState kept;
        Palette palette = standard_palette;
        Bytes page(32'768), body(32'768);
        EXPECT_EQ(read_picture_memory(
                      c.file.data(), c.file.size(), kept, palette, page.data(), body.data()),
            c.memory_result);
        EXPECT_EQ(palette, raster.picture_palette);
    }
}

TEST_F(PictureFileTest, DosErrorsOfAReadShowTheirCodeAndText)
{
    put_previous_picture();
    pc::keyboard_press(0x1C, 0x0D);
    read_picture("NOSUCH.PIC");
    EXPECT_EQ(screen_rows(168, 176), message_of("2 - Picture Not Found. Check Spelling"));
    // The contents do not matter, since the fault strikes before they are judged; the file only
    // has to exist.
    write_file("THERE.PIC", Bytes(100, 0));
    for (uint8_t critical : { uint8_t(2), uint8_t(4), uint8_t(11) }) {
        SCOPED_TRACE(int(critical));
        hook_critical_errors();
        pc::disk_set_fault(critical, 1);
        pc::keyboard_press(0x1C, 0x0D);
        // Wipes the message of the round before, so that the line compared below holds this one
        // alone.
        fill_screen(0);
        read_picture("THERE.PIC");
        unhook_critical_errors();
        // A critical error is shown as 128 plus its code: 2, 4 and 11 appear as 130, 132 and 139.
        EXPECT_EQ(screen_rows(168, 176),
            message_of(std::to_string(128 + critical) + " - "
                + file_message_text(uint16_t(128 + critical))));
        EXPECT_TRUE(holds_previous_picture());
    }
}

TEST_F(PictureFileTest, AFailedSaveShowsWhyAndKeepsTheEarlierFile)
{
    // The earlier file is a one-colour picture of 46 bytes, quite unlike what the drawing below
    // would produce, so even a partial overwrite shows.
    std::memset(picture_copy(), 0x12, PICTURE_COPY_BYTES);
    write_picture("KEEP.PIC");
    const Bytes earlier = read_file("KEEP.PIC");
    ASSERT_EQ(earlier.size(), 46u);

    // A drawing that needs a body of some size.
    for (uint32_t i = 0; i < PICTURE_COPY_BYTES; ++i)
        picture_copy()[i] = uint8_t(i / 3);
    const Bytes drawing = picture_copy_bytes();
    struct Case {
        const char* what;
        // Called only when its case runs, so one case's fault is not set during another. The limit
        // of 50 lets the 42 bytes before the body through and stops within it; a one-colour file
        // of 46 bytes would have fitted.
        void (*fault)();
        const char* message;
    };
    // clang-format off
    const Case cases[] = {
        {"full after the header", [] { pc::disk_set_full_after(50); },  "Not Enough Room for Picture"},
        {"full at once",          [] { pc::disk_set_full_after(0); },   "Not Enough Room for Picture"},
        {"write-protected",       [] { pc::disk_set_fault(0); },        "128 - Disk is Write Protected"},
        {"write fault",           [] { pc::disk_set_fault(10, 1); },    "138 - Write Fault"},
        {"not ready",             [] { pc::disk_set_fault(2); },        "130 - Drive is Not Ready"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        hook_critical_errors();
        c.fault();
        pc::keyboard_press(0x1C, 0x0D);
        fill_screen(0);
        // Set to 1 so that the 0 checked below has to come from the failed save.
        program.resume_picture = 1;
        write_picture("KEEP.PIC");
        // The fault is lifted and the handler unhooked before any check, so neither reaches into
        // the next case.
        pc::disk_set_ok();
        unhook_critical_errors();
        EXPECT_EQ(program.resume_picture, 0);
        EXPECT_EQ(screen_rows(168, 176), message_of(c.message));
        EXPECT_EQ(read_file("KEEP.PIC"), earlier) << "the earlier picture, byte for byte";
        EXPECT_EQ(picture_copy_bytes(), drawing) << "the user's picture stays";
        // A save that fails midway still has to close its file, or handles would run out over
        // repeated attempts.
        EXPECT_EQ(pc::dos_open_files(), 0);
    }
}

// The fuzz corpus, each file read from the disk and from memory: the same answer, the same
// palette and, when it loads, the same picture; and the answer each file was made for.
TEST_F(PictureFileTest, TheFuzzCorpusReadsAlikeFromTheDiskAndFromMemory)
{
    struct Case {
        const char* name;
        PicReadResult result;
    };
    // clang-format off
    const Case cases[] = {
        {"ONECOLOR", PIC_READ_OK}, {"DRAWING", PIC_READ_OK}, {"METHOD1", PIC_READ_OK},
        {"METHOD2", PIC_READ_OK}, {"METHOD3", PIC_READ_OK}, {"METHOD4", PIC_READ_OK},
        {"RAW", PIC_READ_OK}, {"WIDENED", PIC_READ_OK}, {"HEADCUT", PIC_PREMATURE_END},
        {"TEXTCUT", PIC_PREMATURE_END}, {"BODYCUT", PIC_PREMATURE_END}, {"LONGER", PIC_PREMATURE_END},
        {"ENDBELOW", PIC_TOO_BIG}, {"TOOBIG", PIC_TOO_BIG}, {"METHOD5", PIC_DECOMPRESSION_ERROR},
        {"WIDEREG", PIC_TOO_BIG}, {"TEXTLONG", PIC_TOO_BIG}, {"OFFSLOW", PIC_TOO_BIG},
        {"RUNSOUT", PIC_DECOMPRESSION_ERROR},
    };
    // clang-format on
    const std::filesystem::path corpus
        = std::filesystem::path(PICTAVEL_SOURCE_DIR) / "fuzz/pic_corpus";
    // Indexed by PicReadResult, so the order must follow that enum. The first entry is not used,
    // as a good read shows no message.
    const char* messages[]
        = { nullptr, "Premature End of File", "Picture too Big", "Decompression Error on F.PIC" };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::ifstream in(corpus / (std::string(c.name) + ".PIC"), std::ios::binary);
        const Bytes file { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
        // A missing corpus file would read as empty and give PIC_PREMATURE_END, so the cut-off
        // cases would pass without testing anything.
        ASSERT_FALSE(file.empty());
        PicFileState kept;
        Palette palette = standard_palette;
        // The page starts zeroed, as picture_copy does below: the two are compared whole,
        // including gap bytes that a load may leave untouched.
        Bytes page(32'768, 0), body(32'768);
        EXPECT_EQ(
            read_picture_memory(file.data(), file.size(), kept, palette, page.data(), body.data()),
            c.result);

        // Every corpus file is read under this one name because the decompression message quotes
        // it.
        write_file("F.PIC", file);
        fill_screen(0);
        std::memset(picture_copy(), 0, PICTURE_COPY_BYTES);
        raster.picture_palette = standard_palette;
        program.resume_picture = 0;
        if (c.result != PIC_READ_OK)
            pc::keyboard_press(0x1C, 0x0D);
        read_picture("F.PIC");
        EXPECT_EQ(program.resume_picture, c.result == PIC_READ_OK);
        // The expected palette is the one the memory reader left, also for files that fail.
        EXPECT_EQ(raster.picture_palette, palette);
        if (c.result == PIC_READ_OK)
            EXPECT_EQ(picture_copy_bytes(), page);
        else
            EXPECT_EQ(screen_rows(168, 176), message_of(messages[c.result])) << messages[c.result];
    }
}

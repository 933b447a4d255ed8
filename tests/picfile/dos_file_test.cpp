/*
 * Checks the file calls of a program running on an emulated machine: what they return when the
 * disk or DOS refuses, and that written bytes come back unchanged. A refused call leaves its code
 * in dos_file.last_dos_error; show_file_message then turns that code, or strings handed to it,
 * into a line on the screen and returns the key that answers it. The tests judge that line by its
 * pixels: the expected text is drawn first, its rows are saved, the screen is cleared, and the
 * rows left by the message are compared with the saved ones.
 */
#include "picfile/dos_file.h"

#include <string>

#include "display/data_segment.h"
#include "draw/pixel.h"
#include "tests/picfile/picfile_fixture.h"
#include "ui/text.h"

class DosFileTest : public PicfileFixture {
protected:
    // What the message line shows: rows 168 to 175 of video memory.
    static std::vector<uint8_t> message_line()
    {
        std::vector<uint8_t> rows;
        for (int y = 168; y < 176; ++y) {
            // Rows are spread over four banks of 8192 bytes, 160 bytes a row: row 168 starts at
            // 160 * 42 = 6720 and row 169 at 8192 + 6720 = 14912. The eight rows together make
            // 1280 bytes.
            const uint8_t* line = pc::video_memory() + 8192 * (y % 4) + 160 * (y / 4);
            rows.insert(rows.end(), line, line + 160);
        }
        return rows;
    }
    static std::vector<uint8_t> message_line_of(const std::string& text)
    {
        fill_screen(0);
        draw_string(0, 168, text.c_str(), 2);
        std::vector<uint8_t> rows = message_line();
        // Cleared again, or the reference text left on the screen would match even if the message
        // were not drawn.
        fill_screen(0);
        return rows;
    }
};

TEST_F(DosFileTest, EveryCriticalErrorShowsItsCodeAndText)
{
    struct Case {
        uint8_t critical;
        const char* line;
    };
    // clang-format off
    const Case cases[] = {
        {0,  "128 - Disk is Write Protected"},
        {2,  "130 - Drive is Not Ready"},
        {4,  "132 - CRC Error"},
        {6,  "134 - Seek Error"},
        {7,  "135 - Media Error"},
        {8,  "136 - Sector Not Found"},
        {10, "138 - Write Fault"},
        {11, "139 - Read Fault"},
        {12, "140 - Unknown Error"},
    };
    // clang-format on
    const pc::InterruptRoutine dos_handler = pc::get_vector(CRITICAL_ERROR_VECTOR).routine;
    // The DOS handler was read before the first hook, so a vector that one round fails to restore
    // shows up at once.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const std::vector<uint8_t> expected = message_line_of(c.line);
        pc::disk_set_fault(c.critical, 1);
        hook_critical_errors();
        EXPECT_EQ(file_create("FAULT.PIC", 0), FILE_FAILED);
        unhook_critical_errors();
        EXPECT_EQ(pc::get_vector(CRITICAL_ERROR_VECTOR).routine, dos_handler);
        // The recorded code is the critical error with 0x80 added: 2 becomes 130, the number in
        // front of "Drive is Not Ready".
        EXPECT_EQ(dos_file.last_dos_error, 0x80 + c.critical);
        // The key is pressed before the message asks for it, and the small letter comes back as a
        // capital.
        pc::keyboard_press(0x15, 'y');
        EXPECT_EQ(show_file_message(nullptr), 'Y');
        EXPECT_EQ(message_line(), expected);
        pc::disk_set_ok();
    }
}

TEST_F(DosFileTest, DosErrorsShowTheirMessages)
{
    EXPECT_EQ(file_open("NOSUCH.PIC", 0), FILE_FAILED);
    EXPECT_EQ(dos_file.last_dos_error, 2);
    EXPECT_EQ(std::string(file_message_text(2)), "Picture Not Found. Check Spelling");
    EXPECT_EQ(file_open("B:OTHER.PIC", 0), FILE_FAILED);
    EXPECT_EQ(dos_file.last_dos_error, 15);

    struct Case {
        uint16_t code;
        const char* text;
    };
    // 129 and 137 stand for critical errors 1 and 9, which have no text of their own and fall back
    // to "Unknown Error", as DOS code 4 does.
    for (const Case c :
        { Case { 3, "Directory Not Found. Check Spelling" }, Case { 5, "Can't Access Picture" },
            Case { 15, "Invalid Drive" }, Case { 4, "Unknown Error" },
            Case { 129, "Unknown Error" }, Case { 137, "Unknown Error" } }) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(std::string(file_message_text(c.code)), c.text);
    }
    const std::vector<uint8_t> expected = message_line_of("2 - Picture Not Found. Check Spelling");
    // With nullptr as its first argument the message is built from this field, so setting it by
    // hand is enough to show a code without a failing call.
    dos_file.last_dos_error = 2;
    pc::keyboard_press(0x1C, 0x0D);
    EXPECT_EQ(show_file_message(nullptr), 0x0D);
    EXPECT_EQ(message_line(), expected);
}

TEST_F(DosFileTest, EveryDosRefusalShowsItsCodeAndText)
{
    struct Case {
        const char* name;
        uint16_t code;
        const char* line;
    };
    // clang-format off
    const Case cases[] = {
        {"NOSUCH.PIC",    2,  "2 - Picture Not Found. Check Spelling"},
        {"PICS\\A.PIC", 3,  "3 - Directory Not Found. Check Spelling"},
        {"CON",           5,  "5 - Can't Access Picture"},
        {"B:OTHER.PIC",   15, "15 - Invalid Drive"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> expected = message_line_of(c.line);
        EXPECT_EQ(file_open(c.name, 0), FILE_FAILED);
        EXPECT_EQ(dos_file.last_dos_error, c.code);
        pc::keyboard_press(0x31, 'n');
        EXPECT_EQ(show_file_message(nullptr), 'N');
        EXPECT_EQ(message_line(), expected);
    }
    // A code without a row of its own: too many open files.
    const std::vector<uint8_t> expected = message_line_of("4 - Unknown Error");
    dos_file.last_dos_error = 4;
    pc::keyboard_press(0x01, 0x1B);
    EXPECT_EQ(show_file_message(nullptr), KEY_ESC);
    EXPECT_EQ(message_line(), expected);
}

TEST_F(DosFileTest, ATabletButtonAnswersAMessageWithEsc)
{
    const std::vector<uint8_t> expected = message_line_of("Decompression Error on HOUSE.PIC");
    speaker_edges();
    pc::keyboard_press(0x15, 'y'); // waiting, but the button comes first
    pc::game_port_set_button(0, true);
    // The strings up to nullptr are joined into one line, and no error number is put in front of
    // them.
    EXPECT_EQ(show_file_message("Decompression Error on ", "HOUSE.PIC", nullptr), KEY_ESC);
    EXPECT_EQ(message_line(), expected);
    EXPECT_GT(speaker_edges(), 300) << "the error tone";
}

TEST_F(DosFileTest, ShortWritesOnAFullDiskLeaveNoError)
{
    const uint16_t handle = file_create("FULL.PIC", 0);
    ASSERT_NE(handle, FILE_FAILED);
    pc::disk_set_full_after(100);
    // A leftover value, so that the 0 expected below proves the write itself reset the field. A
    // short count, 100 of 1,000, is the sole sign that the disk is full.
    dos_file.last_dos_error = 77;
    EXPECT_EQ(file_write(handle, 0, 1'000, DATA_SEGMENT), 100);
    EXPECT_EQ(dos_file.last_dos_error, 0);
    EXPECT_EQ(file_close(handle), 0);
}

TEST_F(DosFileTest, WrittenBytesReadBackAndSearchFindsTheFile)
{
    uint8_t* data = data_at(0x100);
    // Multiples of 7 modulo 256 do not repeat within 256 bytes, so shifted or lost bytes would be
    // noticed.
    for (int i = 0; i < 300; ++i)
        data[i] = uint8_t(i * 7);
    const uint16_t out = file_create("BYTES.PIC", 0);
    ASSERT_NE(out, FILE_FAILED);
    EXPECT_EQ(file_write(out, 0x100, 300, DATA_SEGMENT), 300);
    EXPECT_EQ(file_close(out), 0);

    const uint16_t in = file_open("bytes.pic", 0);
    ASSERT_NE(in, FILE_FAILED);
    // Asking for more than is left gives the 300 bytes there are; the next read gives 0 and sets
    // no error. The bytes go straight to video memory, where they are compared.
    EXPECT_EQ(file_read(in, 0, 1'000, pc::VIDEO_SEGMENT), 300);
    EXPECT_EQ(file_read(in, 0, 10, pc::VIDEO_SEGMENT), 0) << "end of the file";
    EXPECT_EQ(dos_file.last_dos_error, 0);
    EXPECT_EQ(file_close(in), 0);
    EXPECT_TRUE(std::equal(data, data + 300, pc::video_memory()));

    uint8_t area[TRANSFER_AREA_BYTES] = {};
    // Here 0xFFFF means found and 0 means no match. The search also reports the name in capitals,
    // though the file was opened in small letters.
    EXPECT_EQ(find_first_file("????????.PIC", area, 0), 0xFFFF);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(area + FOUND_NAME_OFFSET)), "BYTES.PIC");
    EXPECT_EQ(find_next_file(), 0);
    EXPECT_EQ(file_delete("BYTES.PIC"), 0);
    EXPECT_EQ(find_first_file("????????.PIC", area, 0), 0);
    EXPECT_EQ(file_close(in), FILE_FAILED) << "closed twice";
}

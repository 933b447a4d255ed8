/*
 * Checks how the picture is written to and read from a screen dump file on the test disk. A known
 * byte pattern goes into the picture copy, is written as PICTURE, and is compared with the file or
 * with video memory after a read. Since writing returns nothing, its outcome is judged by the
 * number of speaker edges: few for the click, hundreds for the error tone. Reading returns 1 or 0.
 */
#include "picfile/screen_dump.h"

#include "display/data_segment.h"
#include "machine/disk.h"
#include "picfile/dos_file.h"
#include "tests/picfile/picfile_fixture.h"

class ScreenDumpTest : public PicfileFixture {
protected:
    static std::vector<uint8_t> picture_bytes()
    {
        std::vector<uint8_t> bytes(pc::VIDEO_BYTES);
        // The low byte of i * 31 repeats every 256 bytes; mixing in i >> 8 makes each 256-byte
        // block different, so displaced blocks show up. Byte 0 is 0, byte 256 is 1.
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = uint8_t((i * 31) ^ (i >> 8));
        return bytes;
    }
    static std::vector<uint8_t> screen_bytes()
    {
        return { pc::video_memory(), pc::video_memory() + pc::VIDEO_BYTES };
    }
};

TEST_F(ScreenDumpTest, WrittenDumpReadsBackTheSamePicture)
{
    const std::vector<uint8_t> picture = picture_bytes();
    std::copy(picture.begin(), picture.end(), picture_copy());
    // The result is dropped: edges made before the write must not count towards the limit below.
    speaker_edges();
    write_screen_dump();
    EXPECT_LT(speaker_edges(), 40) << "a click, not the error tone";
    EXPECT_EQ(program.resume_picture, 1);

    const std::vector<uint8_t> file = read_file("PICTURE");
    // 7 header bytes, 32,768 picture bytes and one closing byte. It asserts because the checks
    // below index into the file.
    ASSERT_EQ(file.size(), 32'776u);
    EXPECT_EQ(std::vector<uint8_t>(file.begin(), file.begin() + 7),
        (std::vector<uint8_t> { 0xFD, 0x00, 0xB8, 0x00, 0x00, 0x00, 0x80 }));
    EXPECT_EQ(file.back(), 0x1A);

    // Blanked first, so that the comparison can pass only on what the read brings in.
    fill_screen(0);
    EXPECT_EQ(read_screen_dump("picture"), 1);
    EXPECT_EQ(screen_bytes(), picture);
}

TEST_F(ScreenDumpTest, ReadAcceptsAnyHeaderAndNeedsEveryPictureByte)
{
    struct Case {
        size_t size;
        uint16_t result;
    };
    // 7 + 32,768 = 32,775 is the least that succeeds, so the closing byte is optional; 32,774 is
    // one picture byte short.
    for (const Case c : { Case { 32'775, 1 }, Case { 32'776, 1 }, Case { 32'774, 0 },
             Case { 100, 0 }, Case { 5, 0 }, Case { 0, 0 } }) {
        SCOPED_TRACE(c.size);
        std::vector<uint8_t> file(c.size, 0x5A); // the header is nonsense too
        // Each byte holds its own offset modulo 256, so video byte 0 must become 7.
        for (size_t i = 7; i < c.size; ++i)
            file[i] = uint8_t(i);
        write_file("DUMP", file);
        fill_screen(0);
        EXPECT_EQ(read_screen_dump("DUMP"), c.result);
        // What the file held has reached video memory, even when it was too short.
        const size_t shown = c.size > 7 ? std::min<size_t>(c.size - 7, pc::VIDEO_BYTES) : 0;
        for (size_t i = 0; i < shown; ++i)
            ASSERT_EQ(pc::video_memory()[i], uint8_t(i + 7)) << i;
        // The byte just past the file's data keeps the fill: for size 100, bytes 0 to 92 are
        // loaded and byte 93 stays 0.
        if (shown < pc::VIDEO_BYTES) {
            EXPECT_EQ(pc::video_memory()[shown], 0);
        }
    }
    EXPECT_EQ(read_screen_dump("MISSING"), 0);
}

TEST_F(ScreenDumpTest, DiskFaultsFailQuietlyWithTheErrorTone)
{
    // Kept to check that a failed write and a failed read each leave this vector's routine as they
    // found it.
    const pc::InterruptRoutine dos_handler = pc::get_vector(CRITICAL_ERROR_VECTOR).routine;
    pc::disk_set_fault(0); // write-protected
    speaker_edges();
    write_screen_dump();
    EXPECT_GT(speaker_edges(), 300) << "the error tone";
    EXPECT_FALSE(std::filesystem::exists(disk / "PICTURE"));
    EXPECT_EQ(pc::get_vector(CRITICAL_ERROR_VECTOR).routine, dos_handler);

    pc::disk_set_ok();
    write_file("PICTURE", picture_bytes());
    pc::disk_set_fault(11); // read fault
    EXPECT_EQ(read_screen_dump("PICTURE"), 0);
    EXPECT_EQ(pc::get_vector(CRITICAL_ERROR_VECTOR).routine, dos_handler);
}

// The disk replaces PICTURE only when the new one is closed complete: a close that fails
// (a write fault as DOS writes the directory entry) is a failed write, with the error tone.
TEST_F(ScreenDumpTest, ACloseThatFailsSoundsTheErrorToneAndKeepsTheEarlierPicture)
{
    // As long as a full dump, so only its contents tell it from the new picture.
    const std::vector<uint8_t> earlier(32'776, 0x33);
    write_file("PICTURE", earlier);
    const std::vector<uint8_t> picture = picture_bytes();
    std::copy(picture.begin(), picture.end(), picture_copy());
    // Create, three writes, then the close.
    pc::disk_set_fault(pc::CRITICAL_WRITE_FAULT, 1, 4);
    speaker_edges();
    write_screen_dump();
    EXPECT_GT(speaker_edges(), 300) << "the error tone, not the click";
    EXPECT_EQ(read_file("PICTURE"), earlier);
}

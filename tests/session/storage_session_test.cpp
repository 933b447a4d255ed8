// The storage menu as a user meets it through the headless runner: saving, replacing,
// loading by name and from the index, deleting, every disk failure with its message, the
// scratch picture keys, and the earlier picture of a name surviving every failed save.
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "apps/picture_convert.h"
#include "core/program/program.h"
#include "display/data_segment.h"
#include "machine/disk.h"
#include "machine/dos.h"
#include "machine/font.h"
#include "picfile/dos_file.h"
#include "picfile/pic_codec.h"
#include "picfile/picture_file.h"
#include "tests/apps/png_maker.h"
#include "tests/host_files.h"
#include "tests/picfile/independent_pic_coder.h"
#include "tests/session/paint_session_fixture.h"

namespace {

using Bytes = std::vector<uint8_t>;

} // namespace

class StorageSessionTest : public PaintSessionFixture {
protected:
    void type_name(const char* name)
    {
        runner->type(name);
        runner->run_ms(100);
        key("Enter", 900);
    }
    // Draws a stroke in picture mode (Draw, from the menu) and goes back to the menu.
    void scribble(int x0, int y0, int x1, int y1)
    {
        key("Space", 500);
        land(x0, y0);
        runner->press(0);
        runner->run_ms(100);
        land((x0 + x1) / 2, y1);
        land(x1, y0);
        runner->release(0);
        runner->run_ms(200);
        key("Space", 1'000);
    }
    // The message line holds `text` and nothing else.
    bool message_is(const std::string& text) const
    {
        if (!shows(0, 168, text, 2))
            return false;
        return count_pixels(8 * int(text.size()), 168, 319, 175, 0)
            == (320 - 8 * int(text.size())) * 8;
    }
    std::string line_art(int y0) const
    {
        std::string art;
        for (int y = y0; y < y0 + 8; ++y) {
            for (int x = 0; x < 320; ++x)
                art += char('0' + pixel(x, y));
            art += '\n';
        }
        return art;
    }
    bool message_line_clear() const { return count_pixels(0, 168, 319, 175, 0) == 320 * 8; }
    // The storage menu is up (an entry may be marked in colour 2 while its action runs).
    bool storage_menu_shown() const
    {
        return program.menu_shown && count_pixels(72, 52, 247, 59, 2) > 100
            && shows(40, 189, "Press Esc to Return to Picture", 3);
    }
    // The screen shows `picture`, but for the crosshair around the pointer.
    bool screen_shows(const Bytes& picture) const
    {
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 320; ++x) {
                if (std::abs(x - pointer.x) <= 8 && std::abs(y - pointer.y) <= 8)
                    continue;
                const size_t at = size_t(8192 * (y % 4) + 160 * (y / 4) + x / 2);
                if (pixel(x, y) != (x % 2 ? picture[at] & 15 : picture[at] >> 4))
                    return false;
            }
        return true;
    }
    Bytes picture() const { return { picture_copy(), picture_copy() + PICTURE_COPY_BYTES }; }
    // The picture a file holds, read from memory.
    static Bytes picture_in(const Bytes& file, Palette* palette = nullptr)
    {
        PicFileState kept;
        Palette p = standard_palette;
        Bytes page(32'768, 0), body(32'768);
        EXPECT_EQ(read_picture_memory(file.data(), file.size(), kept, p, page.data(), body.data()),
            PIC_READ_OK);
        if (palette != nullptr)
            *palette = p;
        return page;
    }
    // Pixels of the region (the bank gaps are no part of a compressed picture).
    static bool same_pixels(const Bytes& a, const Bytes& b)
    {
        for (int y = 0; y < 200; ++y)
            for (int i = 0; i < 160; ++i) {
                const size_t at = size_t(8192 * (y % 4) + 160 * (y / 4) + i);
                if (a[at] != b[at])
                    return false;
            }
        return true;
    }
    void save_as(const char* name)
    {
        store("S");
        type_name(name);
    }
    // Runs the program in small steps until it has a file open: a save or load under way.
    bool run_until_a_file_is_open()
    {
        for (int i = 0; i < 20'000; ++i) {
            if (pc::dos_open_files() > 0)
                return true;
            runner->run_ms(0.05);
        }
        return false;
    }
};

TEST_F(StorageSessionTest, TheStorageMenuShowsItsEntriesAndReturnShowsThePicture)
{
    start_to_menu();
    scribble(60, 60, 200, 120);
    const Bytes drawn = picture();
    store();
    EXPECT_TRUE(storage_menu_shown());
    EXPECT_TRUE(shows(60, 68, "L)   Load Picture", 1));
    EXPECT_TRUE(shows(60, 78, "S)   Save Picture", 1));
    EXPECT_TRUE(shows(60, 98, "D)   Delete Disk Pictures", 1));
    EXPECT_GT(count_pixels(96, 0, 223, 15, 3), 100) << "the title, double size";
    EXPECT_GT(count_pixels(72, 52, 247, 59, 2), 100) << "- STORAGE -, double width";
    EXPECT_TRUE(shows(60, 88, "I)   Index Disk Pictures", 1));
    key("Esc", 800);
    EXPECT_EQ(program.menu_shown, 0) << "picture mode, not the tool menu";
    EXPECT_TRUE(screen_shows(drawn));
    // The secondary button also returns; touching the bottom line too.
    key("Space", 1'000);
    store();
    runner->click(1);
    runner->run_ms(800);
    EXPECT_EQ(program.menu_shown, 0);
    key("Space", 1'000);
    store();
    touch(150, 193);
    EXPECT_EQ(program.menu_shown, 0);
    EXPECT_EQ(runner->exit_code(), host::EXIT_STILL_RUNNING);
}

TEST_F(StorageSessionTest, SavingAsAbcGivesABCPICWithThePicture)
{
    start_to_menu();
    scribble(40, 50, 250, 150);
    const Bytes drawn = picture();
    store("S");
    EXPECT_TRUE(shows(60, 78, "S)   Save Picture", 2)) << "the entry in colour 2 while it runs";
    EXPECT_TRUE(shows(60, 138, "Enter File Name", 1));
    EXPECT_TRUE(shows(60, 168, "Use Keyboard", 1));
    runner->type("abc");
    runner->run_ms(200);
    EXPECT_TRUE(shows(68, 148, "ABC", 3)) << "letters come in as capitals";
    key("Enter", 1'000);
    ASSERT_TRUE(std::filesystem::exists(disk / "ABC.PIC"));
    EXPECT_EQ(program.menu_shown, 0) << "after a save the picture appears";
    Palette palette;
    EXPECT_TRUE(same_pixels(picture_in(host_bytes(disk / "ABC.PIC"), &palette), drawn));
    EXPECT_EQ(palette, standard_palette);
    EXPECT_EQ(picture(), drawn);
}

TEST_F(StorageSessionTest, ReplacingAsksAndNoKeepsTheOldFileByteForByte)
{
    start_to_menu();
    scribble(40, 50, 250, 150);
    save_as("abc");
    key("Space", 1'000);
    const Bytes first = host_bytes(disk / "ABC.PIC");
    scribble(100, 20, 300, 190);
    save_as("abc");
    EXPECT_TRUE(message_is("File already exists. OK to replace?"));
    key("n", 800);
    EXPECT_TRUE(storage_menu_shown()) << "the menu stays up";
    EXPECT_TRUE(message_line_clear());
    EXPECT_TRUE(shows(60, 78, "S)   Save Picture", 1)) << "back in colour 1";
    EXPECT_EQ(host_bytes(disk / "ABC.PIC"), first);
    // A tablet button answers no as well.
    key("S", 500);
    type_name("ABC.BAK");
    runner->click(0);
    runner->run_ms(800);
    EXPECT_EQ(host_bytes(disk / "ABC.PIC"), first);
    // Y replaces it.
    const Bytes now = picture();
    key("S", 500);
    type_name("abc");
    key("y", 1'000);
    EXPECT_EQ(program.menu_shown, 0);
    EXPECT_TRUE(same_pixels(picture_in(host_bytes(disk / "ABC.PIC")), now));
}

TEST_F(StorageSessionTest, LoadByNameAndByTouchingANameInTheIndex)
{
    start_to_menu();
    scribble(40, 50, 250, 150);
    const Bytes drawn = picture();
    save_as("house");
    key("Space", 1'000);
    // Erase, then Load by name.
    key("e", 600);
    key("y", 800);
    EXPECT_EQ(picture(), Bytes(PICTURE_COPY_BYTES, 0));
    store("L");
    EXPECT_TRUE(shows(60, 68, "L)   Load Picture", 2));
    type_name("house");
    EXPECT_EQ(program.menu_shown, 0);
    EXPECT_TRUE(same_pixels(picture(), drawn));
    key("Space", 1'000);
    // Erase, then touch its name in the index.
    key("e", 600);
    key("y", 800);
    store("I");
    EXPECT_TRUE(shows(0, 128, "HOUSE", 3));
    EXPECT_TRUE(shows(0, 168, "\x18 Use Cursor to Select Picture to Load \x18", 1));
    EXPECT_FALSE(shows(60, 113, "C)   Continue Index", 1)) << "no more names";
    touch(10, 131);
    EXPECT_EQ(program.menu_shown, 0);
    EXPECT_TRUE(same_pixels(picture(), drawn));
}

TEST_F(StorageSessionTest, ThirteenPicturesShowTwelveNamesThenTheThirteenthAlone)
{
    // Thirteen one-colour pictures, P01 to P13.
    const Bytes one = independent::write_file(
        1, 9, 160, 200, [](int, int) { return 0x22; }, standard_palette, { 0, 0, 0, 0 });
    for (int i = 1; i <= 13; ++i) {
        std::ofstream out(
            disk / ((i < 10 ? "P0" : "P") + std::to_string(i) + ".PIC"), std::ios::binary);
        out.write(reinterpret_cast<const char*>(one.data()), std::streamsize(one.size()));
    }
    start_to_menu();
    store("I");
    for (int n = 0; n < 12; ++n) {
        SCOPED_TRACE(n);
        const std::string name = (n + 1 < 10 ? "P0" : "P") + std::to_string(n + 1);
        EXPECT_TRUE(shows(79 * (n % 4), 128 + 10 * (n / 4), name, 3));
    }
    EXPECT_TRUE(shows(60, 113, "C)   Continue Index", 1));
    key("c", 600);
    EXPECT_TRUE(shows(0, 128, "P13", 3));
    EXPECT_EQ(count_pixels(32, 128, 319, 157, 0), (320 - 32) * 30) << "the 13th alone";
    EXPECT_EQ(count_pixels(0, 113, 319, 120, 0), 320 * 8) << "no Continue line";
    // Touching an empty cell of the last page clears the grid and ends the index.
    touch(200, 140);
    wait_aside();
    EXPECT_EQ(count_pixels(0, 113, 319, 177, 0), 320 * 65);
    EXPECT_TRUE(storage_menu_shown());
    // During the index L starts Load at once.
    key("I", 600);
    key("c", 600);
    key("L", 600);
    EXPECT_TRUE(shows(60, 138, "Enter File Name", 1));
    key("Esc", 600);
    EXPECT_TRUE(storage_menu_shown());
    EXPECT_EQ(count_pixels(0, 128, 319, 177, 0), 320 * 50);
    // Touching "Press Esc to Return to Picture" during the index leaves the menu at once.
    key("I", 600);
    touch(150, 193);
    EXPECT_EQ(program.menu_shown, 0);
}

// A folder of 10,000 pictures pages through every name in order, twelve a page, with the
// Continue line on every page but the last, and a name of the last page loads when touched.
TEST_F(StorageSessionTest, TheIndexOfTenThousandPicturesShowsEveryNameInOrder)
{
    constexpr int COUNT = 10'000;
    const Bytes one = independent::write_file(
        1, 9, 160, 200, [](int, int) { return 0x55; }, standard_palette, { 0, 0, 0, 0 });
    auto name_of = [](int n) {
        char name[8];
        std::snprintf(name, sizeof name, "P%05d", n);
        return std::string(name);
    };
    for (int n = 0; n < COUNT; ++n) {
        std::ofstream out(disk / (name_of(n) + ".PIC"), std::ios::binary);
        out.write(reinterpret_cast<const char*>(one.data()), std::streamsize(one.size()));
    }
    start_to_menu();
    store("I");
    const int pages = (COUNT + 11) / 12;
    for (int page = 0; page < pages; ++page) {
        SCOPED_TRACE("page " + std::to_string(page));
        for (int cell = 0; cell < 12; ++cell) {
            const int n = 12 * page + cell;
            const int x = 79 * (cell % 4), y = 128 + 10 * (cell / 4);
            if (n < COUNT) {
                ASSERT_TRUE(shows(x, y, name_of(n), 3)) << name_of(n);
            } else {
                EXPECT_EQ(count_pixels(x, y, x + 78, y + 9, 0), 79 * 10) << "an empty cell";
            }
        }
        EXPECT_EQ(shows(60, 113, "C)   Continue Index", 1), page + 1 < pages);
        if (page + 1 < pages)
            key("c", 20);
    }
    touch(79 * 3 + 20, 128 + 4); // P09999, the fourth name of the last page
    EXPECT_EQ(program.menu_shown, 0) << "the picture is up";
    EXPECT_EQ(pixel(100, 100), 5);
}

TEST_F(StorageSessionTest, ATabletButtonDuringTheNameCancelsIt)
{
    start_to_menu();
    store("S");
    runner->type("half");
    runner->run_ms(200);
    runner->click(0);
    runner->run_ms(800);
    EXPECT_TRUE(storage_menu_shown());
    EXPECT_EQ(count_pixels(0, 128, 319, 177, 0), 320 * 50) << "the prompt is gone";
    EXPECT_TRUE(std::filesystem::is_empty(disk));
    key("D", 500);
    type_name("");
    EXPECT_TRUE(storage_menu_shown()) << "an empty name does nothing";
    EXPECT_TRUE(message_line_clear());
}

TEST_F(StorageSessionTest, DeletingRemovesAPictureAndAMissingNameIsNotFound)
{
    start_to_menu();
    save_as("gone");
    key("Space", 1'000);
    ASSERT_TRUE(std::filesystem::exists(disk / "GONE.PIC"));
    store("D");
    type_name("gone");
    EXPECT_FALSE(std::filesystem::exists(disk / "GONE.PIC"));
    EXPECT_TRUE(message_line_clear()) << "no message on success";
    key("D", 500);
    type_name("gone");
    EXPECT_TRUE(message_is("2 - Picture Not Found. Check Spelling"));
    key("Enter", 600);
    EXPECT_TRUE(storage_menu_shown());
    EXPECT_TRUE(message_line_clear());
    // An empty index says so.
    key("I", 600);
    EXPECT_TRUE(message_is("No Pictures on Disk"));
    key("Enter", 600);
    EXPECT_EQ(runner->exit_code(), host::EXIT_STILL_RUNNING);
}

TEST_F(StorageSessionTest, EveryDiskErrorOfASaveOrALoadShowsItsMessageAndTheProgramGoesOn)
{
    start_to_menu();
    save_as("there");
    key("Space", 1'000);
    store();
    struct Case {
        const char* entry;
        const char* name;
        int critical; // -1: none
        std::string message;
    };
    std::vector<Case> cases = {
        { "L", "nosuch", -1, "2 - Picture Not Found. Check Spelling" },
        { "L", "pics\\a", -1, "3 - Directory Not Found. Check Spelling" },
        { "L", "con", -1, "5 - Can't Access Picture" },
        { "L", "b:there", -1, "15 - Invalid Drive" },
        { "S", "con", -1, "5 - Can't Access Picture" },
        { "S", "b:new", -1, "15 - Invalid Drive" },
    };
    for (int code : { 0, 2, 4, 6, 7, 8, 10, 11, 12 }) {
        const std::string message
            = std::to_string(128 + code) + " - " + file_message_text(uint16_t(128 + code));
        cases.push_back({ "S", "new", code, message });
        if (code != 0) // a write-protected disk still reads
            cases.push_back({ "L", "there", code, message });
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.entry << " " << c.name << " " << c.critical);
        key(c.entry, 500);
        runner->type(c.name);
        runner->run_ms(100);
        if (c.critical >= 0)
            pc::disk_set_fault(uint8_t(c.critical));
        key("Enter", 900);
        pc::disk_set_ok();
        EXPECT_TRUE(message_is(c.message)) << line_art(168);
        key("Enter", 700);
        EXPECT_TRUE(storage_menu_shown());
        EXPECT_TRUE(message_line_clear());
        EXPECT_FALSE(std::filesystem::exists(disk / "NEW.PIC"));
    }
    EXPECT_EQ(runner->exit_code(), host::EXIT_STILL_RUNNING);
    // Damaged files say what is wrong with them.
    Bytes good = host_bytes(disk / "THERE.PIC");
    Bytes cut(good.begin(), good.end() - 1);
    std::ofstream(disk / "CUT.PIC", std::ios::binary)
        .write(reinterpret_cast<const char*>(cut.data()), std::streamsize(cut.size()));
    key("L", 500);
    type_name("cut");
    EXPECT_TRUE(message_is("Premature End of File"));
    key("Enter", 700);
    EXPECT_TRUE(storage_menu_shown());
}

TEST_F(StorageSessionTest, ScratchPictureKeysBringThePictureBackAfterAnErase)
{
    start_to_menu();
    scribble(40, 50, 250, 150);
    const Bytes drawn = picture();
    key(">", 800);
    EXPECT_EQ(std::filesystem::file_size(disk / "PICTURE"), 32'776u);
    key("Space", 1'000);
    key("e", 600);
    key("y", 800);
    EXPECT_EQ(picture(), Bytes(PICTURE_COPY_BYTES, 0));
    key("<", 800);
    EXPECT_EQ(picture(), drawn);
    EXPECT_EQ(program.menu_shown, 0) << "the picture shows";
    EXPECT_TRUE(screen_shows(drawn));
}

TEST_F(StorageSessionTest, AFullDiskOrAWriteFaultNeverCostsTheEarlierPicture)
{
    start_to_menu();
    scribble(40, 50, 250, 150);
    save_as("keep");
    key("Space", 1'000);
    const Bytes earlier = host_bytes(disk / "KEEP.PIC");
    ASSERT_GT(earlier.size(), 100u);
    scribble(10, 10, 310, 190);
    const Bytes newer = picture();

    // Full after 60 bytes: the header and text block go, the body does not.
    pc::disk_set_full_after(60);
    save_as("keep");
    key("y", 1'000);
    EXPECT_TRUE(message_is("Not Enough Room for Picture"));
    EXPECT_TRUE(storage_menu_shown()) << "the storage menu again";
    key("Enter", 700);
    pc::disk_set_ok();
    EXPECT_EQ(host_bytes(disk / "KEEP.PIC"), earlier);
    EXPECT_EQ(picture(), newer) << "the user's picture stays";

    // A write fault in the middle of the save, once the file is open.
    key("S", 500);
    type_name("keep");
    runner->run_ms(0); // the question
    key("y", 0);
    ASSERT_TRUE(run_until_a_file_is_open());
    pc::disk_set_fault(pc::CRITICAL_WRITE_FAULT);
    runner->run_ms(1'000);
    pc::disk_set_ok();
    EXPECT_TRUE(message_is("138 - Write Fault"));
    key("Enter", 700);
    EXPECT_EQ(host_bytes(disk / "KEEP.PIC"), earlier);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(disk), {}), 1)
        << "nothing but the earlier picture";

    // And with room, the new picture replaces it.
    key("S", 500);
    type_name("keep");
    key("y", 1'000);
    EXPECT_TRUE(same_pixels(picture_in(host_bytes(disk / "KEEP.PIC")), newer));
}

// A run killed in the middle of a save (the user's kill, a crash) never tidies up: the
// earlier picture is there all the same, and the next run's index shows only it.
TEST_F(StorageSessionTest, AProcessKilledDuringASaveLeavesTheEarlierPicture)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    start_to_menu();
    scribble(40, 50, 250, 150);
    save_as("keep");
    key("Space", 1'000);
    const Bytes earlier = host_bytes(disk / "KEEP.PIC");
    end_run();
    EXPECT_EXIT(
        {
            start_to_menu();
            scribble(10, 10, 310, 190);
            save_as("keep");
            key("y", 0);
            // Killed once the new file is open and its first bytes are written.
            if (run_until_a_file_is_open()) {
                for (int i = 0; i < 2'000; ++i) {
                    bool written = false;
                    for (const auto& e : std::filesystem::directory_iterator(disk))
                        written
                            = written || (e.path().filename() != "KEEP.PIC" && e.file_size() > 0);
                    if (written)
                        std::raise(SIGKILL);
                    runner->run_ms(0.05);
                }
            }
            std::_Exit(3); // never got that far
        },
        testing::KilledBySignal(SIGKILL), "");
    EXPECT_EQ(host_bytes(disk / "KEEP.PIC"), earlier);
    start_to_menu();
    store("I");
    EXPECT_TRUE(shows(0, 128, "KEEP", 3));
    EXPECT_EQ(count_pixels(40, 128, 319, 157, 0), (320 - 40) * 30) << "one name only";
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(disk), {}), 1)
        << "the killed run's temporary file is gone";
}

// What png2pic makes loads through the storage menu pixel for pixel, in its palette, and
// saving it again writes the same bytes: it is the file Save Picture writes. A picture with
// a palette of its own comes back the same way after a trip through a PNG.
TEST_F(StorageSessionTest, APictureMadeFromAPngLoadsAsItWasMadeAndSavesTheSameBytes)
{
    PcPicture own;
    own.palette = { 0, 4, 4, 2, 14, 1, 9, 7, 8, 12, 10, 11, 6, 13, 3, 15 };
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x)
            set_picture_index(own, x, y, (x / 20 + y / 25) % 16);
    const std::vector<uint8_t> gradient
        = png_maker::make_png({ .width = 400, .height = 300 }, [](int x, int y) {
              return png_maker::Rgba { uint16_t(x * 255 / 399), uint16_t(y * 255 / 299), 128 };
          });
    struct Case {
        const char* what;
        std::vector<uint8_t> png;
    };
    const Case cases[] = { { "a gradient, dithered", gradient },
        { "a picture's own PNG", picture_png_bytes(own) } };
    start_to_menu();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PcPicture made;
        std::string error;
        ASSERT_TRUE(picture_from_png(c.png, {}, made, error)) << error;
        const Bytes file = pic_file_bytes(made);
        std::ofstream(disk / "MADE.PIC", std::ios::binary)
            .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
        store("L");
        type_name("made");
        EXPECT_EQ(program.menu_shown, 0) << "the picture is shown";
        EXPECT_TRUE(same_pixels(picture(), Bytes(made.page.begin(), made.page.end())));
        EXPECT_EQ(raster.picture_palette, made.palette);
        key("Space", 1'000);
        save_as("again");
        EXPECT_EQ(host_bytes(disk / "AGAIN.PIC"), file);
        key("Space", 1'000);
        std::filesystem::remove(disk / "AGAIN.PIC");
    }
}

// A test for an earlier picture that fails once (a drive not ready for a moment) must not
// let the save replace that picture without the question: the error is shown, and nothing
// is written. Only "not found" lets the save go on unasked.
TEST_F(StorageSessionTest, AFailedTestForAnEarlierPictureStopsTheSaveBeforeItReplacesIt)
{
    start_to_menu();
    scribble(40, 50, 250, 150);
    save_as("keep");
    key("Space", 1'000);
    const Bytes earlier = host_bytes(disk / "KEEP.PIC");
    scribble(10, 10, 310, 190);
    store("S");
    runner->type("keep");
    runner->run_ms(100);
    pc::disk_set_fault(pc::CRITICAL_NOT_READY, 1);
    key("Enter", 1'200);
    EXPECT_TRUE(message_is("130 - Drive is Not Ready")) << line_art(168);
    key("Enter", 700);
    EXPECT_TRUE(storage_menu_shown());
    EXPECT_EQ(host_bytes(disk / "KEEP.PIC"), earlier);
}

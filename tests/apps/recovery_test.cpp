// The picture saved when the window is closed, wherever the user was: on a menu, in a tool
// with its crosshair or its preview over the picture, in the magnified view, typing, in a
// dialog. The file holds the picture itself, loads back through the storage menu, never
// replaces a file, and is not written for the title, a blank picture, a picture saved or a
// program that has ended; a disk folder that cannot take it hands it to the next place.
#include <bit>
#include <cstring>
#include <fstream>
#include <functional>

#include "apps/picture_convert.h"
#include "apps/recovery.h"
#include "core/program/program.h"
#include "display/data_segment.h"
#include "display/raster.h"
#include "machine/font.h"
#include "tests/host_files.h"
#include "tests/output_faults.h"
#include "tests/session/paint_session_fixture.h"

namespace {

using Bytes = std::vector<uint8_t>;

PcPicture picture_in(const std::filesystem::path& path)
{
    PcPicture p;
    std::string error;
    EXPECT_TRUE(read_picture_file(host_bytes(path), p, error)) << error;
    return p;
}

} // namespace

class RecoveryTest : public PaintSessionFixture {
public:
    // For the cases' steps.
    using PaintSessionFixture::key;
    using PaintSessionFixture::land;
    using PaintSessionFixture::runner;
    using PaintSessionFixture::touch;

protected:
    // A stroke drawn in picture mode and the menu again: the picture every case starts from,
    // in a palette of its own (colour 0 shown blue).
    void paint_a_stroke()
    {
        start_to_menu();
        key("Space", 500);
        stroke(40, 150, 150, 180, 280, 150);
        key("Space", 1'000);
        raster.picture_palette[0] = 1;
        drawn.page.fill(0);
        std::memcpy(drawn.page.data(), picture_copy(), PAGE_BYTES);
        drawn.palette = raster.picture_palette;
        ASSERT_FALSE(picture_is_blank(drawn));
    }
    // The picture of `path`, pixel for pixel and its palette, is `expected`.
    static void expect_picture(const std::filesystem::path& path, const PcPicture& expected)
    {
        const PcPicture seen = picture_in(path);
        EXPECT_EQ(seen.palette, expected.palette);
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 320; ++x)
                ASSERT_EQ(picture_index(seen, x, y), picture_index(expected, x, y))
                    << x << "," << y;
    }
    std::vector<std::string> files() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(disk))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    PcPicture drawn;
};

TEST_F(RecoveryTest, ThePictureItselfIsSavedWhereverTheUserWas)
{
    struct Case {
        const char* what;
        void (*then)(RecoveryTest&); // from the menu after the stroke
        bool draws = false; // a stroke goes on from (150, 100) towards (200, 60)
    };
    // clang-format off
    const Case cases[] = {
        {"the main menu", [](RecoveryTest&) {}},
        {"Draw, the crosshair on the stroke", [](RecoveryTest& t) {
            t.key("Space", 500);
            t.land(150, 175);
        }},
        {"Draw, the button held", [](RecoveryTest& t) {
            t.key("Space", 500);
            t.land(150, 100);
            t.runner->press(0);
            t.runner->run_ms(100);
            t.land(200, 60);
        }, true},
        {"a line's preview following the pointer", [](RecoveryTest& t) {
            t.key("l", 300);
            t.key("Space", 500);
            t.touch(30, 30);
            t.land(290, 170); // across the stroke
        }},
        {"the magnified view", [](RecoveryTest& t) {
            t.key("z", 500);
            t.key("Space", 800);
        }},
        {"the colour menu", [](RecoveryTest& t) { t.key("c", 800); }},
        {"the storage menu's name prompt", [](RecoveryTest& t) {
            t.key("s", 700);
            t.key("S", 500);
            t.runner->type("ab");
            t.runner->run_ms(200);
        }},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        paint_a_stroke();
        c.then(*this);
        const Recovery r = recover_picture(disk.string());
        EXPECT_EQ(r.kind, Recovery::SAVED) << r.error;
        EXPECT_EQ(r.path, (disk / "RECOVR01.PIC").string());
        if (c.draws) {
            // What the held button drew is part of the picture, and nothing else changed.
            const PcPicture saved = picture_in(disk / "RECOVR01.PIC");
            int added = 0, changed = 0;
            for (int y = 0; y < 200; ++y)
                for (int x = 0; x < 320; ++x) {
                    const bool near_stroke = x >= 146 && x <= 204 && y >= 56 && y <= 104;
                    const bool differs = picture_index(saved, x, y) != picture_index(drawn, x, y);
                    (near_stroke ? added : changed) += differs;
                }
            EXPECT_GE(added, 50);
            EXPECT_EQ(changed, 0);
        } else {
            expect_picture(disk / "RECOVR01.PIC", drawn);
        }
        EXPECT_EQ(files(), std::vector<std::string> { "RECOVR01.PIC" });
        end_run();
        std::filesystem::remove(disk / "RECOVR01.PIC");
    }
}

TEST_F(RecoveryTest, TextBeingTypedIsKeptAndTheFileLoadsThroughTheStorageMenu)
{
    paint_a_stroke();
    key("t", 300);
    key("Space", 500);
    touch(100, 60);
    runner->type("Hi");
    runner->run_ms(300);
    const Recovery r = recover_picture(disk.string());
    ASSERT_EQ(r.kind, Recovery::SAVED) << r.error;
    const PcPicture saved = picture_in(r.path);
    // The letters in the current colour (15) in their two cells, the stroke as it was.
    int letter_pixels = 0;
    for (const char ch : { 'H', 'i' })
        for (int row = 0; row < 8; ++row)
            letter_pixels += std::popcount(pc::graphics_font()[uint8_t(ch) * 8 + row]);
    int white = 0;
    for (int y = 40; y < 80; ++y)
        for (int x = 80; x < 130; ++x)
            white += picture_index(saved, x, y) == 15;
    EXPECT_EQ(white, letter_pixels);
    for (int y = 100; y < 200; ++y)
        for (int x = 0; x < 320; ++x)
            ASSERT_EQ(picture_index(saved, x, y), picture_index(drawn, x, y)) << x << "," << y;

    // The program goes on from the menu it was brought to: the file loads by its name.
    EXPECT_EQ(program.menu_shown, 1);
    key("e", 600);
    key("y", 800);
    key("s", 700);
    key("L", 500);
    runner->type("recovr01");
    runner->run_ms(100);
    key("Enter", 1'000);
    EXPECT_EQ(program.menu_shown, 0) << "the picture is shown";
    EXPECT_EQ(0, std::memcmp(picture_copy(), saved.page.data(), PAGE_BYTES));
}

TEST_F(RecoveryTest, NoFileForTheTitleABlankPictureOrOneSavedAndNeverOneReplaced)
{
    start();
    EXPECT_EQ(recover_picture(disk.string()).kind, Recovery::NOTHING_PAINTED) << "the title";
    end_run();

    start_to_menu();
    EXPECT_EQ(recover_picture(disk.string()).kind, Recovery::BLANK) << "nothing painted yet";
    end_run();

    paint_a_stroke();
    key("e", 600);
    key("y", 800);
    EXPECT_EQ(recover_picture(disk.string()).kind, Recovery::BLANK) << "erased";
    EXPECT_TRUE(files().empty());
    end_run();

    // Saved as ABC.PIC and shown again: that file holds it already.
    paint_a_stroke();
    key("s", 700);
    key("S", 500);
    runner->type("abc");
    runner->run_ms(100);
    key("Enter", 1'000);
    Recovery r = recover_picture(disk.string());
    EXPECT_EQ(r.kind, Recovery::ALREADY_SAVED);
    EXPECT_EQ(r.path, (disk / "ABC.PIC").string());
    EXPECT_EQ(files(), std::vector<std::string> { "ABC.PIC" });

    // Another picture: the first free name, whatever case the taken ones are in.
    key("Space", 500);
    stroke(20, 20, 100, 60, 300, 20);
    std::ofstream(disk / "recovr01.pic") << "an earlier file";
    r = recover_picture(disk.string());
    EXPECT_EQ(r.kind, Recovery::SAVED) << r.error;
    EXPECT_EQ(r.path, (disk / "RECOVR02.PIC").string());
    EXPECT_EQ(host_bytes(disk / "recovr01.pic"),
        Bytes({ 'a', 'n', ' ', 'e', 'a', 'r', 'l', 'i', 'e', 'r', ' ', 'f', 'i', 'l', 'e' }));
    EXPECT_EQ(files(), (std::vector<std::string> { "ABC.PIC", "RECOVR02.PIC", "recovr01.pic" }));
    end_run();

    // Exit, then DOS: the picture was left on purpose.
    paint_a_stroke();
    key("i", 600);
    key("d", 600);
    ASSERT_EQ(runner->state(), host::SessionState::EXITED);
    EXPECT_EQ(recover_picture(disk.string()).kind, Recovery::NOTHING_PAINTED);
    EXPECT_EQ(files(), (std::vector<std::string> { "ABC.PIC", "RECOVR02.PIC", "recovr01.pic" }));
}

// A disk folder that cannot take the picture (removed, full): the first place after it that
// takes it gets it, made if missing; where none does, each says why and nothing is left
// anywhere. A disk folder that takes it leaves the other places alone.
TEST_F(RecoveryTest, APictureTheDiskFolderCannotTakeGoesToTheFirstPlaceThatTakesIt)
{
    const std::filesystem::path other = disk.string() + ".elsewhere";
    const std::filesystem::path not_a_folder = other / "a file";
    const std::filesystem::path state = other / "state" / "pictavel";
    const auto names_in = [](const std::filesystem::path& dir) {
        std::vector<std::string> names;
        std::error_code ec;
        for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end;
             it.increment(ec))
            names.push_back(it->path().filename().string());
        return names;
    };
    std::filesystem::remove_all(other);
    std::filesystem::create_directories(other);
    std::ofstream(not_a_folder) << "a file where a folder should be";
    const std::vector<std::string> places { not_a_folder.string(), state.string(), other.string() };

    paint_a_stroke();
    Recovery r = recover_picture(disk.string(), places);
    EXPECT_EQ(r.kind, Recovery::SAVED) << r.error;
    EXPECT_TRUE(r.kept_where_asked());
    EXPECT_EQ(r.path, (disk / "RECOVR01.PIC").string());
    EXPECT_FALSE(std::filesystem::exists(state.parent_path())) << "made for nothing";
    end_run();

    paint_a_stroke();
    std::filesystem::remove_all(disk);
    r = recover_picture(disk.string(), places);
    EXPECT_EQ(r.kind, Recovery::SAVED) << r.error;
    EXPECT_FALSE(r.kept_where_asked());
    EXPECT_EQ(r.path, (state / "RECOVR01.PIC").string());
    EXPECT_EQ(r.error.rfind(disk.string() + ":", 0), 0u) << r.error;
    expect_picture(state / "RECOVR01.PIC", drawn);
    EXPECT_FALSE(std::filesystem::exists(disk)) << "the removed folder is not made again";
    // The same picture once more: that file holds it already.
    r = recover_picture(disk.string(), places);
    EXPECT_EQ(r.kind, Recovery::ALREADY_SAVED);
    EXPECT_FALSE(r.kept_where_asked());
    EXPECT_EQ(r.path, (state / "RECOVR01.PIC").string());
    end_run();
    std::filesystem::remove_all(other / "state");
    std::filesystem::create_directories(disk);

    // Full everywhere: no file grows past 100 bytes, far less than the picture's.
    paint_a_stroke();
    {
        FileSizeLimit full(100);
        r = recover_picture(disk.string(), places);
    }
    EXPECT_EQ(r.kind, Recovery::FAILED);
    EXPECT_FALSE(r.kept_where_asked());
    EXPECT_TRUE(r.path.empty());
    for (const std::string& place : { disk.string(), state.string(), other.string() })
        EXPECT_NE(r.error.find(place + "/RECOVR01.PIC: File too large"), std::string::npos)
            << r.error;
    EXPECT_NE(r.error.find(not_a_folder.string() + ":"), std::string::npos) << r.error;
    EXPECT_TRUE(names_in(disk).empty());
    EXPECT_TRUE(names_in(state).empty());
    EXPECT_EQ(names_in(other), (std::vector<std::string> { "a file", "state" }));
    std::filesystem::remove_all(other);
}

// A run that keeps its picture again and again (the browser's page, hidden and shown): its own
// file takes each newer picture, as long as it holds what the run wrote; a file the user
// saved over or took away is not its own, and a picture a file holds already is not written.
TEST_F(RecoveryTest, ARunsOwnFileTakesItsNewerPicturesAndNoOtherFileIsReplaced)
{
    const auto picture_with = [](int colour) {
        PcPicture p;
        for (int x = 10; x < 300; ++x)
            set_picture_index(p, x, 100, colour);
        return p;
    };
    const auto write = [](const std::filesystem::path& path, const PcPicture& p) {
        const Bytes bytes = pic_file_bytes(p);
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    };
    const std::string own_path = (disk / "RECOVR01.PIC").string();
    OwnRecovery own;
    struct Step {
        const char* what;
        std::function<void()> before; // what the user did meanwhile
        int colour;
        Recovery::Kind kind;
        const char* path; // the file that holds the picture afterwards
        std::vector<std::string> files;
    };
    const std::vector<Step> steps = {
        { "the first", [] {}, 1, Recovery::SAVED, "RECOVR01.PIC", { "RECOVR01.PIC" } },
        { "a newer one", [] {}, 2, Recovery::SAVED, "RECOVR01.PIC", { "RECOVR01.PIC" } },
        { "the same again", [] {}, 2, Recovery::SAVED, "RECOVR01.PIC", { "RECOVR01.PIC" } },
        { "saved by the user", [&] { write(disk / "MINE.PIC", picture_with(3)); }, 3,
            Recovery::ALREADY_SAVED, "MINE.PIC", { "MINE.PIC", "RECOVR01.PIC" } },
        { "the user's picture over the run's file", [&] { write(own_path, picture_with(4)); }, 5,
            Recovery::SAVED, "RECOVR02.PIC", { "MINE.PIC", "RECOVR01.PIC", "RECOVR02.PIC" } },
        { "the run's file deleted", [&] { std::filesystem::remove(disk / "RECOVR02.PIC"); }, 6,
            Recovery::SAVED, "RECOVR02.PIC", { "MINE.PIC", "RECOVR01.PIC", "RECOVR02.PIC" } },
        { "a blank picture", [] {}, 0, Recovery::BLANK, "RECOVR02.PIC",
            { "MINE.PIC", "RECOVR01.PIC", "RECOVR02.PIC" } },
    };
    PcPicture last;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.before();
        const PcPicture p = picture_with(s.colour);
        const Recovery r = keep_recovered_picture(p, {}, { disk.string() }, &own);
        EXPECT_EQ(r.kind, s.kind) << r.error;
        if (s.kind != Recovery::BLANK) {
            EXPECT_EQ(r.path, (disk / s.path).string());
            last = p;
        }
        expect_picture(disk / s.path, last);
        EXPECT_EQ(files(), s.files);
    }
    expect_picture(own_path, picture_with(4)); // the user's
}

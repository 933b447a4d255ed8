// Undo and redo as a user meets them, through the headless runner's `undo` and `redo` (the
// window's Ctrl+Z and Ctrl+Y): every kind of change taken back and done again pixel for
// pixel in the colours the screen shows, the history's length, the keys pressed while a
// change is under way, in a typing run and away from the picture, and what Save writes
// afterwards.
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>

#include "apps/picture_convert.h"
#include "display/data_segment.h"
#include "display/raster.h"
#include "host/easel.h"
#include "machine/font.h"
#include "show/show_main.h"
#include "tests/session/paint_session_fixture.h"
#include "tools/settings/tool_settings.h"
#include "tools/tool_menu.h"

namespace {

class UndoSessionTest : public PaintSessionFixture {
protected:
    void SetUp() override
    {
        PaintSessionFixture::SetUp();
        host::easel_start();
        undo_key = host::easel_undo_key;
    }
    void TearDown() override
    {
        PaintSessionFixture::TearDown();
        host::easel_stop();
    }

    // What the screen shows: the last frame, every pixel in its colour.
    std::vector<uint8_t> picture()
    {
        const pc::Frame& f = runner->frame();
        return { &f.rgb[0][0][0], &f.rgb[0][0][0] + sizeof f.rgb };
    }
    static int differing(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
    {
        int n = 0;
        for (size_t i = 0; i < a.size(); i += 3)
            n += a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2];
        return n;
    }
    void undo(double then_ms = 300)
    {
        runner->undo_key(false);
        runner->run_ms(then_ms);
    }
    void redo(double then_ms = 300)
    {
        runner->undo_key(true);
        runner->run_ms(then_ms);
    }
    void write_file(const std::string& name, const std::vector<uint8_t>& bytes) const
    {
        std::ofstream(disk / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    // A picture of bands of every colour with a palette of its own and a text block: what a
    // picture from another run of the program brings with it.
    static PcPicture banded()
    {
        PcPicture p;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 320; ++x)
                set_picture_index(p, x, y, (x / 20 + y / 50) % 16);
        for (int i = 0; i < 16; ++i)
            p.palette[size_t(i)] = uint8_t(15 - i);
        return p;
    }
    static PicFileState with_text(const char* text)
    {
        PicFileState kept;
        std::snprintf(reinterpret_cast<char*>(kept.text_block), sizeof kept.text_block, "%s", text);
        kept.header.reserved_end[0] = 0x12;
        kept.header.reserved_end[1] = 0x34;
        return kept;
    }
    // Saves the picture as NAME.PIC from picture mode and returns the file.
    std::vector<uint8_t> save_as(const char* name)
    {
        key("s", 700);
        key("s", 500);
        runner->type(name);
        key("Enter", 1'500);
        std::vector<uint8_t> bytes;
        std::string error;
        EXPECT_TRUE(read_whole_file(
            (disk / (std::string(name) + ".PIC")).string(), PIC_FILE_MAX_BYTES, bytes, error))
            << error;
        return bytes;
    }
    // The stylus glides there with the primary button down.
    void drag_to(int x, int y)
    {
        runner->press(0);
        runner->run_ms(100);
        land(x, y);
        runner->release(0);
        runner->run_ms(200);
    }
};

// Each kind of change, made on the picture: undo shows the picture and its colours as they
// were before it, redo as they were after it.
TEST_F(UndoSessionTest, EachKindOfChangeIsUndoneAndRedoneWhole)
{
    struct Case {
        const char* name;
        std::function<void()> prepare; // on the picture, with Draw in colour 15
        std::function<void()> change;
        bool magnified = false; // the pointer rests at (200, 120) of the magnified view
    };
    const std::vector<Case> cases = {
        { "a stroke", [] {}, [&] { stroke(40, 40, 80, 60, 120, 40); } },
        { "a spray", [&] { key("a"); }, [&] { stroke(40, 40, 80, 60, 120, 40); } },
        { "a point", [&] { key("p"); }, [&] { touch(60, 60); } },
        { "a line", [&] { key("l"); },
            [&] {
                touch(30, 30);
                touch(120, 90);
            } },
        { "a chain of lines", [&] { key("k"); },
            [&] {
                touch(30, 30);
                touch(90, 30);
                touch(90, 90);
                key("Space"); // cancels the open line: the tool waits for a new chain
            } },
        { "rays", [&] { key("r"); },
            [&] {
                touch(100, 100);
                land(150, 100);
                drag_to(120, 150);
            } },
        { "a frame", [&] { key("v"); },
            [&] {
                touch(40, 40);
                touch(100, 80);
            } },
        { "a box", [&] { key("x"); },
            [&] {
                touch(40, 40);
                touch(100, 80);
            } },
        { "a circle", [&] { key("o"); },
            [&] {
                touch(100, 100);
                touch(130, 100);
            } },
        { "a disc", [&] { key("q"); },
            [&] {
                touch(100, 100);
                touch(130, 100);
            } },
        { "a curve", [&] { key("~"); },
            [&] {
                touch(40, 100);
                touch(200, 100);
                touch(120, 40);
            } },
        { "a fill",
            [&] {
                key("v");
                touch(40, 40);
                touch(100, 80);
                key("f");
            },
            [&] { touch(70, 60); } },
        { "a paste",
            [&] {
                stroke(30, 30, 40, 50, 60, 40);
                key("=");
            },
            [&] {
                touch(25, 25);
                touch(65, 55);
                land(200, 120);
                runner->click(0);
                runner->run_ms(300);
                key("Esc"); // ends the placing: the tool waits for a new block
            } },
        { "a typing run", [&] { key("t"); },
            [&] {
                touch(50, 50);
                runner->type("Hi");
                runner->click(0); // the button ends the run
                runner->run_ms(300);
            } },
        { "Erase", [&] { stroke(40, 40, 80, 60, 120, 40); },
            [&] {
                key("e", 800);
                key("y", 1'000);
            } },
        { "a load", [&] { write_file("BANDS.PIC", pic_file_bytes(banded(), with_text("bands"))); },
            [&] {
                key("s", 700);
                key("l", 500);
                runner->type("BANDS");
                key("Enter", 1'500);
            } },
        { "the scratch picture's load", [&] { write_file("PICTURE", screen_dump_bytes(banded())); },
            [&] { key("<", 1'000); } },
        { "a brush's stamp",
            [&] {
                stroke(150, 90, 160, 100, 170, 95);
                key("b", 600);
                land(160, 95);
                runner->click(0);
                runner->run_ms(1'000);
            },
            [&] { touch(60, 150); } },
        { "the colour menu's palette", [&] { stroke(40, 40, 80, 60, 120, 40); },
            [&] {
                key("c", 800);
                touch(20, 30); // block 4, red, for the current colour 15
                key("Esc", 800);
            } },
        { "a stroke while magnified",
            [&] {
                land(200, 120);
                key("z", 800);
            },
            [&] {
                runner->press(0);
                runner->run_ms(100);
                land_magnified(215, 128);
                runner->release(0);
                runner->run_ms(200);
            },
            true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start_to_menu();
        key("Space");
        c.prepare();
        const auto rest = [&] {
            if (c.magnified)
                land_magnified(200, 120);
            else
                park();
        };
        rest();
        const std::vector<uint8_t> before = picture();
        c.change();
        rest();
        const std::vector<uint8_t> after = picture();
        ASSERT_NE(differing(after, before), 0) << "the change shows";
        undo();
        rest();
        EXPECT_EQ(differing(picture(), before), 0) << "undone";
        redo();
        rest();
        EXPECT_EQ(differing(picture(), after), 0) << "redone";
        undo();
        rest();
        EXPECT_EQ(differing(picture(), before), 0) << "undone again";
        end_run();
    }
}

// Two strokes, undo, undo, redo: the picture after the first, after none, after the first.
// Each undo key says so in the title; one with nothing left to undo says nothing.
TEST_F(UndoSessionTest, TwoStrokesUndoneOneByOneAndTheFirstRedone)
{
    start_to_menu();
    key("Space");
    park();
    const std::vector<uint8_t> none = picture();
    stroke(40, 40, 80, 60, 120, 40);
    park();
    const std::vector<uint8_t> first = picture();
    stroke(40, 120, 80, 140, 120, 120);
    park();
    EXPECT_EQ(host::easel_take_note(), "");
    undo();
    EXPECT_EQ(differing(picture(), first), 0);
    EXPECT_EQ(host::easel_take_note(), "undone");
    undo();
    EXPECT_EQ(differing(picture(), none), 0);
    EXPECT_EQ(host::easel_take_note(), "undone");
    undo();
    EXPECT_EQ(differing(picture(), none), 0);
    EXPECT_EQ(host::easel_take_note(), "") << "nothing was left to undo";
    redo();
    EXPECT_EQ(differing(picture(), first), 0);
    EXPECT_EQ(host::easel_take_note(), "redone");
    EXPECT_EQ(program.menu_shown, 0) << "the keys do not end picture mode";
    EXPECT_EQ(tools.current_tool, &tool_menu[ROW_DRAW]);
}

// Each paste of a block is a change of its own, though the placing goes on between them.
TEST_F(UndoSessionTest, EachPasteIsUndoneOnItsOwn)
{
    start_to_menu();
    key("Space");
    stroke(30, 30, 40, 50, 60, 40);
    key("=");
    touch(25, 25);
    touch(65, 55);
    land(200, 120);
    runner->click(0);
    runner->run_ms(300);
    key("Esc");
    park();
    const std::vector<uint8_t> one_paste = picture();
    touch(25, 25);
    touch(65, 55);
    land(200, 180);
    runner->click(0);
    runner->run_ms(300);
    land(280, 100);
    runner->click(0);
    runner->run_ms(300);
    key("Esc");
    park();
    const std::vector<uint8_t> three_pastes = picture();
    undo();
    park();
    const int left = differing(picture(), one_paste);
    EXPECT_GT(left, 0) << "the second paste stays";
    EXPECT_LT(left, differing(three_pastes, one_paste)) << "the third is gone";
    undo();
    park();
    EXPECT_EQ(differing(picture(), one_paste), 0);
}

// A change made after undoing drops what could have been redone.
TEST_F(UndoSessionTest, ANewChangeAfterUndoingDropsTheRedoSteps)
{
    start_to_menu();
    key("Space");
    stroke(40, 40, 80, 60, 120, 40);
    stroke(40, 120, 80, 140, 120, 120);
    undo();
    park();
    const std::vector<uint8_t> first = picture();
    stroke(200, 40, 240, 60, 280, 40);
    park();
    const std::vector<uint8_t> other = picture();
    redo();
    EXPECT_EQ(differing(picture(), other), 0) << "nothing to redo";
    EXPECT_EQ(host::easel_take_note(), "undone") << "only the undo did something";
    undo();
    EXPECT_EQ(differing(picture(), first), 0);
}

// 60 dots, each a change: the last 50 can be undone, the first 10 stay.
TEST_F(UndoSessionTest, FiftyChangesCanBeUndoneAndTheOldestGo)
{
    start_to_menu();
    key("p");
    key("Space");
    std::vector<std::vector<uint8_t>> after;
    park();
    after.push_back(picture());
    for (int i = 0; i < 60; ++i) {
        touch(10 + 5 * (i % 30), 20 + 40 * (i / 30));
        park();
        after.push_back(picture());
    }
    for (int i = 0; i < host::UNDO_STEPS; ++i)
        undo(100);
    park();
    EXPECT_EQ(differing(picture(), after[60 - host::UNDO_STEPS]), 0);
    EXPECT_EQ(host::easel_undo_steps(), 0);
    undo();
    EXPECT_EQ(differing(picture(), after[60 - host::UNDO_STEPS]), 0) << "the oldest are gone";
    redo();
    EXPECT_EQ(differing(picture(), after[61 - host::UNDO_STEPS]), 0);
}

// An undo key during a stroke or a fill waits for it to end, then takes it back whole; during
// a shape half placed it does nothing.
TEST_F(UndoSessionTest, AChangeUnderWayIsUndoneWholeOnceItEndsOrNotAtAll)
{
    start_to_menu();
    key("Space");
    park();
    const std::vector<uint8_t> blank = picture();
    land(40, 40);
    runner->press(0);
    runner->run_ms(100);
    land(80, 60);
    undo(100);
    land(120, 40);
    EXPECT_GT(white_pixels().size(), 60u) << "the stroke goes on";
    runner->release(0);
    runner->run_ms(300);
    park();
    EXPECT_EQ(differing(picture(), blank), 0) << "the whole stroke is undone";

    // A fill of the whole picture, which begins once the button is let go: the undo key
    // comes while it runs.
    key("f");
    park();
    const std::vector<uint8_t> unfilled = picture(); // under the fill's own cursor
    land(160, 100);
    runner->press(0);
    runner->run_ms(100);
    runner->release(0);
    int steps = 0;
    while (count_pixels(0, 0, 319, 199, 15) < 1'000 && steps++ < 10'000)
        runner->run_ms(0.01);
    const int filled = count_pixels(0, 0, 319, 199, 15);
    ASSERT_GT(filled, 0) << "the fill has begun";
    ASSERT_LT(filled, 320 * 200 - 1'000) << "the fill has not ended";
    undo(0);
    runner->run_ms(1'000);
    park();
    EXPECT_EQ(differing(picture(), unfilled), 0) << "the whole fill is undone";

    // A line half placed: the key does nothing, and the line is placed as usual.
    key("l");
    park();
    const std::vector<uint8_t> no_line = picture();
    touch(30, 30);
    land(120, 90);
    undo();
    runner->click(0);
    runner->run_ms(300);
    park();
    EXPECT_NE(differing(picture(), no_line), 0);
    EXPECT_EQ(host::easel_take_note(), "undone") << "by the fill's undo only";
    undo();
    EXPECT_EQ(differing(picture(), no_line), 0) << "the line was the last change";
}

// The picture as it stands, for a page that keeps it while the program goes on: the picture
// itself wherever the user is (the crosshair, a stroke under way and a menu over it left
// out), and the program afterwards where it was, the screen as it was.
TEST_F(UndoSessionTest, ThePictureAsItStandsIsTakenWithoutDisturbingTheProgram)
{
    host::EaselPicture now;
    start();
    EXPECT_FALSE(host::easel_picture_now(now)) << "the title";
    runner->click(0);
    runner->run_ms(1'000);
    key("Space");
    stroke(40, 150, 150, 180, 280, 150);
    land(150, 180); // the crosshair on the stroke
    // Taken now, and compared with what the menu keeps of the picture afterwards.
    std::vector<host::EaselPicture> seen;
    const auto take = [&](const char* where) {
        SCOPED_TRACE(where);
        const std::vector<uint8_t> screen_before = screen();
        ASSERT_TRUE(host::easel_picture_now(seen.emplace_back()));
        EXPECT_EQ(screen(), screen_before) << "nothing drawn, nothing taken away";
    };
    take("Draw, just after a stroke, the crosshair on it");
    EXPECT_EQ(program.menu_shown, 0);
    EXPECT_EQ(tools.current_tool, &tool_menu[ROW_DRAW]);
    key("Space", 800);
    const std::vector<uint8_t> drawn(picture_copy(), picture_copy() + PAGE_BYTES);
    take("the main menu");

    key("Space");
    land(100, 60);
    runner->press(0);
    runner->run_ms(100);
    land(160, 40);
    take("a stroke under way");
    land(200, 60);
    runner->release(0);
    runner->run_ms(300);
    park();
    EXPECT_GT(count_pixels(100, 35, 200, 65, 15), 90) << "the stroke went on to its end";
    undo();
    key("Space", 800);
    EXPECT_EQ(0, std::memcmp(picture_copy(), drawn.data(), PAGE_BYTES))
        << "the stroke, one change, undone whole";

    key("c", 800);
    take("the colour menu");
    EXPECT_EQ(program.menu_shown, 1);
    for (const host::EaselPicture& p : seen) {
        EXPECT_TRUE(std::equal(drawn.begin(), drawn.end(), p.page.begin()));
        EXPECT_EQ(p.palette, raster.picture_palette);
    }
}

// In a typing run the undo keys type their glyphs, Ctrl+Z's 0x1A and Ctrl+Y's 0x19.
TEST_F(UndoSessionTest, InATypingRunTheKeysTypeTheirGlyphs)
{
    start_to_menu();
    key("t");
    key("Space");
    touch(20, 20);
    undo(100);
    redo(100);
    runner->click(0);
    runner->run_ms(300);
    park();
    // The press at (20, 20) puts the first cell's corner at (16, 16).
    for (int i = 0; i < 2; ++i) {
        const uint8_t glyph = i == 0 ? 0x1A : 0x19;
        int set = 0;
        for (int gy = 0; gy < 8; ++gy)
            for (int gx = 0; gx < 8; ++gx) {
                const bool on = (pc::graphics_font()[glyph * 8 + gy] >> (7 - gx)) & 1;
                set += on;
                EXPECT_EQ(pixel(16 + 8 * i + gx, 16 + gy), on ? 15 : 0)
                    << "glyph " << int(glyph) << " at " << gx << "," << gy;
            }
        EXPECT_GT(set, 0);
    }
    EXPECT_EQ(host::easel_take_note(), "");
}

// On the main menu the picture is undone for the next picture mode, and for Save; undoing a
// load also puts back the text block and header bytes that the next save carries over.
TEST_F(UndoSessionTest, OnTheMenuUndoReachesThePictureSaveWritesAndTheTextBlock)
{
    write_file("FIRST.PIC", pic_file_bytes(banded(), with_text("first")));
    PcPicture second = banded();
    for (int x = 0; x < 320; ++x)
        set_picture_index(second, x, 100, 1);
    second.palette = standard_palette;
    write_file("SECOND.PIC", pic_file_bytes(second, with_text("second")));
    start_to_menu();
    key("s", 700);
    key("l", 500);
    runner->type("FIRST");
    key("Enter", 1'500);
    key("s", 700);
    key("l", 500);
    runner->type("SECOND");
    key("Enter", 1'500);
    key("Esc", 1'000);
    ASSERT_EQ(program.menu_shown, 1);
    undo();
    EXPECT_EQ(host::easel_take_note(), "undone");
    EXPECT_EQ(program.menu_shown, 1) << "the menu stays";
    // The swatch strip shows the first picture's colours at once.
    EXPECT_EQ(seen(8 + 19 * 1 + 5, 180), rgbi(14));
    key("Space", 1'000);
    EXPECT_EQ(save_as("AGAIN"), pic_file_bytes(banded(), with_text("first")))
        << "the first picture, its palette, text block and header bytes";
}

// The picture show takes the undo keys as keys; with no easel at all the paint program does
// too (a key no row knows ends picture mode).
TEST_F(UndoSessionTest, WhereNoEaselTakesThemTheKeysAreKeys)
{
    started_program = slidora_entry;
    start_to_menu();
    EXPECT_FALSE(host::easel_undo_key(false)) << "the picture show";
    end_run();

    started_program = pictavel_entry;
    host::easel_stop();
    undo_key = nullptr;
    start_to_menu();
    key("Space");
    undo();
    EXPECT_EQ(program.menu_shown, 1) << "Ctrl+Z, a key without a row, ends picture mode";
}

// A session that never presses the undo keys runs as it always did with the easel there: the
// user guide's painting, with its sound, gives the same pictures, prints, saved files and
// sound, byte for byte.
TEST_F(UndoSessionTest, ASessionThatNeverUndoesRunsAsItDidWithoutTheEasel)
{
    std::ifstream in(std::string(PICTAVEL_SOURCE_DIR) + "/docs/guide/painting.txt");
    const std::string script
        = "sound painting.wav\n" + std::string(std::istreambuf_iterator<char>(in), {});
    const auto run_in = [&](const std::string& folder, bool easel) {
        const std::filesystem::path out = disk / folder;
        std::filesystem::create_directories(out / "disk");
        if (easel)
            host::easel_start();
        else
            host::easel_stop();
        host::HeadlessOptions options;
        options.machine.disk_dir = (out / "disk").string();
        options.machine.fallback_dir = std::string(PICTAVEL_SOURCE_DIR) + "/assets";
        options.output_dir = out.string();
        options.undo_key = easel ? host::easel_undo_key : nullptr;
        EXPECT_EQ(host::run_headless(pictavel_entry, script, options).exit_code,
            host::EXIT_STILL_RUNNING);
        std::map<std::string, std::vector<uint8_t>> files;
        for (const auto& e : std::filesystem::recursive_directory_iterator(out)) {
            if (!e.is_regular_file())
                continue;
            std::vector<uint8_t> bytes;
            std::string error;
            EXPECT_TRUE(read_whole_file(e.path().string(), 1 << 26, bytes, error)) << error;
            files[std::filesystem::relative(e.path(), out).string()] = bytes;
        }
        return files;
    };
    const auto without = run_in("without", false);
    const auto with = run_in("with", true);
    ASSERT_GT(without.size(), 8u) << "pictures, prints, saved files and the sound";
    EXPECT_TRUE(without.count("painting.wav"));
    EXPECT_TRUE(without.count("disk/PRINT001.PNG"));
    for (const auto& [name, bytes] : without) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(with.count(name));
        EXPECT_TRUE(with.at(name) == bytes);
    }
    EXPECT_EQ(with.size(), without.size());
}

} // namespace

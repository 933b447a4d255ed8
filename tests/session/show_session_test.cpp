// The picture show as a user works it through the headless runner, with pictures the paint
// program saved: the title and the menu, the Exit screen's codes, the show list built from
// the disk and edited, and shows run on the virtual clock, failures and all.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "apps/picture_convert.h"
#include "core/program/program.h"
#include "machine/devices.h"
#include "machine/machine.h"
#include "show/show_main.h"
#include "tests/apps/png_maker.h"
#include "tests/session/paint_session_fixture.h"

namespace {

constexpr double SECOND_MS = 1'000;

// The name of list slot or index cell n from P01 on.
std::string numbered(int n) { return (n < 10 ? "P0" : "P") + std::to_string(n); }

} // namespace

class ShowSessionTest : public PaintSessionFixture {
protected:
    ShowSessionTest() { started_program = slidora_entry; }

    // The paint program draws and saves a picture under each name, in picture mode one more
    // stroke each time: picture i holds the strokes 0 to i, stroke j a white line along row
    // 30 + 40 j.
    void paint_pictures(const std::vector<std::string>& names)
    {
        started_program = pictavel_entry;
        start_to_menu();
        key("Space", 500);
        for (size_t i = 0; i < names.size(); ++i) {
            const int y = stroke_row(int(i));
            stroke(30, y, 160, y, 290, y);
            key("Space", 1'000);
            key("s", 700);
            key("S", 500);
            runner->type(names[i]);
            runner->run_ms(100);
            key("Enter", 1'500); // saved: picture mode again
        }
        end_run();
        started_program = slidora_entry;
    }
    // One paint-saved picture copied to P01, P02, ... in directory order.
    void numbered_pictures(int count)
    {
        paint_pictures({ "ONE" });
        for (int i = 1; i <= count; ++i)
            std::filesystem::copy_file(disk / "ONE.PIC", disk / (numbered(i) + ".PIC"));
        std::filesystem::remove(disk / "ONE.PIC");
    }
    static int stroke_row(int j) { return 30 + 40 * j; }

    // The title, a click with `button` (which becomes the primary one), and the stylus on two
    // opposite corners: the show learns its calibration from the readings, and these teach
    // it the whole tablet.
    void start_show(int button = 0)
    {
        start();
        to_menu(button);
    }
    void to_menu(int button = 0)
    {
        runner->click(button);
        runner->run_ms(300);
        runner->move(0, 0);
        runner->run_ms(100);
        runner->move(319, 199);
        runner->run_ms(100);
        aside();
    }
    // Out of the way of what the tests look at: right of the display time, above the list.
    void aside() { land(300, 50); }
    // A touch on a cell of the list grid or of the index, then the stylus aside.
    void touch_slot(int slot)
    {
        touch(79 * (slot % 4) + 30, 120 + 10 * (slot / 4) + 4);
        aside();
    }
    void touch_index_cell(int n)
    {
        touch(79 * (n % 4) + 30, 70 + 10 * (n / 4) + 4);
        aside();
    }
    // The pictures seen in `samples` looks, `step_ms` apart, as bits: 1 << picture.
    int pictures_seen(int samples, double step_ms)
    {
        int seen = 0;
        for (int i = 0; i < samples; ++i) {
            runner->run_ms(step_ms);
            if (const int p = shown_picture(); p >= 0)
                seen |= 1 << p;
        }
        return seen;
    }

    bool menu_shown() const
    {
        return count_pixels(32, 0, 287, 7, 2) > 150 && shows(0, 20, "R) Run Show", 1)
            && shows(8, 190, "Press ESC key to exit the Picture Show", 3);
    }
    // The list grid holds these names from slot 0 on, and the number of the next slot.
    bool list_is(const std::vector<std::string>& names) const
    {
        if (!shows(92, 110, "PICTURE SHOW LIST", 2))
            return false;
        for (size_t i = 0; i <= names.size() && i < 16; ++i) {
            const int x = 79 * int(i % 4), y = 120 + 10 * int(i / 4);
            const std::string number = (i + 1 < 10 ? " " : "") + std::to_string(i + 1);
            if (!shows(x, y, number, 2)
                || (i < names.size() ? !shows(x + 16, y, names[i], 3)
                                     : count_pixels(x + 16, y, x + 78, y + 7, 0) != 63 * 8))
                return false;
        }
        // Nothing behind the next slot's number.
        const size_t next = names.size() + 1;
        if (next >= 16)
            return true;
        for (size_t i = next; i < 16; ++i) {
            const int x = 79 * int(i % 4), y = 120 + 10 * int(i / 4);
            if (count_pixels(x, y, x + 78, y + 7, 0) != 79 * 8)
                return false;
        }
        return true;
    }
    // The display time's three cells on the green box.
    bool display_time_is(const std::string& three_cells) const
    {
        return shows(60, 40, "Display Time:", 3) && shows(172, 40, three_cells, 2, 1)
            && count_pixels(169, 39, 196, 47, 1) > 100;
    }
    // The message line, y = 170, holds `text` and nothing else.
    bool message_is(const std::string& text) const
    {
        return shows(0, 170, text, 2)
            && count_pixels(8 * int(text.size()), 170, 319, 177, 0)
            == (320 - 8 * int(text.size())) * 8;
    }
    // Which of the painted pictures the screen shows whole (0 has one stroke, 1 two, ...),
    // or -1 for anything else: the menu, a blank screen, a picture half drawn.
    int shown_picture() const
    {
        bool stroke[4] = {};
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 320; ++x) {
                const int c = pixel(x, y);
                if (c == 0)
                    continue;
                const int j = (y - 30 + 20) / 40;
                if (c != 15 || j < 0 || j > 3 || std::abs(y - stroke_row(j)) > 5)
                    return -1;
                stroke[j] = true;
            }
        int k = 0;
        while (k < 4 && stroke[k])
            ++k;
        for (int j = k; j < 4; ++j)
            if (stroke[j])
                return -1;
        return k - 1;
    }
    double seconds() const { return double(runner->time_ticks()) / pc::TIMER_HZ; }
    // Runs in steps of 10 ms until the screen shows a whole picture other than `now`, at most
    // `limit_ms`; its number, or -1.
    int next_picture(int now, double limit_ms)
    {
        for (double t = 0; t < limit_ms; t += 10) {
            runner->run_ms(10);
            const int p = shown_picture();
            if (p >= 0 && p != now)
                return p;
        }
        return -1;
    }
    // Runs on until the time of day is `fraction` into a second.
    void run_to_fraction(double fraction)
    {
        const double s = seconds();
        double target = std::floor(s) + fraction;
        if (target <= s)
            target += 1;
        runner->run_ms((target - s) * SECOND_MS);
    }
};

TEST_F(ShowSessionTest, TitleThenMenuAndKeysOnTheTitleAreDropped)
{
    start();
    // The shipped title picture pstitle, as it stands in its file.
    const std::filesystem::path title = std::string(PICTAVEL_SOURCE_DIR) + "/assets/pstitle";
    std::ifstream in(title, std::ios::binary);
    std::vector<uint8_t> dump((std::istreambuf_iterator<char>(in)), {});
    ASSERT_GE(dump.size(), 7u + 32'768u);
    EXPECT_TRUE(std::equal(dump.begin() + 7, dump.begin() + 7 + 32'768, runner->video_memory()));
    key("r", 300);
    key("Esc", 300);
    EXPECT_TRUE(std::equal(dump.begin() + 7, dump.begin() + 7 + 32'768, runner->video_memory()))
        << "keys do not end the title";
    to_menu();
    EXPECT_TRUE(menu_shown());
    EXPECT_TRUE(shows(0, 30, "S) Set Display Time", 1));
    EXPECT_TRUE(shows(159, 20, "I) Insert Picture", 1));
    EXPECT_TRUE(shows(159, 30, "D) Delete Picture", 1));
    EXPECT_TRUE(display_time_is("  5"));
    EXPECT_TRUE(list_is({}));
    EXPECT_FALSE(shows(80, 70, "To Stop Picture Show", 1)) << "the r typed on the title";
    EXPECT_EQ(runner->exit_code(), host::EXIT_STILL_RUNNING) << "nor the Esc";

    // Without the title file: the title lines with the show's name, in the menu colours.
    end_run();
    start(false);
    EXPECT_GT(count_pixels(104, 38, 215, 53, 1), 150) << "Slidora, double size, centred";
    EXPECT_TRUE(shows(148, 10, "The", 3));
}

TEST_F(ShowSessionTest, ExitScreenEndsWithOneForThePaintProgramAndZeroForDos)
{
    struct Case {
        const char* what;
        const char* key; // or a touch at (x, y)
        int x, y;
        int exit_code; // EXIT_STILL_RUNNING: the menu comes back
    };
    const Case cases[] = {
        { "P", "P", 0, 0, 1 },
        { "v", "v", 0, 0, 1 },
        { "D", "D", 0, 0, 0 },
        { "e", "e", 0, 0, 0 },
        { "the upper button", nullptr, 40, 110, 1 },
        { "the lower button", nullptr, 280, 140, 0 },
        { "another key", "x", 0, 0, host::EXIT_STILL_RUNNING },
        { "a touch on Anything else", nullptr, 100, 162, host::EXIT_STILL_RUNNING },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        start_show();
        key("Esc", 600);
        EXPECT_TRUE(shows(88, 137, "Touch here for DOS", 3));
        EXPECT_TRUE(shows(68, 107, "Touch here for Pictavel", 3));
        EXPECT_GT(count_pixels(104, 0, 215, 15, 3), 150) << "Slidora, centred";
        if (c.key != nullptr)
            key(c.key, 600);
        else
            touch(c.x, c.y);
        EXPECT_EQ(runner->exit_code(), c.exit_code);
        if (c.exit_code == host::EXIT_STILL_RUNNING) {
            aside();
            EXPECT_TRUE(menu_shown());
            EXPECT_TRUE(list_is({}));
        } else {
            EXPECT_EQ(pc::video_mode(), 3) << "the start-up video mode";
        }
        end_run();
    }
}

TEST_F(ShowSessionTest, TheListIsTheFirstSixteenPicturesAndAnEmptyDiskHasNoShow)
{
    start_show(); // an empty disk
    EXPECT_TRUE(list_is({}));
    runner->start_sound();
    key("R", 800);
    EXPECT_TRUE(message_is("No Pictures in Show"));
    EXPECT_GT(sound_edges(), 300) << "the error tone";
    EXPECT_TRUE(shows(0, 20, "R) Run Show", 2)) << "marked; no instruction page";
    EXPECT_TRUE(shows(8, 190, "Press ESC key to exit the Picture Show", 3));
    key("Enter", 500);
    EXPECT_EQ(count_pixels(0, 170, 319, 189, 0), 320 * 20) << "the message is gone";
    EXPECT_TRUE(menu_shown());
    end_run();

    numbered_pictures(20);
    start_show();
    std::vector<std::string> first16;
    for (int i = 1; i <= 16; ++i)
        first16.push_back(numbered(i));
    EXPECT_TRUE(list_is(first16));
}

TEST_F(ShowSessionTest, DisplayTimeKeepsTheLastThreeDigitsTyped)
{
    start_show();
    key("S", 500);
    EXPECT_TRUE(shows(0, 30, "S) Set Display Time", 2)) << "marked while it runs";
    EXPECT_TRUE(shows(0, 170, "Use Cursor or Keyboard to Select Numbers", 1));
    for (int d = 0; d <= 9; ++d)
        EXPECT_TRUE(shows(156, 60 + 10 * d, std::to_string(d), 3)) << d;
    EXPECT_FALSE(shows(92, 110, "PICTURE SHOW LIST", 2)) << "the digits take the list's place";
    const std::pair<const char*, const char*> typed[]
        = { { "7", "  7" }, { "5", " 75" }, { "0", "750" }, { "3", "503" } };
    for (const auto& [digit, shown] : typed) {
        SCOPED_TRACE(digit);
        key(digit, 200);
        EXPECT_TRUE(display_time_is(shown));
    }
    key("Esc", 800);
    aside();
    EXPECT_TRUE(menu_shown());
    EXPECT_TRUE(display_time_is("503"));
    EXPECT_TRUE(shows(0, 30, "S) Set Display Time", 1));
    EXPECT_TRUE(list_is({}));
    EXPECT_EQ(count_pixels(100, 60, 319, 109, 0), 220 * 50) << "the digits are gone";

    // Touched digits start a new time too: 4 on rows 100..109, 9 on rows 150..158.
    key("s", 500);
    touch(200, 104);
    touch(10, 156);
    EXPECT_TRUE(display_time_is(" 49"));
    // A touch below the column ends it and goes to the menu, where it hits nothing.
    touch(200, 165);
    aside();
    EXPECT_TRUE(list_is({}));
    EXPECT_TRUE(shows(0, 30, "S) Set Display Time", 1));
    // The secondary button ends it as well; 0 is a display time of its own.
    key("S", 500);
    key("0", 200);
    runner->click(1);
    runner->run_ms(800);
    aside();
    EXPECT_TRUE(menu_shown());
    EXPECT_TRUE(display_time_is("  0"));
}

TEST_F(ShowSessionTest, InsertTakesANameFromTheIndexOrTheListAndDeleteRemovesIt)
{
    numbered_pictures(30);
    start_show();
    std::vector<std::string> list;
    for (int i = 1; i <= 16; ++i)
        list.push_back(numbered(i));
    ASSERT_TRUE(list_is(list));

    // The index pages through the 30 pictures twelve at a time, and C after the last page
    // shows the first again; a touch on the heading line pages on too.
    key("I", 600);
    EXPECT_TRUE(shows(159, 20, "I) Insert Picture", 2));
    EXPECT_TRUE(shows(8, 170, "Use Cursor to Select Picture to Insert", 1));
    EXPECT_TRUE(shows(140, 60, "INDEX", 2));
    const int pages[][2] = { { 1, 12 }, { 13, 24 }, { 25, 30 }, { 1, 12 } };
    for (int page = 0; page < 4; ++page) {
        SCOPED_TRACE(page);
        const auto [first, last] = pages[page];
        for (int n = 0; n < 12; ++n) {
            const int x = 79 * (n % 4), y = 70 + 10 * (n / 4);
            if (first + n <= last)
                EXPECT_TRUE(shows(x, y, numbered(first + n), 3)) << n;
            else
                EXPECT_EQ(count_pixels(x, y, x + 78, y + 7, 0), 79 * 8) << n;
        }
        // "C) Continue" stays from the page before on the last page.
        EXPECT_TRUE(shows(40, 60, "C) Continue", 1));
        if (page == 0)
            touch(250, 64);
        else
            key(page % 2 ? "C" : "c", 400);
    }
    aside();
    EXPECT_TRUE(shows(0, 70, "P13", 3)) << "the first page continues with the second";

    // A name from the index into slot 0 of the full list: the last name drops out.
    touch_index_cell(4); // P17
    EXPECT_TRUE(shows(0, 80, "Use Cursor to Insert Picture:", 3));
    EXPECT_TRUE(shows(240, 80, "P17", 2));
    touch_slot(0);
    list.insert(list.begin(), "P17");
    list.pop_back();
    EXPECT_TRUE(list_is(list));
    EXPECT_TRUE(shows(0, 70, "P01", 3)) << "the index starts again from its first page";
    // A listed name chosen again is a second copy; Space cancels the placing.
    touch_slot(3);
    EXPECT_TRUE(shows(240, 80, "P03", 2));
    key("Space", 400);
    EXPECT_TRUE(list_is(list));
    EXPECT_TRUE(shows(8, 170, "Use Cursor to Select Picture to Insert", 1)) << "choose again";
    key("Esc", 800);
    aside();
    EXPECT_TRUE(menu_shown());
    EXPECT_TRUE(list_is(list));

    // Delete: touched names leave the list one after another, the files stay.
    key("D", 500);
    EXPECT_TRUE(shows(8, 170, "Use Cursor to Select Picture to Delete", 1));
    for (int i = 0; i < 13; ++i)
        touch_slot(0);
    list.erase(list.begin(), list.begin() + 13);
    EXPECT_TRUE(list_is(list));
    EXPECT_TRUE(std::filesystem::exists(disk / "P17.PIC"));
    // Insert, choosing from the list: a second copy, at the first empty slot (behind it
    // nothing happens); another entry's key ends it and starts that entry.
    key("I", 600);
    touch_slot(1);
    touch_slot(4);
    EXPECT_TRUE(shows(240, 80, list[1], 2)) << "the slot behind the first empty one";
    touch_slot(3);
    list.push_back(list[1]);
    EXPECT_TRUE(list_is(list));
    key("D", 500);
    EXPECT_TRUE(shows(159, 30, "D) Delete Picture", 2)) << "D started Delete at once";
    for (int i = 0; i < 4; ++i)
        touch_slot(0);
    EXPECT_TRUE(list_is({})) << "just the number 1";
    touch_slot(0);
    EXPECT_TRUE(list_is({})) << "an empty slot";
    key("Esc", 800);
    aside();
    EXPECT_TRUE(menu_shown());
    EXPECT_TRUE(list_is({}));
}

TEST_F(ShowSessionTest, EachPictureStaysFourToFiveSecondsInOrderAndKeysAndButtonsSkipOrStop)
{
    paint_pictures({ "A", "B", "C" });
    start_show();
    ASSERT_TRUE(list_is({ "A", "B", "C" }));
    key("R", 300);
    EXPECT_TRUE(shows(0, 20, "R) Run Show", 2));
    EXPECT_TRUE(display_time_is("  5"));
    EXPECT_TRUE(shows(80, 70, "To Stop Picture Show", 1));
    EXPECT_TRUE(shows(44, 90, "Press ESC key or Right Button", 3));
    EXPECT_TRUE(shows(0, 110, "To Advance to Next Picture Without Delay", 1));
    EXPECT_TRUE(shows(48, 130, "Press Any key or Left Button", 3));
    // Skipped half-way through a second: the first picture's wait begins there.
    run_to_fraction(0.5);
    key("Space", 0);
    EXPECT_EQ(next_picture(-1, 100), 0);
    double since = seconds();
    for (int expected : { 1, 2, 0, 1 }) {
        SCOPED_TRACE(expected);
        EXPECT_EQ(next_picture(expected == 0 ? 2 : expected - 1, 6'000), expected);
        // The DOS clock counts in 18.2 Hz steps: five of its seconds may take 5.05 s.
        EXPECT_GE(seconds() - since, 4.0);
        EXPECT_LE(seconds() - since, 5.1);
        since = seconds();
    }
    // A key goes on to the next picture at once, and so does a short press of the left
    // button: four presses of 80 ms, a second apart, go on by four pictures.
    run_to_fraction(0.3);
    key("x", 0);
    EXPECT_EQ(next_picture(1, 50), 2);
    int on_view = 2;
    for (int press = 0; press < 4; ++press) {
        SCOPED_TRACE(press);
        runner->press(0);
        runner->run_ms(80);
        runner->release(0);
        runner->run_ms(920);
        on_view = (on_view + 1) % 3;
        EXPECT_EQ(shown_picture(), on_view);
    }
    // Held, the left button goes on at once and then at one steady pace of a picture or two
    // a second, each picture whole in between.
    runner->press(0);
    std::vector<double> changes;
    for (int t = 0; t < 260; ++t) {
        runner->run_ms(10);
        const int p = shown_picture();
        if (p >= 0 && p != on_view) {
            EXPECT_EQ(p, (on_view + 1) % 3) << "one picture after the other";
            changes.push_back(seconds());
            on_view = p;
        }
    }
    ASSERT_GE(changes.size(), 3u);
    const double pace = changes[1] - changes[0];
    EXPECT_GE(pace, 0.5);
    EXPECT_LE(pace, 1.0);
    for (size_t i = 2; i < changes.size(); ++i)
        EXPECT_NEAR(changes[i] - changes[i - 1], pace, 0.06) << "the DOS clock's 55 ms steps";
    runner->release(0);
    runner->run_ms(100);
    const int kept = shown_picture();
    EXPECT_GE(kept, 0);
    runner->run_ms(1'000);
    EXPECT_EQ(shown_picture(), kept) << "the display time again once the button is up";
    // Esc stops the show: the whole menu again, the list as it was.
    key("Esc", 400);
    aside();
    EXPECT_TRUE(menu_shown());
    EXPECT_TRUE(list_is({ "A", "B", "C" }));
    EXPECT_TRUE(shows(0, 20, "R) Run Show", 1));

    // The right button stops it too, once it is let go; a display time of 0 shows the
    // pictures back to back.
    key("S", 400);
    key("0", 200);
    key("Esc", 600);
    key("r", 300);
    key("Enter", 0);
    EXPECT_EQ(pictures_seen(40, 7.3), 7) << "all three within 300 ms";
    runner->press(1);
    runner->run_ms(300);
    EXPECT_EQ(count_pixels(0, 0, 319, 199, 2), 0) << "no menu while the button is down";
    runner->release(1);
    runner->run_ms(500);
    aside();
    EXPECT_TRUE(menu_shown());
    EXPECT_EQ(runner->exit_code(), host::EXIT_STILL_RUNNING);
}

TEST_F(ShowSessionTest, TheInstructionPageStaysNineToTenSecondsUnlessEscOrTheRightButton)
{
    paint_pictures({ "A", "B" });
    struct Case {
        const char* what;
        int primary; // the button clicked on the title, then on Run
        const char* key; // pressed a second into the page, or null
        int button; // pressed a second into the page, or -1
        bool show; // the show begins (else the menu comes back)
    };
    const Case cases[] = {
        { "Run touched with button 0", 0, nullptr, -1, true },
        { "Run touched with button 1", 1, nullptr, -1, true },
        { "Esc", 0, "Esc", -1, false },
        { "the right button", 0, nullptr, 1, false },
        { "the left button", 1, nullptr, 0, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        start_show(c.primary);
        // The page stays up although the press that touched Run is still held.
        land(40, 24);
        const double touched = seconds();
        runner->click(c.primary);
        runner->run_ms(400);
        EXPECT_TRUE(shows(80, 70, "To Stop Picture Show", 1));
        if (c.key != nullptr || c.button >= 0) {
            runner->run_ms(600);
            if (c.key != nullptr)
                runner->key(c.key);
            else
                runner->click(c.button);
            runner->run_ms(400);
            if (c.show) {
                EXPECT_GE(shown_picture(), 0);
            } else {
                aside();
                EXPECT_TRUE(menu_shown());
            }
            end_run();
            continue;
        }
        EXPECT_EQ(next_picture(-1, 11'000), 0);
        EXPECT_GE(seconds() - touched, 9.0);
        EXPECT_LE(seconds() - touched, 10.2);
        end_run();
    }
}

TEST_F(ShowSessionTest, AMissingOrDamagedPictureShowsItsMessageOverTheMenuAndTheShowGoesOn)
{
    paint_pictures({ "A", "B", "C" });
    start_show();
    key("S", 400);
    key("2", 200);
    key("Esc", 600);
    // B is taken away and C cut short after the list was made.
    std::filesystem::remove(disk / "B.PIC");
    std::filesystem::resize_file(disk / "C.PIC", std::filesystem::file_size(disk / "C.PIC") - 9);
    runner->start_sound();
    key("R", 300);
    key("Space", 0);
    EXPECT_EQ(next_picture(-1, 100), 0);
    for (const char* message :
        { "2 - Picture Not Found. Check Spelling", "Premature End of File" }) {
        SCOPED_TRACE(message);
        runner->run_ms(2'100);
        EXPECT_TRUE(message_is(message));
        EXPECT_TRUE(menu_shown()) << "over the menu screen";
        EXPECT_TRUE(display_time_is("  2"));
        EXPECT_GT(sound_edges(), 300) << "the error tone";
        runner->start_sound();
        // The message waits; a key only closes it, and the display time passes over the
        // menu screen.
        runner->run_ms(3'000);
        EXPECT_TRUE(message_is(message));
        key("Enter", 500);
        EXPECT_TRUE(menu_shown());
    }
    EXPECT_EQ(next_picture(-1, 2'100), 0) << "the show goes on with A";

    // A press of the left button answers a message as a key does: the display time passes
    // over the menu screen, and the show goes on with the next picture, not the same one.
    runner->run_ms(2'100);
    ASSERT_TRUE(message_is("2 - Picture Not Found. Check Spelling"));
    runner->press(0);
    runner->run_ms(80);
    runner->release(0);
    runner->run_ms(1'000);
    EXPECT_TRUE(menu_shown());
    EXPECT_TRUE(message_is("2 - Picture Not Found. Check Spelling")) << "no other picture yet";
    runner->run_ms(1'200);
    EXPECT_TRUE(message_is("Premature End of File")) << "C's turn after B's";
}

// What png2pic makes is shown by the picture show pixel for pixel, in its palette.
TEST_F(ShowSessionTest, APictureMadeFromAPngIsShownAsItWasMade)
{
    const std::vector<uint8_t> png
        = png_maker::make_png({ .width = 500, .height = 300 }, [](int x, int y) {
              return png_maker::Rgba { uint16_t(x / 2), uint16_t(y * 255 / 299), 40 };
          });
    PcPicture made;
    std::string error;
    ASSERT_TRUE(picture_from_png(png, {}, made, error)) << error;
    made.palette = { 0, 9, 2, 11, 4, 13, 6, 15, 8, 1, 10, 3, 12, 5, 14, 7 }; // a palette of its own
    const std::vector<uint8_t> file = pic_file_bytes(made);
    std::ofstream(disk / "MADE.PIC", std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    start_show();
    ASSERT_TRUE(list_is({ "MADE" }));
    key("r", 300);
    key("Space", 1'000);
    int wrong = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x)
            wrong += pixel(x, y) != picture_index(made, x, y);
    EXPECT_EQ(wrong, 0) << "pixels shown otherwise than made";
    EXPECT_EQ(raster.picture_palette, made.palette);
}

/*
 * Checks the full-screen questions and the help page, down to the pixel. Each expected screen is a
 * list of Elements that expected_screen draws on an empty page from the ROM font, and the result
 * is compared with video memory. The screens are therefore checked against a rendering that does
 * not use the panel code.
 */
#include "ui/confirmation.h"

#include <string>
#include <vector>

#include "core/entry.h"
#include "core/paint/paint_main.h"
#include "core/program/program.h"
#include "display/raster.h"
#include "machine/machine.h"
#include "show/show_main.h"
#include "tests/ui/ui_fixture.h"

class ConfirmationTest : public UiFixture { };

TEST_F(ConfirmationTest, ClearRowsPaintsOnlyItsRowsAndOnlyOnAShownScreen)
{
    fill_page(pc::video_memory(), 5);
    program.menu_shown = 0;
    // The end row is exclusive: rows 10 to 19 are cleared and row 20 keeps its colour. The three
    // counts below cover 10, 10 and 180 rows, together the whole page.
    clear_rows(10, 20);
    EXPECT_EQ(count_pixels(0, 0, 319, 199, 5), 320 * 200) << "nothing while the picture shows";

    program.menu_shown = 1;
    clear_rows(10, 20);
    EXPECT_EQ(count_pixels(0, 10, 319, 19, 0), 320 * 10);
    EXPECT_EQ(count_pixels(0, 0, 319, 9, 5), 320 * 10);
    EXPECT_EQ(count_pixels(0, 20, 319, 199, 5), 320 * 180);
}

TEST_F(ConfirmationTest, EveryScreenOpensWithTheRunningProgramsNameCentred)
{
    struct Case {
        const ProgramInfo* info;
        // The name is drawn at double width, 16 pixels a character. Eight characters take 128
        // pixels, so they start at (320 - 128) / 2 = 96; a start of 104 fits seven.
        int16_t x;
    };
    for (const Case c : { Case { &PAINT_PROGRAM, 96 }, Case { &SHOW_PROGRAM, 104 } }) {
        SCOPED_TRACE(c.info->name);
        reset_program_state(*c.info);
        for (PanelRecord* panel : { confirmation_panel, exit_panel, help_panel }) {
            EXPECT_STREQ(panel[0].label, c.info->name);
            EXPECT_EQ(panel[0].x0, c.x);
        }
    }
}

namespace {

// clang-format off
const Element TITLE = {96, 0, 0x33, "Pictavel"};
// The heading and the cancel line depend on the caller's words. Sixteen double-width characters
// take 256 pixels and start at 32; the 27 plain ones of the cancel line take 216 and start at 52.
const Element PRINT_CONFIRMATION[] = {
    TITLE,
    {32, 52, 0x12, "- PRINT SCREEN -"},
    {56, 80, 0x11, "Are you sure?"},
    {68, 100, 0x03, "Touch here \x19 or press Y"},
    {131, 110, 0x02, nullptr, 186, 126},
    {136, 115, 0x12, "YES"},
    {52, 140, 0x03, "Anything else cancels Print"},
    {144, 150, 0x13, "NO"},
};
// Each button's text starts 5 pixels right of and below its frame's corner: 47 + 5 = 52, 102 + 5 =
// 107.
const Element EXIT_SCREEN[] = {
    TITLE,
    {96, 52, 0x12, "- EXIT -"},
    {56, 80, 0x11, "Are you sure?"},
    {47, 102, 0x02, nullptr, 270, 118},
    {52, 107, 0x03, "Touch here for Picture Show"},
    {47, 132, 0x02, nullptr, 270, 148},
    {88, 137, 0x03, "Touch here for DOS"},
    {56, 160, 0x03, "Anything else cancels Exit"},
    {144, 170, 0x13, "NO"},
};
const Element HELP_SCREEN[] = {
    TITLE,
    {96, 26, 0x12, "- HELP -"},
    {24, 44, 1, "Use stylus or finger on the tablet"},
    {40, 54, 1, "surface to move the crosshair."},
    {28, 68, 3, "Keep stylus ON tablet when moving"},
    {8, 78, 3, "cursor, drawing, or making selections."},
    {32, 92, 1, "Use firm pressure on the tablet."},
    {68, 106, 3, "To select from the menu"},
    {16, 116, 3, "position the cursor over the desired"},
    {12, 126, 3, "activity and press any tablet button."},
    {32, 140, 1, "To draw, place stylus on tablet,"},
    {12, 150, 1, "find cursor, press any tablet button."},
    {20, 164, 3, "To return to main menu, lift stylus"},
    {48, 174, 3, "and press any tablet button."},
};
// clang-format on

} // namespace

// With the handlers in place, as the screens run in the program.
class ScreenLayoutTest : public UiFixture {
protected:
    void SetUp() override
    {
        UiFixture::SetUp();
        install_interrupts();
        pc::enable_interrupts();
    }
    // The handlers come out before the base fixture takes down the state they were installed on.
    void TearDown() override
    {
        remove_interrupts();
        UiFixture::TearDown();
    }
};

TEST_F(ScreenLayoutTest, ExitAndHelpShowTheirTextsAndButtonsInPlace)
{
    // The expected page starts out empty, so any pixel of colour 7 that the panel fails to clear
    // shows up as a difference.
    fill_page(pc::video_memory(), 7);
    show_panel(exit_panel, nullptr);
    std::vector<uint8_t> want = expected_screen(EXIT_SCREEN);
    EXPECT_EQ(shown_screen(), want) << "first difference at " << first_difference(want);
    EXPECT_EQ(program.menu_shown, 1);
    EXPECT_EQ(program.menu_stale, 1);

    // Help is drawn straight over the exit screen, so remains of that screen would be found too.
    show_panel(help_panel, nullptr);
    want = expected_screen(HELP_SCREEN);
    EXPECT_EQ(shown_screen(), want) << "first difference at " << first_difference(want);
}

TEST_F(ScreenLayoutTest, ConfirmationCentresItsHeadingAndCancelLine)
{
    struct Case {
        uint8_t scan, key;
        bool yes;
    };
    for (const Case c : { Case { 0x31, 'n', false }, Case { 0x15, 'y', true },
             Case { 0x15, 'Y', true }, Case { 0x1C, 0x0D, false } }) {
        SCOPED_TRACE(c.key);
        // The key is queued before the question is asked: the call runs on the test's own thread,
        // and nobody could press a key while it waits.
        pc::keyboard_press(c.scan, c.key);
        EXPECT_EQ(ask_confirmation("- PRINT SCREEN -", "Print"), c.yes);
        // The question stays on the screen after either answer, so the same page is expected in
        // every round.
        const std::vector<uint8_t> want = expected_screen(PRINT_CONFIRMATION);
        EXPECT_EQ(shown_screen(), want) << "first difference at " << first_difference(want);
    }
}

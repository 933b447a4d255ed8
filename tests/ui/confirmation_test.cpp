#include "ui/confirmation.h"

#include <string>
#include <vector>

#include "core/entry.h"
#include "core/paint_main.h"
#include "core/program.h"
#include "display/raster.h"
#include "machine/machine.h"
#include "show/show_main.h"
#include "tests/ui/ui_fixture.h"

class ConfirmationTest : public UiFixture { };

TEST_F(ConfirmationTest, ClearRowsPaintsOnlyItsRowsAndOnlyOnAShownScreen)
{
    fill_page(pc::video_memory(), 5);
    program.menu_shown = 0;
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

// One element of a screen as the user sees it: a text (flags: colour, 0x10 double width,
// 0x20 double height) or, with a text of nullptr, a frame whose corners are both drawn.
struct Element {
    int x0, y0;
    uint8_t flags;
    const char* text;
    int x1 = 0, y1 = 0;
};

// clang-format off
const Element TITLE = {96, 0, 0x33, "Pictavel"};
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
    void TearDown() override { remove_interrupts(); }

    // The screen the elements make on a cleared page, glyphs straight from the font.
    template <size_t N> static std::vector<uint8_t> expected_screen(const Element (&elements)[N])
    {
        std::vector<uint8_t> page(pc::VIDEO_BYTES, 0);
        for (const Element& e : elements) {
            const int colour = e.flags & 0x0F;
            if (e.text == nullptr) {
                for (int x = e.x0; x <= e.x1; ++x) {
                    set_pixel(page.data(), x, e.y0, colour);
                    set_pixel(page.data(), x, e.y1, colour);
                }
                for (int y = e.y0; y <= e.y1; ++y) {
                    set_pixel(page.data(), e.x0, y, colour);
                    set_pixel(page.data(), e.x1, y, colour);
                }
                continue;
            }
            const int w = e.flags & 0x10 ? 2 : 1, h = e.flags & 0x20 ? 2 : 1;
            for (int i = 0; e.text[i] != 0; ++i)
                for (int row = 0; row < 8 * h; ++row)
                    for (int column = 0; column < 8 * w; ++column)
                        if (glyph_bit(uint8_t(e.text[i]), column / w, row / h))
                            set_pixel(page.data(), e.x0 + 8 * w * i + column, e.y0 + row, colour);
        }
        return page;
    }
    static std::vector<uint8_t> shown_screen()
    {
        return { pc::video_memory(), pc::video_memory() + pc::VIDEO_BYTES };
    }
    // Where the first difference lies, for the failure message.
    static std::string first_difference(const std::vector<uint8_t>& want)
    {
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 320; ++x)
                if (nibble(want.data(), x, y) != screen_pixel(x, y))
                    return testing::PrintToString(x) + "," + testing::PrintToString(y);
        return "none";
    }
};

TEST_F(ScreenLayoutTest, ExitAndHelpShowTheirTextsAndButtonsInPlace)
{
    fill_page(pc::video_memory(), 7);
    show_panel(exit_panel, nullptr);
    std::vector<uint8_t> want = expected_screen(EXIT_SCREEN);
    EXPECT_EQ(shown_screen(), want) << "first difference at " << first_difference(want);
    EXPECT_EQ(program.menu_shown, 1);
    EXPECT_EQ(program.menu_stale, 1);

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
        pc::keyboard_press(c.scan, c.key);
        EXPECT_EQ(ask_confirmation("- PRINT SCREEN -", "Print"), c.yes);
        const std::vector<uint8_t> want = expected_screen(PRINT_CONFIRMATION);
        EXPECT_EQ(shown_screen(), want) << "first difference at " << first_difference(want);
    }
}

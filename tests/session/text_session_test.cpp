// The text tool as a user works it: a press places the cursor, keys typed meanwhile are
// dropped, the typed characters land on the grid of the press with the cursor after them,
// a button ends the run, Backspace brings back the drawing under a character, and mirror
// reflects the lettering.
#include <cstring>

#include "core/program/program.h"
#include "display/data_segment.h"
#include "draw/pixel.h"
#include "machine/font.h"
#include "tests/session/paint_session_fixture.h"
#include "tools/settings/tool_settings.h"
#include "tools/tool_menu.h"

class TextSessionTest : public PaintSessionFixture {
protected:
    using Page = PicturePage;

    void start_text()
    {
        start_to_menu();
        key("t");
        key("Space");
        ASSERT_EQ(program.menu_shown, 0);
    }
    // Glyph c of the machine's graphics font in `colour` with its top-left corner at
    // (left, top), clipped to the picture, and its mirror image across x = 159.5 if `mirror`.
    static void put_glyph(Page& p, char c, int left, int top, int colour, bool mirror = false)
    {
        for (int row = 0; row < 8; ++row)
            for (int column = 0; column < 8; ++column) {
                const int x = left + column, y = top + row;
                if (!((pc::graphics_font()[uint8_t(c) * 8 + row] >> (7 - column)) & 1))
                    continue;
                if (x < 0 || x >= 320 || y < 0 || y >= 200)
                    continue;
                p[y * 320 + x] = colour;
                if (mirror)
                    p[y * 320 + 319 - x] = colour;
            }
    }
    // The rows above y = 150, where the tests type, away from the parked pointer.
    static void expect_upper_rows(const Page& seen, const Page& expected)
    {
        expect_same_page(seen, expected, 149, [](int, int) { return false; });
    }
};

TEST_F(TextSessionTest, TypedCharactersFollowThePressOnItsGridUntilAButtonEndsTheRun)
{
    start_text();
    land(50, 60); // the grid's characters start at x = 8c - 2, y = 8r
    runner->press(0);
    runner->run_ms(200);
    runner->type("xy"); // while the press is held: dropped
    runner->run_ms(100);
    runner->release(0);
    runner->run_ms(200);
    runner->type("Hi!l");
    runner->key("Esc"); // its glyph, not the way out
    runner->run_ms(300);
    Page expected(320 * 200, 0);
    put_glyph(expected, 'H', 46, 56, 15);
    put_glyph(expected, 'i', 54, 56, 15);
    put_glyph(expected, '!', 62, 56, 15);
    put_glyph(expected, 'l', 70, 56, 15);
    put_glyph(expected, 0x1B, 78, 56, 15);
    // The cursor, a bracket around the next cell in exclusive-or, at the cell's centre.
    const Page seen = page();
    EXPECT_EQ(pointer.x, 90);
    EXPECT_EQ(pointer.y, 60);
    for (auto [x, y] : { std::pair { 86, 56 }, { 93, 56 }, { 86, 63 }, { 93, 63 } })
        EXPECT_EQ(seen[y * 320 + x], 15) << x << "," << y;
    EXPECT_EQ(seen[60 * 320 + 90], 0);
    EXPECT_EQ(tools.current_tool, &tool_menu[ROW_TEXT]) << "the keys went to the text only";

    // Enter: the first cell of the next row, partly outside the picture; Up and Right.
    ASSERT_TRUE(runner->key("Enter"));
    runner->type("A");
    ASSERT_TRUE(runner->key("Up"));
    ASSERT_TRUE(runner->key("Right"));
    runner->type("B");
    runner->run_ms(300);
    put_glyph(expected, 'A', -2, 64, 15);
    put_glyph(expected, 'B', 14, 56, 15);

    // A press ends the run, and the next key is the tool menu's again.
    runner->click(0);
    runner->run_ms(300);
    park();
    expect_upper_rows(page(), expected);
    key("l");
    EXPECT_EQ(tools.current_tool, &tool_menu[ROW_LINE]);
    EXPECT_EQ(program.menu_shown, 0);
    park();
    expect_upper_rows(page(), expected);
}

TEST_F(TextSessionTest, BackspaceBringsBackTheDrawingAsItWasWhenTheToolStarted)
{
    start_to_menu();
    key("x");
    key("Space");
    touch(40, 40);
    touch(100, 70); // a white box
    key("5"); // colour 4 for the text
    key("t"); // Text, the picture saved on the way
    park();
    const Page before = page();
    touch(44, 44);
    runner->type("OK");
    runner->run_ms(200);
    Page with_text = before;
    put_glyph(with_text, 'O', 40, 40, 4);
    put_glyph(with_text, 'K', 48, 40, 4);
    runner->click(0);
    runner->run_ms(300);
    park();
    expect_upper_rows(page(), with_text);

    // A second run on the same grid, from the cell after "K": it goes back to the white of
    // the box, "O" stays.
    touch(60, 44);
    ASSERT_TRUE(runner->key("Backspace"));
    runner->run_ms(200);
    runner->click(0);
    runner->run_ms(300);
    park();
    Page expected = before;
    put_glyph(expected, 'O', 40, 40, 4);
    expect_upper_rows(page(), expected);
}

TEST_F(TextSessionTest, WithMirrorOnTheLettersAppearMirrored)
{
    start_to_menu();
    choose_mirror("h");
    ASSERT_EQ(tools.mirror_setting, MIRROR_HORIZONTAL);
    key("t");
    key("Space");
    touch(44, 44);
    runner->type("Fr");
    runner->run_ms(200);
    runner->click(0);
    runner->run_ms(300);
    park();
    Page expected(320 * 200, 0);
    put_glyph(expected, 'F', 40, 40, 15, true);
    put_glyph(expected, 'r', 48, 40, 15, true);
    expect_upper_rows(page(), expected);
}

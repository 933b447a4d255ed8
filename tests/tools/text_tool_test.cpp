// The text tool's keys on the test thread: where the cursor goes for each key, where the
// characters land on the grid anchored at the press, Backspace taking a cell back from
// picture_copy, and the mirror images of typed text.
#include "tools/text_tool.h"

#include <cstring>
#include <vector>

#include "draw/pixel.h"
#include "tests/picture_page.h"
#include "tests/ui/ui_fixture.h"
#include "tools/tool_menu.h"

namespace {

constexpr uint8_t BACKSPACE = 8;
constexpr uint8_t ENTER = 13;

} // namespace

class TextToolTest : public UiFixture {
protected:
    void SetUp() override
    {
        UiFixture::SetUp();
        select_pattern(15);
    }
    // The grid of a press at (x, y), as type_text sets it up.
    static void press_at(int x, int y)
    {
        text_tool_state.x_off = int16_t(x % 8);
        text_tool_state.y_off = int16_t(y % 8);
        text_tool_state.text_cursor = int16_t(y / 8 * 40 + x / 8);
    }
    // The page as it should look with glyph `c` in colour `colour` at top-left corner
    // (left, top), pixels outside the picture dropped.
    static void expect_glyph(std::vector<int>& page, uint8_t c, int left, int top, int colour)
    {
        for (int row = 0; row < 8; ++row)
            for (int column = 0; column < 8; ++column) {
                const int x = left + column, y = top + row;
                if (glyph_bit(c, column, row) && x >= 0 && x < 320 && y >= 0 && y < 200)
                    page[y * 320 + x] = colour;
            }
    }
    static PicturePage screen_page() { return picture_page(screen_pixel); }
    static void expect_screen(const PicturePage& expected)
    {
        expect_same_page(screen_page(), expected);
    }
};

TEST_F(TextToolTest, EachKeyMovesTheCursorAroundTheGridAndBackIntoIt)
{
    struct Case {
        int from;
        uint8_t code, scan;
        int to;
        bool draws;
    };
    // clang-format off
    const Case cases[] = {
        {517, 0, 0x4D, 518, false},   // Right
        {999, 0, 0x4D,   0, false},   // Right from the last cell: the first
        {517, 0, 0x4B, 516, false},   // Left
        {  0, 0, 0x4B, 999, false},   // Left from the first cell: the last
        {517, 0, 0x48, 477, false},   // Up
        {  5, 0, 0x48, 965, false},   // Up from the top row: the bottom row, same column
        {517, 0, 0x50, 557, false},   // Down
        {965, 0, 0x50,   5, false},   // Down from the bottom row: the top row
        {517, 0, 0x47,   0, false},   // Home
        {517, 0, 0x4F, 999, false},   // End
        {517, ENTER, 0x1C, 520, false},   // Enter: the next row's first cell
        { 40, ENTER, 0x1C,  80, false},
        {985, ENTER, 0x1C,   0, false},   // from the last row to row 0
        {517, 0, 0x49, 517, false},   // PgUp, and the other extended keys: nothing
        {517, 0, 0x4A, 517, false},
        {517, 0, 0x4C, 517, false},
        {517, 0, 0x4E, 517, false},
        {517, 0, 0x51, 517, false},   // PgDn
        {517, 0, 0x52, 517, false},   // Ins
        {517, 0, 0x3B, 517, false},   // F1
        { 39, 'A', 0x1E,  40, true},  // a character moves on, over the row's end
        {999, 'A', 0x1E,   0, true},  // and from the last cell to the first
        {517, 0x1B, 0x01, 518, true}, // Esc draws its glyph
        {517, 0xC8, 0x00, 518, false}, // above 127: no glyph, but the cursor moves on
        {517, BACKSPACE, 0x0E, 516, false},   // over an empty picture: nothing to see
        {  0, BACKSPACE, 0x0E, 999, false},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
            << "from " << c.from << " code " << int(c.code) << " scan " << int(c.scan));
        fill_page(pc::video_memory(), 0);
        fill_page(picture_copy(), 0);
        press_at(3, 5);
        text_tool_state.text_cursor = int16_t(c.from);
        type_key(c.code, c.scan);
        EXPECT_EQ(text_tool_state.text_cursor, c.to);
        std::vector<int> expected(320 * 200, 0);
        if (c.draws)
            expect_glyph(expected, c.code, c.from % 40 * 8 + 3 - 4, c.from / 40 * 8 + 5 - 4, 15);
        expect_screen(expected);
    }
}

TEST_F(TextToolTest, CharactersLandOnTheGridOfThePressAndAreClippedAtTheEdges)
{
    struct Case {
        int press_x, press_y;
    };
    // Presses that put the first and last cells partly outside the picture, and one between.
    for (const Case c : { Case { 0, 0 }, Case { 7, 7 }, Case { 2, 6 } }) {
        SCOPED_TRACE(testing::Message() << "press at " << c.press_x << "," << c.press_y);
        fill_page(pc::video_memory(), 0);
        press_at(c.press_x, c.press_y);
        std::vector<int> expected(320 * 200, 0);
        // 41 characters from column 0: the 41st starts the next row.
        const char* letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
        for (int i = 0; i < 41; ++i) {
            type_key(uint8_t(letters[i]), 0);
            expect_glyph(expected, uint8_t(letters[i]), i % 40 * 8 + c.press_x - 4,
                i / 40 * 8 + c.press_y - 4, 15);
        }
        EXPECT_EQ(text_tool_state.text_cursor, 41);
        // The bottom-right cell, then on to the first one again.
        type_key(0, SCAN_END);
        type_key('W', 0);
        expect_glyph(expected, 'W', 39 * 8 + c.press_x - 4, 24 * 8 + c.press_y - 4, 15);
        EXPECT_EQ(text_tool_state.text_cursor, 0);
        type_key('M', 0);
        expect_glyph(expected, 'M', c.press_x - 4, c.press_y - 4, 15);
        expect_screen(expected);
    }
}

TEST_F(TextToolTest, BackspaceBringsBackTheCellFromPictureCopy)
{
    // The picture when the tool started: colour 6 stripes every third row.
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x)
            set_pixel(picture_copy(), x, y, y % 3 == 0 ? 6 : 0);
    std::memcpy(pc::video_memory(), picture_copy(), pc::VIDEO_BYTES);
    std::vector<int> expected = screen_page();
    press_at(10, 18); // the characters' corners at x = 8c - 2, y = 8r - 2
    text_tool_state.text_cursor = 998;
    type_key('#', 0);
    type_key('X', 0);
    type_key('O', 0); // at cell 0, its corner at (-2, -2)
    ASSERT_EQ(text_tool_state.text_cursor, 1);
    std::vector<int> with_text = expected;
    expect_glyph(with_text, '#', 38 * 8 - 2, 24 * 8 - 2, 15);
    expect_screen([&] {
        std::vector<int> all = with_text;
        expect_glyph(all, 'X', 39 * 8 - 2, 24 * 8 - 2, 15);
        expect_glyph(all, 'O', -2, -2, 15);
        return all;
    }());
    // Back over "O" at cell 0, then from cell 0 to cell 999 over "X": each cell's 8 x 8
    // pixels come back as they were, the "#" beside them stays.
    type_key(BACKSPACE, 0x0E);
    type_key(BACKSPACE, 0x0E);
    EXPECT_EQ(text_tool_state.text_cursor, 999);
    expect_screen(with_text);
}

TEST_F(TextToolTest, WithMirrorEachCharacterIsAlsoDrawnAsItsMirrorImages)
{
    draw.mirror_active = MIRROR_HORIZONTAL | MIRROR_DIAGONAL | MIRROR_VERTICAL;
    press_at(44, 30);
    type_key('F', 0); // no symmetry of its own
    std::vector<int> expected(320 * 200, 0);
    for (int row = 0; row < 8; ++row)
        for (int column = 0; column < 8; ++column)
            if (glyph_bit('F', column, row)) {
                const int x = 40 + column, y = 26 + row;
                for (auto [mx, my] :
                    { std::pair { x, y }, { 319 - x, y }, { 319 - x, 199 - y }, { x, 199 - y } })
                    expected[my * 320 + mx] = 15;
            }
    expect_screen(expected);

    // Backspace takes back all four images.
    type_key(BACKSPACE, 0x0E);
    expect_screen(std::vector<int>(320 * 200, 0));
}

// The line editor and the file-name prompt, key by key, with what each key leaves on the
// screen and in the name buffer.
#include "ui/paint/name_entry.h"

#include <cstring>
#include <string>

#include "core/program/program.h"
#include "display/raster.h"
#include "draw/brush.h"
#include "input/pointer.h"
#include "tests/speaker_edges.h"
#include "tests/ui/ui_fixture.h"
#include "ui/text.h"

namespace {

// clang-format off
const Element PROMPT[] = {
    {60, 138, 1, "Enter File Name"},
    {60, 148, 2, ">"},
    {180, 148, 2, "<"},
};
// clang-format on

} // namespace

class NameEntryTest : public UiFixture {
protected:
    void SetUp() override
    {
        UiFixture::SetUp();
        install_interrupts();
        pc::enable_interrupts();
        program.menu_shown = 1;
    }
    void TearDown() override
    {
        remove_interrupts();
        UiFixture::TearDown();
    }

    // Keys as the keyboard gives them; wait_key sees only the characters.
    static void type(const std::string& keys)
    {
        for (char c : keys)
            pc::keyboard_press(0, uint8_t(c));
    }
    // The prompt, the name as typed at (68, 148) in colour 3, nothing else.
    static std::vector<uint8_t> prompt_with(const char* typed)
    {
        std::vector<Element> elements(std::begin(PROMPT), std::end(PROMPT));
        elements.push_back({ 68, 148, 3, typed });
        return expected_screen(elements);
    }

    char buffer[NAME_BUFFER_BYTES] = {};
};

TEST_F(NameEntryTest, NamesGetTheirExtensionAndAreCut)
{
    struct Case {
        const char* keys;
        int16_t result;
        const char* name;
        const char* shown; // what stays between the marks
    };
    // clang-format off
    const Case cases[] = {
        {"abc\r",            7,  "ABC.PIC",        "ABC"},
        {"PICTURE.BAK\r",    15, "PICTURE.PIC",    "PICTURE.BAK"},
        {"ABCDEFGHIJKLMN\r", 18, "ABCDEFGHIJ.PIC", "ABCDEFGHIJKLMN"},
        {"A:HOUSE\r",        11, "A:HOUSE.PIC",    "A:HOUSE"},
        {"x.y.z\r",          9,  "X.PIC",          "X.Y.Z"},
        {"\r",               0,  "",               ""},
        {"ab\x1b",           -1, "AB",             "AB"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        fill_page(pc::video_memory(), 0);
        type(c.keys);
        std::memset(buffer, '#', sizeof buffer);
        EXPECT_EQ(enter_file_name(buffer), c.result);
        EXPECT_STREQ(buffer, c.name);
        EXPECT_EQ(shown_screen(), prompt_with(c.shown))
            << "the prompt and the name stay; Use Keyboard is erased; first difference at "
            << first_difference(prompt_with(c.shown));
    }
}

TEST_F(NameEntryTest, EditingKeysActAsTheirTableSays)
{
    struct Case {
        const char* what;
        const char* keys;
        int16_t result;
        const char* text;
        bool error_tone;
    };
    // clang-format off
    const Case cases[] = {
        {"backspace takes the last character",  "ABC\b\r",            2,  "AB",            false},
        {"backspace on an empty line",          "\b\b\r",             0,  "",              false},
        {"ctrl-x empties the line",             "ABC\x18" "D\r",      1,  "D",             false},
        {"space and control keys are ignored",  " A\t\x01\x7f" "B\r", 3,  "A_B",           false},
        {"a fifteenth character is refused",    "ABCDEFGHIJKLMNO\r",  14, "ABCDEFGHIJKLMN", true},
        {"escape cancels",                      "AB\x1b",             -1, "AB",            false},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fill_page(pc::video_memory(), 0);
        type(c.keys);
        speaker_edges();
        const uint16_t brush_before = brush.active_brush;
        EXPECT_EQ(edit_line(68, 148, buffer, 14, 3), c.result);
        EXPECT_STREQ(buffer, c.text);
        EXPECT_EQ(brush.active_brush, brush_before) << "the pointer's shape is given back";
        EXPECT_EQ(speaker_edges() > 300, c.error_tone);
        // Erased characters leave nothing behind: the screen shows the text alone.
        EXPECT_EQ(shown_screen(), expected_screen(std::vector<Element> { { 68, 148, 3, c.text } }))
            << "first difference at "
            << first_difference(expected_screen(std::vector<Element> { { 68, 148, 3, c.text } }));
    }
}

TEST_F(NameEntryTest, ATabletButtonCancelsTheEntry)
{
    type("AB");
    pc::game_port_set_button(0, true);
    EXPECT_EQ(edit_line(68, 148, buffer, 14, 3), -1);
    pc::game_port_set_button(0, false);
}

TEST_F(NameEntryTest, TheEntryCursorWaitsInTheNextCell)
{
    // Mid-entry the pointer is the entry cursor (shape 18) in the cell after "AB"; the
    // cursor is taken away again before the editor returns.
    type("AB\r");
    EXPECT_EQ(edit_line(68, 148, buffer, 14, 3), 2);
    EXPECT_EQ(pointer.x, 68 + 16);
    EXPECT_EQ(pointer.y, 148);
    EXPECT_EQ(pointer.crosshair_visible, 0);
}

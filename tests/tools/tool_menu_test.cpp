/*
 * Checks how the tool menu answers keys and touches. The tests fill in the shared pointer's event,
 * hand tool_menu to panel_dispatch, and read the outcome from tools, the labels and the screen.
 * The event has to be complete before the dispatch, which is given only the panel.
 */
#include "tools/tool_menu.h"

#include <string>

#include "core/program/program.h"
#include "display/video.h"
#include "input/pointer.h"
#include "input/tablet.h"
#include "tests/ui/ui_fixture.h"
#include "tools/settings/tool_settings.h"

class ToolMenuTest : public UiFixture {
protected:
    int press_key(uint8_t key)
    {
        pointer.event = EVENT_KEY;
        pointer.key = key;
        return panel_dispatch(tool_menu);
    }
};

TEST_F(ToolMenuTest, EveryToolKeySelectsItsTool)
{
    struct Case {
        const char* keys;
        const char* label;
        uint8_t value;
    };
    // clang-format off
    const Case cases[] = {
        {"Dd", "Draw", 0},  {"Pp", "Point ", 0}, {"Ll", "Line", 0},   {"Kk", "K-line", 1},
        {"Rr", "Rays", 0},  {"~`", "Curve", 0},  {"Vv", "Frame", 0},  {"Xx", "Box", 1},
        {"Oo", "Circle", 0}, {"Qq", "Disc", 1},  {"=", "Copy", 0},    {"Ff", "Fill", 0},
        {"Tt", "Text", 0},
    };
    // clang-format on
    for (const Case& c : cases) {
        for (const char* k = c.keys; *k != 0; ++k) {
            SCOPED_TRACE(*k);
            // With the selection cleared, a key that chooses nothing cannot pass on the tool left
            // by the key before it.
            tools.current_tool = nullptr;
            EXPECT_EQ(press_key(uint8_t(*k)), 1);
            ASSERT_NE(tools.current_tool, nullptr);
            EXPECT_EQ(std::string(tools.current_tool->label), c.label);
            EXPECT_EQ(tools.current_tool->value, c.value);
        }
    }
}

TEST_F(ToolMenuTest, KeysOfNoRowAreNotHandled)
{
    // Key 0 equals the zero that ends a key string and must not match it. Nothing resets the
    // selection between keys, so the Draw tool the fixture starts with has to survive all five.
    for (const uint8_t key :
        { uint8_t(' '), uint8_t(','), uint8_t('G'), uint8_t(0x1B), uint8_t(0) }) {
        SCOPED_TRACE(int(key));
        EXPECT_EQ(press_key(key), 0);
        EXPECT_EQ(tools.current_tool, &tool_menu[ROW_DRAW]);
    }
}

TEST_F(ToolMenuTest, TouchesOnGridLinesBelongToTheCellRightOrBelow)
{
    struct Case {
        int16_t x, y;
        const char* label; // nullptr: no tool
    };
    // Column 53 is still Draw and column 54 already Point; row 40 already belongs to Box and
    // Circle. Columns 0 and 319 lie outside the outer cells.
    for (const Case c :
        { Case { 54, 10, "Point " }, Case { 53, 39, "Draw" }, Case { 107, 40, "Circle" },
            Case { 106, 40, "Box" }, Case { 1, 70, "Text" }, Case { 318, 10, "Curve" },
            Case { 319, 20, nullptr }, Case { 20, 130, nullptr }, Case { 0, 20, nullptr } }) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        tools.current_tool = nullptr;
        pointer.event = EVENT_PRESSED;
        pointer.x = c.x;
        pointer.y = c.y;
        const uint16_t handled = panel_dispatch(tool_menu);
        // Where no tool is expected only the selection is judged; the dispatcher's return value is
        // left open.
        if (c.label == nullptr) {
            EXPECT_EQ(tools.current_tool, nullptr);
        } else {
            EXPECT_EQ(handled, 1);
            ASSERT_NE(tools.current_tool, nullptr);
            EXPECT_EQ(std::string(tools.current_tool->label), c.label);
        }
    }
}

TEST_F(ToolMenuTest, TogglesFlipTheirSettingAndLabel)
{
    program.menu_shown = 1;
    PanelRecord& spray = tool_menu[ROW_SPRAY];
    EXPECT_EQ(press_key('a'), 1);
    EXPECT_EQ(tools.spray_setting, 0xFF);
    // The area is 40 by 8 pixels, inside the cell's border. Switched on, the label has more than
    // 20 pixels of colour 2 there; switched off, none.
    EXPECT_GT(count_pixels(spray.x0 + 2, spray.y0 + 2, spray.x0 + 41, spray.y0 + 9, 2), 20);
    EXPECT_EQ(press_key('A'), 1);
    EXPECT_EQ(tools.spray_setting, 0);
    EXPECT_EQ(count_pixels(spray.x0 + 2, spray.y0 + 2, spray.x0 + 41, spray.y0 + 9, 2), 0);

    EXPECT_EQ(press_key('z'), 1);
    EXPECT_EQ(tools.zoom_setting, 0xFF);
    EXPECT_EQ(press_key('Z'), 1);
    EXPECT_EQ(tools.zoom_setting, 0);

    // Points mode: the label gains its 's' and loses it again.
    EXPECT_EQ(press_key(';'), 1);
    EXPECT_EQ(std::string(tool_menu[ROW_POINT].label), "Points");
    EXPECT_EQ(press_key(':'), 1);
    EXPECT_EQ(std::string(tool_menu[ROW_POINT].label), "Point ");
    EXPECT_EQ(tools.points_mode, 0);
}

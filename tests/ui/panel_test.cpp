/*
 * Checks the panel dispatcher and the drawing helpers beside it. A small panel with counting
 * handlers shows which record a touch or key reaches; the real tool menu then shows what a
 * selection does to the screen. A dispatch reads the event from the shared pointer, and
 * program.menu_shown decides whether selections and markers are drawn.
 */
#include "ui/panel.h"

#include "core/program/program.h"
#include "draw/pixel.h"
#include "input/pointer.h"
#include "input/tablet.h"
#include "tests/ui/ui_fixture.h"
#include "tools/tool_menu.h"

namespace {

// The handlers are plain functions with no access to the fixture, so they count in globals, which
// have to be zeroed before each case.
int hits[3];
void hit_first(PanelRecord&) { ++hits[0]; }
void hit_second(PanelRecord&) { ++hits[1]; }
void hit_key_only(PanelRecord&) { ++hits[2]; }

// clang-format off
constexpr PanelRecord TEST_PANEL_ORIGINAL[] = {
    {.x0 = 0, .y0 = 0, .label = "a text", .draw = draw_text_record},
    {.x0 = 10, .y0 = 20, .x1 = 30, .y1 = 40, .flags = BUTTON_COMMAND | 1, .keys = "Aa",
     .handler = hit_first},
    {.x0 = 25, .y0 = 35, .x1 = 60, .y1 = 50, .flags = BUTTON_COMMAND | 2, .keys = "b",
     .handler = hit_second},
    {.x0 = 1, .y0 = 0, .x1 = 0, .y1 = 1, .flags = BUTTON_COMMAND, .keys = ";",
     .handler = hit_key_only},
    PANEL_END,
};
// clang-format on
static_assert(panel_is_terminated(TEST_PANEL_ORIGINAL));

} // namespace

class PanelTest : public UiFixture {
protected:
    void SetUp() override
    {
        UiFixture::SetUp();
        // The dispatcher and the handlers take records they may change, so each test works on a
        // fresh copy. The array's five places hold four records and the end marker.
        copy_panel(panel, TEST_PANEL_ORIGINAL);
        hits[0] = hits[1] = hits[2] = 0;
    }
    int dispatch_touch(int16_t x, int16_t y)
    {
        pointer.event = EVENT_PRESSED;
        pointer.x = x;
        pointer.y = y;
        return panel_dispatch(panel);
    }
    int dispatch_key(uint8_t key)
    {
        pointer.event = EVENT_KEY;
        pointer.key = key;
        return panel_dispatch(panel);
    }
    PanelRecord panel[5];
};

TEST_F(PanelTest, TouchesUseHalfOpenRectanglesAndTheEarlierRecordWins)
{
    // The two rectangles share columns 25 to 29 and rows 35 to 39. At (30, 39) the first has
    // already ended, so the search goes on and finds the second.
    struct Case {
        int16_t x, y;
        int result, first, second;
    };
    // clang-format off
    const Case cases[] = {
        {10, 20, 1, 1, 0},   // x0, y0 are inside
        {29, 39, 1, 1, 0},
        {30, 25, 0, 0, 0},   // x1 is outside
        {15, 40, 0, 0, 0},   // y1 is outside
        {27, 37, 1, 1, 0},   // both overlap: the earlier record
        {30, 39, 1, 0, 1},
        {59, 49, 1, 0, 1},
        {60, 49, 0, 0, 0},
        {0, 0, 0, 0, 0},     // on the text line: no handler
        {-5, 25, 0, 0, 0},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        hits[0] = hits[1] = hits[2] = 0;
        EXPECT_EQ(dispatch_touch(c.x, c.y), c.result);
        EXPECT_EQ(hits[0], c.first);
        EXPECT_EQ(hits[1], c.second);
        // The key-only record has x0 = 1 and x1 = 0. No column is both at least 1 and below 0, so
        // no touch can reach it.
        EXPECT_EQ(hits[2], 0) << "a key-only button was touched";
    }
}

TEST_F(PanelTest, KeysMatchTheirRecordAndNeverHitTheRectangle)
{
    struct Case {
        uint8_t key;
        int result, first, second, key_only;
    };
    // Case counts: the first record lists both 'A' and 'a', the second only 'b', so 'B' finds
    // nothing. Key 0 must not match the end of a key string.
    for (const Case c : { Case { 'a', 1, 1, 0, 0 }, Case { 'A', 1, 1, 0, 0 },
             Case { 'b', 1, 0, 1, 0 }, Case { 'B', 0, 0, 0, 0 }, Case { ';', 1, 0, 0, 1 },
             Case { 'z', 0, 0, 0, 0 }, Case { 0, 0, 0, 0, 0 } }) {
        SCOPED_TRACE(int(c.key));
        hits[0] = hits[1] = hits[2] = 0;
        pointer.x = 15; // inside the first rectangle: must not matter for keys
        pointer.y = 25;
        EXPECT_EQ(dispatch_key(c.key), c.result);
        EXPECT_EQ(hits[0], c.first);
        EXPECT_EQ(hits[1], c.second);
        EXPECT_EQ(hits[2], c.key_only);
    }
}

TEST_F(PanelTest, SelectingAToolOffTheMenuChangesItWithoutDrawing)
{
    PanelRecord& line = tool_menu[ROW_LINE];
    program.menu_shown = 0;
    pointer.event = EVENT_PRESSED;
    // The top left corner is itself inside the half-open rectangle, so this touch lands on the
    // record.
    pointer.x = line.x0;
    pointer.y = line.y0;
    EXPECT_EQ(panel_dispatch(tool_menu), 1);
    EXPECT_EQ(tools.current_tool, &line);
    EXPECT_EQ(count_pixels(0, 0, 319, 199, 0), 320 * 200);

    // Shown, the new tool's label turns colour 2 and the old one colour 1.
    program.menu_shown = 1;
    pointer.x = tool_menu[ROW_BOX].x0 + 5;
    pointer.y = tool_menu[ROW_BOX].y0 + 5;
    EXPECT_EQ(panel_dispatch(tool_menu), 1);
    EXPECT_EQ(tools.current_tool, &tool_menu[ROW_BOX]);
    // Line was selected while the menu was hidden and nothing was painted. Its label appears in
    // colour 1 now because a selection repaints the tool it replaces as well as the new one.
    EXPECT_GT(count_pixels(line.x0 + 2, line.y0 + 2, line.x0 + 40, line.y0 + 9, 1), 20);
    EXPECT_GT(count_pixels(56, 42, 80, 49, 2), 20);
}

TEST_F(PanelTest, FrameOutlinesIncludeBothEnds)
{
    select_pattern(6);
    draw_frame(5, 7, 12, 10);
    // Unlike a touch rectangle, a frame includes x1 and y1. This one is 8 by 4 pixels with 20 on
    // its edge; the loop runs past it on all sides, so a line drawn too long is noticed.
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            const bool inside = x >= 5 && x <= 12 && y >= 7 && y <= 10;
            const bool edge = inside && (x == 5 || x == 12 || y == 7 || y == 10);
            EXPECT_EQ(screen_pixel(x, y), edge ? 6 : 0) << x << "," << y;
        }
}

TEST_F(PanelTest, MarkerAppearsOnlyOnShownMenusAndTwiceRemovesIt)
{
    // A hidden menu must leave the picture untouched.
    program.menu_shown = 0;
    draw_marker(50, 60);
    EXPECT_EQ(count_pixels(0, 0, 319, 199, 0), 320 * 200);
    program.menu_shown = 1;
    draw_marker(50, 60);
    // The 21-pixel triangle of shape 17 inverted at (44, 61).
    EXPECT_EQ(count_pixels(44, 61, 49, 66, 15), 21);
    // Inverting turns colour 0 into 15. Of the 6 by 6 square, 1 + 2 + 3 + 4 + 5 + 6 = 21 pixels
    // are set, and these two checks fix which way the triangle lies.
    EXPECT_EQ(screen_pixel(44, 61), 15);
    EXPECT_EQ(screen_pixel(44, 62), 0);
    // Inverting the same pixels again restores them, so the marker needs no saved background, but
    // its draws have to come in pairs.
    draw_marker(50, 60);
    EXPECT_EQ(count_pixels(0, 0, 319, 199, 0), 320 * 200);
}

/*
 * Checks the brush strip by feeding touches and key presses to the tool menu and reading pixels
 * back. One test fills in the shared pointer record, lets panel_dispatch act on it, then compares
 * brush.selected_brush with where the marker is found. The other draws each shape alone, keeps its
 * pixels, and expects the same pixels in that slot's cell of the strip. Both rely on slots lying
 * 28 pixels apart from x = 6.
 */
#include "tools/brush_strip.h"

#include "core/program/program.h"
#include "display/video.h"
#include "draw/brush.h"
#include "draw/pixel.h"
#include "input/pointer.h"
#include "input/tablet.h"
#include "tests/ui/ui_fixture.h"
#include "tools/tool_menu.h"

class BrushStripTest : public UiFixture {
protected:
    // Pixels of the marker, shape 17, in slot i's top-right corner.
    int marker_pixels(int i) { return count_pixels(28 + 28 * i, 136, 33 + 28 * i, 141, 15); }
};

TEST_F(BrushStripTest, TouchesAndTheNKeyChooseTheSlotAndMoveTheMarker)
{
    program.menu_shown = 1;
    draw_brush_strip();
    // A whole marker is a triangle in a 6 x 6 corner: 6 + 5 + 4 + 3 + 2 + 1 = 21 pixels.
    EXPECT_EQ(marker_pixels(0), 21);
    struct Case {
        bool key;
        int16_t x;
        uint16_t slot;
    };
    // clang-format off
    const Case cases[] = {
        {false, 6, 0}, {false, 33, 0}, {false, 34, 1}, {false, 286, 10}, {false, 313, 10},
        {true, 0, 0}, {true, 0, 1}, {false, 150, 5}, {true, 0, 6},
    };
    // clang-format on
    uint16_t previous = 0;
    // The cases run in order on one strip, because N steps on from the slot the case before left:
    // the touch at 150 gives (150 - 6) / 28 = 5, and the N after it gives 6.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.key ? "N" : "touch ") << c.x);
        if (c.key) {
            pointer.event = EVENT_KEY;
            pointer.key = 'n';
        } else {
            pointer.event = EVENT_PRESSED;
            pointer.x = c.x;
            pointer.y = 140;
        }
        // From slot 10, N wraps round to slot 0.
        EXPECT_EQ(panel_dispatch(tool_menu), 1);
        EXPECT_EQ(brush.selected_brush, c.slot);
        EXPECT_EQ(marker_pixels(c.slot), 21);
        if (previous != c.slot) {
            EXPECT_EQ(marker_pixels(previous), 0);
        }
        previous = c.slot;
    }
}

TEST_F(BrushStripTest, StripShowsEachSlotsShapeInItsCellWithLinesInColourThree)
{
    // What each slot's shape looks like alone, stamped in colour 3 at the slot's middle.
    std::vector<std::vector<int>> shapes;
    for (uint16_t i = 0; i < BRUSH_SLOT_COUNT; ++i) {
        // Each shape gets a fresh screen, so that no other shape or grid line can get into its
        // reference pixels.
        set_video_mode(9);
        select_pattern(3);
        draw_shape(i, int16_t(20 + 28 * i), 142);
        std::vector<int> cell;
        // The inside of a cell without its lines, 27 x 13 pixels: for slot 0, x 7 to 33 and y 136
        // to 148, with the stamp at its middle, (20, 142).
        for (int y = 136; y <= 148; ++y)
            for (int x = 7 + 28 * i; x <= 5 + 28 * (i + 1); ++x)
                cell.push_back(screen_pixel(x, y));
        shapes.push_back(cell);
    }
    set_video_mode(9);
    program.menu_shown = 0; // no marker
    draw_brush_strip();
    for (int x = 6; x <= 314; ++x) {
        ASSERT_EQ(screen_pixel(x, 135), 3) << x;
        ASSERT_EQ(screen_pixel(x, 149), 3) << x;
    }
    for (int i = 0; i <= 11; ++i) {
        const int x = i < 11 ? 6 + 28 * i : 314;
        for (int y = 135; y <= 149; ++y)
            ASSERT_EQ(screen_pixel(x, y), 3) << x << "," << y;
    }
    for (uint16_t i = 0; i < BRUSH_SLOT_COUNT; ++i) {
        SCOPED_TRACE(i);
        std::vector<int> cell;
        for (int y = 136; y <= 148; ++y)
            for (int x = 7 + 28 * i; x <= 5 + 28 * (i + 1); ++x)
                cell.push_back(screen_pixel(x, y));
        EXPECT_EQ(cell, shapes[i]);
        EXPECT_EQ(std::count(cell.begin(), cell.end(), 3) == 0, i == CUSTOM_BRUSH)
            << "only the custom brush is empty before a capture";
    }
}

#include "tools/brush_strip.h"

#include "core/program.h"
#include "draw/brush.h"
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

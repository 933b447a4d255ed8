/*
 * Checks the swatch strip at the bottom of the screen, two rows of 16 patterns: which swatch a
 * touch finds, what each cell shows, and how a choice moves the marker. Expected pixels are worked
 * out from pattern_table. Choices go through the shared pointer record and panel_dispatch into
 * tools.current_pattern, which also decides where a freshly drawn strip has its marker.
 */
#include "tools/swatch_strip.h"

#include "core/program/program.h"
#include "draw/pixel.h"
#include "input/pointer.h"
#include "input/tablet.h"
#include "tests/ui/ui_fixture.h"
#include "tools/tool_menu.h"

class SwatchStripTest : public UiFixture { };

TEST_F(SwatchStripTest, TouchesFindTheSwatchUnderThem)
{
    struct Case {
        int16_t x, y;
        uint16_t k;
    };
    // The touches sit at the edges of cells 19 pixels wide from x = 8: 26 is the last column of
    // swatch 0, 27 the first of swatch 1. From y = 187 the lower row adds 16, so (46, 190) is 16 +
    // 38 / 19 = 18.
    for (const Case c : { Case { 8, 175, 0 }, Case { 26, 186, 0 }, Case { 27, 175, 1 },
             Case { 311, 180, 15 }, Case { 8, 187, 16 }, Case { 26, 198, 16 }, Case { 46, 190, 18 },
             Case { 311, 198, 31 } }) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        EXPECT_EQ(swatch_at(c.x, c.y), c.k);
        EXPECT_LE(swatch_left(c.k), c.x);
        EXPECT_LT(c.x, swatch_left(c.k) + SWATCH_WIDTH);
        EXPECT_LE(swatch_top(c.k), c.y);
        EXPECT_LE(c.y, swatch_top(c.k) + SWATCH_ROW_HEIGHT);
    }
}

TEST_F(SwatchStripTest, StripShowsEveryPatternInsideItsGridCell)
{
    program.menu_shown = 1;
    tools.current_pattern = 20;
    draw_swatch_strip();
    for (uint16_t k = 0; k < SWATCH_COUNT; ++k) {
        SCOPED_TRACE(k);
        const int left = swatch_left(k), top = swatch_top(k);
        EXPECT_EQ(screen_pixel(left, top + 5), 3) << "grid line";
        EXPECT_EQ(screen_pixel(left + 5, top), 3) << "grid line";
        const int marker_free_x = left + 2; // the marker sits at the cell's top right
        for (int y = top + 2; y <= top + 10; ++y) {
            const int x = marker_free_x + (y % 4 == 0 ? 1 : 0);
            const Pattern& p = pattern_table[k];
            // A pattern is 4 x 4 pixels, two bytes a row, with the even x in a byte's high half.
            // It repeats from the screen's origin, not the cell's corner: (10, 177) reads the high
            // half of byte 2 * 1 + 1 = 3.
            const uint8_t b = p.bytes[2 * (y % 4) + (x % 4) / 2];
            const int want = (x % 2) ? (b & 0x0F) : (b >> 4);
            ASSERT_EQ(screen_pixel(x, y), want) << x << "," << y;
        }
        EXPECT_EQ(screen_pixel(left + 1, top + 1), 0) << "gap inside the cell";
    }
    // The loop looked only at each cell's left and top lines; this corner, at 8 + 16 * 19 = 312,
    // closes the grid on the right and at the bottom.
    EXPECT_EQ(screen_pixel(312, 199), 3);
    // The marker of pattern 20 on its top-right corner: shape 17 in exclusive-or.
    EXPECT_NE(screen_pixel(swatch_left(20) + 13, swatch_top(20) + 1),
        screen_pixel(swatch_left(21) + 13, swatch_top(21) + 1));
}

TEST_F(SwatchStripTest, KeysChooseSolidColoursAndMoveTheMarker)
{
    program.menu_shown = 1;
    draw_swatch_strip();
    const char* keys = SWATCH_KEYS;
    for (uint16_t k = 0; k < 16; ++k) {
        SCOPED_TRACE(keys[k]);
        pointer.event = EVENT_KEY;
        pointer.key = uint8_t(keys[k]);
        EXPECT_EQ(panel_dispatch(tool_menu), 1);
        EXPECT_EQ(tools.current_pattern, k);
    }
    // A touch on the lower row chooses a pattern; the screen then has exactly one marker:
    // a strip drawn fresh for the same choice looks the same.
    pointer.event = EVENT_PRESSED;
    pointer.x = 50;
    pointer.y = 192;
    EXPECT_EQ(panel_dispatch(tool_menu), 1);
    EXPECT_EQ(tools.current_pattern, 18);
    std::vector<uint8_t> shown(pc::video_memory(), pc::video_memory() + pc::VIDEO_BYTES);
    // The page is cleared so that the new strip stands alone; a marker left behind by any of the
    // 17 choices would then differ from it.
    fill_page(pc::video_memory(), 0);
    draw_swatch_strip();
    EXPECT_TRUE(std::equal(shown.begin(), shown.end(), pc::video_memory()));
}

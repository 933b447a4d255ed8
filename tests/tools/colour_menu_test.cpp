// The colour grid and the pattern editor's enlarged grid, pixel by pixel.
#include "tools/colour_menu.h"

#include "core/program/program.h"
#include "display/raster.h"
#include "tests/ui/ui_fixture.h"
#include "tools/pattern_editor.h"
#include "tools/tool_menu.h"

class ColourMenuTest : public UiFixture { };

// Blocks of 80 x 18 every 21 rows, block c in colour c, block 0 left as the screen; the
// marker, a 6-pixel triangle in exclusive-or, at the top right of the block that shows the
// current index's colour.
TEST_F(ColourMenuTest, GridHasFifteenFilledBlocksAndMarksTheCurrentColour)
{
    program.menu_shown = 1;
    tools.current_pattern = 6;
    raster.picture_palette[6] = 10;
    draw_colour_grid(colour_menu_panel[0]);
    const int marked_left = 2 * 80, marked_top = 2 * 21; // block 10
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
            int want = y < 84 && y % 21 < 18 ? y / 21 * 4 + x / 80 : 0;
            const int mx = x - (marked_left + 73), my = y - (marked_top + 1);
            if (mx >= 0 && mx < 6 && my >= 0 && my < 6 && mx >= my)
                want = 15 - want;
            ASSERT_EQ(screen_pixel(x, y), want) << x << "," << y;
        }
}

// Grid lines in colour 3 every 15 pixels from (129, 107) to (189, 167), and each cell's 12 x
// 12 inside painted two pixels in from its lines.
TEST_F(ColourMenuTest, PatternGridHasItsLinesAndTwelvePixelCells)
{
    program.menu_shown = 1;
    draw_grid_lines(pattern_editor_panel[5]);
    for (uint16_t n = 0; n < 16; ++n)
        paint_grid_cell(n, uint16_t(n == 3 ? 0 : n)); // cell 3 in colour 0: nothing to see
    for (int y = 100; y < 175; ++y)
        for (int x = 120; x < 200; ++x) {
            const bool inside = x >= 129 && x <= 189 && y >= 107 && y <= 167;
            const bool line = inside && ((x - 129) % 15 == 0 || (y - 107) % 15 == 0);
            const int cx = (x - 131) % 15, cy = (y - 109) % 15;
            const bool cell = inside && x >= 131 && y >= 109 && cx < 12 && cy < 12;
            const int n = (y - 109) / 15 * 4 + (x - 131) / 15;
            const int want = line ? 3 : cell ? (n == 3 ? 0 : n) : 0;
            ASSERT_EQ(screen_pixel(x, y), want) << x << "," << y;
        }
}

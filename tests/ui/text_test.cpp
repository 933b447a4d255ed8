/*
 * Checks draw_string pixel by pixel against the character ROM, in the four cell sizes, at the
 * right edge and in exclusive-or mode, and restore_char_cell against a page of another colour.
 * Size, mode and cursor are shared state in text_state and draw, set before the call rather than
 * passed to it.
 */
#include "ui/text.h"

#include "draw/pixel.h"
#include "tests/ui/ui_fixture.h"

class TextTest : public UiFixture { };

TEST_F(TextTest, GlyphsKeepTheBackgroundBetweenStrokesInEverySize)
{
    struct Case {
        uint8_t wide, tall;
        int cell_w, cell_h;
    };
    for (const Case c : { Case { 0, 0, 8, 8 }, Case { 0xFF, 0, 16, 8 }, Case { 0, 0xFF, 8, 16 },
             Case { 0xFF, 0xFF, 16, 16 } }) {
        SCOPED_TRACE(testing::Message() << "cell " << c.cell_w << " x " << c.cell_h);
        fill_page(pc::video_memory(), 9);
        text_state.text_double_width = c.wide;
        text_state.text_double_height = c.tall;
        draw_string(40, 30, "AB", 5);
        EXPECT_EQ(draw.cur_x, 40 + 2 * c.cell_w);
        EXPECT_EQ(draw.cur_y, 30);
        // Doubling repeats each ROM pixel: with sx = 2, screen columns 0 and 1 both show glyph
        // column 0.
        const int sx = c.cell_w / 8, sy = c.cell_h / 8;
        for (int i = 0; i < 2; ++i) {
            const uint8_t ch = "AB"[i];
            for (int y = 0; y < c.cell_h; ++y)
                for (int x = 0; x < c.cell_w; ++x) {
                    const int want = glyph_bit(ch, x / sx, y / sy) ? 5 : 9;
                    ASSERT_EQ(screen_pixel(40 + i * c.cell_w + x, 30 + y), want)
                        << "char " << i << " at " << x << "," << y;
                }
        }
        // Nothing outside the two cells.
        EXPECT_EQ(count_pixels(0, 0, 319, 199, 9)
                + count_pixels(40, 30, 40 + 2 * c.cell_w - 1, 30 + c.cell_h - 1, 5),
            320 * 200);
    }
}

TEST_F(TextTest, TextAtTheRightEdgeIsCutNotWrapped)
{
    // Only four columns fit, 316 to 319. The second M would start at 324, so none of it may show.
    draw_string(316, 50, "MM", 7);
    for (int y = 50; y < 58; ++y)
        for (int x = 0; x < 4; ++x) {
            EXPECT_EQ(screen_pixel(316 + x, y), glyph_bit('M', x, y - 50) ? 7 : 0);
            EXPECT_EQ(screen_pixel(x, y), 0) << "wrapped to the left edge";
        }
    EXPECT_EQ(count_pixels(0, 0, 315, 199, 7), 0);
}

TEST_F(TextTest, ExclusiveOrTextDrawnTwiceVanishes)
{
    fill_page(pc::video_memory(), 3);
    draw.xor_mode = 1;
    draw_string(100, 100, "Pictavel", 1);
    // The strokes become 3 ^ 15 = 12: all four bits are inverted, whatever the colour passed.
    // Using colour 1 itself would give 2.
    EXPECT_GT(count_pixels(100, 100, 163, 107, 12), 40);
    draw.xor_mode = 1;
    draw_string(100, 100, "Pictavel", 1);
    EXPECT_EQ(count_pixels(0, 0, 319, 199, 3), 320 * 200);
}

TEST_F(TextTest, EmptyStringDrawsNothing)
{
    draw_string(123, 45, "", 15);
    EXPECT_EQ(draw.cur_x, 123);
    EXPECT_EQ(count_pixels(0, 0, 319, 199, 0), 320 * 200);
}

TEST_F(TextTest, RestoreCharCellTakesBackExactlyOneCell)
{
    for (const uint8_t tall : { uint8_t(0), uint8_t(0xFF) }) {
        SCOPED_TRACE(int(tall));
        fill_page(picture_copy(), 4);
        fill_page(pc::video_memory(), 11);
        text_state.text_double_height = tall;
        draw.cur_x = 64;
        draw.cur_y = 40;
        restore_char_cell();
        const int h = tall ? 16 : 8;
        EXPECT_EQ(count_pixels(64, 40, 71, 40 + h - 1, 4), 8 * h);
        // The same count over the whole page as in the cell proves that nothing outside it was
        // restored.
        EXPECT_EQ(count_pixels(0, 0, 319, 199, 4), 8 * h);
        EXPECT_EQ(draw.cur_x, 64);
        EXPECT_EQ(draw.cur_y, 40);
    }
}

// Fill, Brush and Mirror as a user meets them: a freehand outline filled, a region too
// ragged for the fill's stack, a brush framed and drawn with, and the four mirror choices.
#include <set>

#include "core/program/program.h"
#include "display/data_segment.h"
#include "draw/brush.h"
#include "machine/devices.h"
#include "tests/region.h"
#include "tests/session/paint_session_fixture.h"
#include "tools/tool_menu.h"

namespace {

void set_copy_pixel(int x, int y, int colour)
{
    uint8_t& b = picture_copy()[8192 * (y % 4) + 160 * (y / 4) + x / 2];
    b = x % 2 ? uint8_t((b & 0xF0) | colour) : uint8_t((b & 0x0F) | (colour << 4));
}

} // namespace

class FillBrushMirrorTest : public PaintSessionFixture {
protected:
    // Pixels of `colour` away from the fill cursor or a captured brush at the pointer.
    PixelSet pixels_of(int colour) const { return drawn_pixels(colour, 14, 12); }
    // The pixels of (x, y)'s colour 4-connected to it, as the screen shows them now.
    PixelSet region_of(int x, int y)
    {
        const std::vector<uint8_t> in
            = four_connected_region(x, y, [this](int px, int py) { return pixel(px, py); });
        PixelSet found;
        for (int py = 0; py < 200; ++py)
            for (int px = 0; px < 320; ++px)
                if (in[size_t(py * 320 + px)])
                    found.insert({ px, py });
        return found;
    }
};

TEST_F(FillBrushMirrorTest, FillPaintsTheInsideOfAFreehandOutlineInTheChosenColour)
{
    start_to_menu();
    key("Space"); // Draw, in colour 15
    stroke_through({ { 100, 60 }, { 200, 70 }, { 190, 140 }, { 110, 130 }, { 100, 60 } });
    key("f"); // Fill, without the menu
    key("3"); // colour 2
    EXPECT_EQ(tools.current_tool, &tool_menu[ROW_FILL]);
    land(20, 185);
    const PixelSet inside = region_of(150, 100);
    const PixelSet outline = pixels_of(15);
    ASSERT_GT(inside.size(), 3'000u);
    ASSERT_FALSE(inside.count({ 0, 0 })) << "the outline is closed";

    touch(150, 100);
    land(20, 185);
    EXPECT_EQ(pixels_of(2), inside);
    EXPECT_EQ(pixels_of(15), outline);
    EXPECT_EQ(pixels_of(0).size(), 320u * 200 - inside.size() - outline.size() - 29 * 25)
        << "the outside is untouched (but for the cursor's box)";

    // A press on the colour just used does nothing; the picture survives the menu.
    touch(150, 100);
    key("Space", 1'000);
    EXPECT_EQ(program.menu_shown, 1);
    key("Space", 1'000);
    land(20, 185);
    EXPECT_EQ(pixels_of(2), inside);
}

TEST_F(FillBrushMirrorTest, ARaggedRegionEndsWithTheToneAndTheMenuIsThenDrawnInFull)
{
    start_to_menu();
    key("f");
    park();
    const std::vector<uint8_t> menu = screen();
    // A comb of 50 bands of four rows: a full row, two rows of teeth at every even x, and a
    // wall row open under the last tooth only. The fill leaves 159 teeth a band waiting.
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
            const int row = y % 4;
            const bool open = row == 0 || (row < 3 && x % 2 == 0) || (row == 3 && x == 318);
            set_copy_pixel(x, y, open ? 0 : 7);
        }
    key("Space");
    runner->start_sound();
    touch(150, 4);
    EXPECT_GT(sound_edges(), 300) << "the error tone";
    EXPECT_EQ(program.menu_first_draw, 1) << "the span stack took menu_copy's memory";
    land(150, 190);
    EXPECT_EQ(pixel(100, 9), 15) << "a tooth the stack reached";
    EXPECT_EQ(pixel(100, 197), 0) << "a tooth it did not";

    key("Space", 1'000);
    park();
    EXPECT_EQ(program.menu_first_draw, 0);
    EXPECT_EQ(screen(), menu);
}

TEST_F(FillBrushMirrorTest, BrushFramesPartOfThePictureAndDrawsWithIt)
{
    start_to_menu();
    park();
    // Four pixels of colour 9; the frame around (3, 2) is cut to (0, 0)-(16, 8), so the
    // pixel at (17, 9) stays outside it.
    for (auto [x, y] : { std::pair { 0, 0 }, { 5, 3 }, { 16, 8 }, { 17, 9 } })
        set_copy_pixel(x, y, 9);
    key("b", 600);
    EXPECT_EQ(program.menu_shown, 1) << "no tool runs";
    land(3, 2);
    EXPECT_EQ(pixel(5, 3), 9) << "the picture is shown";
    // The frame is an exclusive-or outline along the picture's top and left edges.
    for (auto [x, y] : { std::pair { 8, 0 }, { 0, 4 }, { 16, 4 }, { 8, 8 }, { 1, 8 } })
        EXPECT_EQ(pixel(x, y), 15) << x << "," << y;
    EXPECT_EQ(pixel(0, 0), 15 - 9);
    EXPECT_EQ(pixel(16, 8), 15 - 9);
    EXPECT_EQ(pixel(17, 4), 0);
    EXPECT_EQ(pixel(8, 9), 0);

    runner->click(0);
    runner->run_ms(1'000);
    EXPECT_EQ(brush.selected_brush, CUSTOM_BRUSH);
    park();
    // Slot 10 shows the new brush in colour 3, its hot spot (8, 4) on (300, 142), and the
    // marker has moved there.
    EXPECT_EQ(count_pixels(287, 136, 313, 148, 3), 3);
    for (auto [x, y] : { std::pair { 292, 138 }, { 297, 141 }, { 308, 146 } })
        EXPECT_EQ(pixel(x, y), 3) << x << "," << y;
    EXPECT_EQ(count_pixels(308, 136, 313, 141, 15), 21) << "the marker on slot 10";

    // Draw stamps it in the drawing colour, its hot spot on the press.
    key("Space");
    touch(150, 100);
    land(60, 185);
    EXPECT_EQ(pixels_of(15), (PixelSet { { 142, 96 }, { 147, 99 }, { 158, 104 } }));
}

TEST_F(FillBrushMirrorTest, BrushFramesOnThePictureEvenWhileZoomIsOnAndAKeyKeepsTheBrush)
{
    start_to_menu();
    key("z"); // the magnified view for the tools
    key("b", 600);
    EXPECT_EQ(pc::video_mode(), 9) << "the normal picture while framing";
    const std::vector<uint8_t> before(shape_table.bytes.begin(), shape_table.bytes.end());
    key("Esc", 1'000);
    EXPECT_EQ(brush.selected_brush, 0);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), shape_table.bytes.begin()));
    EXPECT_EQ(program.menu_shown, 1);
    // The secondary button leaves the frame the same way.
    key("b", 600);
    runner->click(1);
    runner->run_ms(1'000);
    EXPECT_EQ(brush.selected_brush, 0);
    EXPECT_EQ(program.menu_shown, 1);
}

TEST_F(FillBrushMirrorTest, MirrorChoicesReflectEveryDotAndTheScreenShowsTheLastChoice)
{
    start_to_menu();
    key("p"); // Point: one dot a press
    struct Case {
        const char* choose; // a key, or "touch" for a touch on the row
        int touch_y;
        int x, y;
        PixelSet images;
    };
    // clang-format off
    const Case cases[] = {
        {"h",     0,   10, 20, {{10, 20}, {309, 20}}},
        {"touch", 100, 30, 40, {{30, 40}, {30, 159}}},                     // V) Vertical
        {"d",     0,   50, 60, {{50, 60}, {269, 139}}},
        {"A",     0,   70, 80, {{70, 80}, {249, 80}, {249, 119}, {70, 119}}},
    };
    // clang-format on
    PixelSet expected;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.choose);
        key("m", 800);
        EXPECT_EQ(program.menu_shown, 1);
        if (std::string(c.choose) == "touch")
            touch(150, c.touch_y);
        else
            key(c.choose, 800);
        EXPECT_EQ(program.menu_shown, 1) << "one choice closes the screen";
        EXPECT_GT(count_seen(56, 72, 110, 79, red()), 20) << "Mirror in colour 2 on the menu";
        key("Space");
        touch(c.x, c.y);
        land(160, 100);
        expected.insert(c.images.begin(), c.images.end());
        EXPECT_EQ(drawn_pixels(15), expected);
        key("Space", 1'000);
    }
    // The screen shows the last choice in colour 2, the others in colour 1. A touch outside
    // the rows and a key of no row are ignored; Space leaves the choice as it is.
    key("m", 800);
    park();
    EXPECT_GT(count_seen(104, 128, 215, 135, red()), 40) << "A) All (4 way)";
    EXPECT_EQ(count_seen(104, 128, 215, 135, green()), 0);
    for (int y : { 80, 96, 112, 144 }) {
        EXPECT_GT(count_seen(104, y, 231, y + 7, green()), 30) << y;
        EXPECT_EQ(count_seen(104, y, 231, y + 7, red()), 0) << y;
    }
    // The heading and its mirror image.
    EXPECT_GT(count_seen(72, 32, 151, 39, red()), 40) << "- MIRROR -";
    for (int y = 32; y < 40; ++y)
        for (int x = 72; x < 152; ++x)
            ASSERT_EQ(pixel(x, y), pixel(319 - x, y)) << x << "," << y;
    touch(150, 60);
    key("x", 400);
    EXPECT_EQ(tools.mirror_setting, 7);
    EXPECT_GT(count_seen(72, 32, 151, 39, red()), 40) << "still the mirror screen";
    key("Space", 1'000);
    EXPECT_EQ(tools.mirror_setting, 7);
    EXPECT_GT(count_seen(56, 72, 110, 79, red()), 20) << "the menu, Mirror still in colour 2";

    // "N) No Reflection" takes the Mirror label back to colour 1.
    key("m", 800);
    key("n", 800);
    park();
    EXPECT_EQ(tools.mirror_setting, 0);
    EXPECT_EQ(count_seen(56, 72, 110, 79, red()), 0);
    EXPECT_GT(count_seen(56, 72, 110, 79, green()), 20);
}

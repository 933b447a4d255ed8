// Copy as a user works it: a block framed by two presses, pasted at each further press with
// colour 0 left out, a key ending only the placing; a block too big for memory sounding the
// error tone; one that needs menu_copy's room bringing the menu back drawn in full; and
// mirror, which leaves the selection frame plain but reflects the placing and the paste.
#include "core/program/program.h"
#include "display/data_segment.h"
#include "draw/pixel.h"
#include "tests/session/paint_session_fixture.h"
#include "tools/settings/tool_settings.h"
#include "tools/tool_menu.h"

class CopySessionTest : public PaintSessionFixture {
protected:
    using Page = PicturePage;

    static int offset(int x, int y) { return 8192 * (y % 4) + 160 * (y / 4) + x / 2; }
    static void set_copy_pixel(int x, int y, int colour)
    {
        uint8_t& b = picture_copy()[offset(x, y)];
        b = x % 2 ? uint8_t((b & 0xF0) | colour) : uint8_t((b & 0x0F) | colour << 4);
    }
    // The picture, put into picture_copy from the menu: a 10 x 6 block of colours 0 to 15
    // at (40, 40), and a colour-7 field at (180, 130) to (239, 169).
    static int block_colour(int x, int y) { return (x + 3 * y) % 16; }
    static Page make_picture()
    {
        Page p(320 * 200, 0);
        for (int y = 40; y < 46; ++y)
            for (int x = 40; x < 50; ++x)
                p[y * 320 + x] = block_colour(x, y);
        for (int y = 130; y < 170; ++y)
            for (int x = 180; x < 240; ++x)
                p[y * 320 + x] = 7;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 320; ++x)
                set_copy_pixel(x, y, p[y * 320 + x]);
        return p;
    }
    // `p` with the block pasted at (left, top): colour 0 leaves what is there.
    static void paste(Page& p, int left, int top, bool mirror = false)
    {
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 10; ++x) {
                const int v = block_colour(40 + x, 40 + y);
                if (v == 0)
                    continue;
                p[(top + y) * 320 + left + x] = v;
                if (mirror)
                    p[(top + y) * 320 + 319 - (left + x)] = v;
            }
    }
    void start_copy()
    {
        start_to_menu();
        key("=");
        key("Space");
        ASSERT_EQ(program.menu_shown, 0);
    }
    // Every pixel but those around the pointer, which the crosshair inverts.
    void expect_page(const Page& expected) const
    {
        expect_same_page(page(), expected, 199, [](int x, int y) {
            return std::abs(x - pointer.x) <= 3 && std::abs(y - pointer.y) <= 5;
        });
    }
};

TEST_F(CopySessionTest, EachPressPastesTheBlockAndAKeyEndsOnlyThePlacing)
{
    start_to_menu();
    Page expected = make_picture();
    key("=");
    key("Space");
    touch(40, 40);
    land(49, 45);
    // The selection's frame follows the pointer in exclusive-or, without the crosshair.
    EXPECT_EQ(pixel(45, 40), 15 - block_colour(45, 40)) << "the frame's top edge";
    EXPECT_EQ(pixel(40, 43), 15 - block_colour(40, 43)) << "its left edge";
    EXPECT_EQ(pixel(45, 43), block_colour(45, 43)) << "inside it";
    touch(49, 45);
    // Placing: the block's outline, held by the selection's last corner.
    land(120, 100);
    EXPECT_EQ(pixel(115, 94), 15) << "the outline's top edge";
    EXPECT_EQ(pixel(110, 97), 15) << "its left edge";
    runner->click(0);
    runner->run_ms(300);
    paste(expected, 110, 94);
    // A second copy over the colour-7 field: colour 0 lets it show through.
    land(200, 150);
    runner->click(0);
    runner->run_ms(300);
    paste(expected, 190, 144);
    key("Esc");
    EXPECT_EQ(program.menu_shown, 0) << "the key ends the placing only";
    EXPECT_EQ(tools.current_tool, &tool_menu[ROW_COPY]);
    park();
    expect_page(expected);

    // The next press starts a new selection: its frame, not the block's outline.
    touch(20, 120);
    land(30, 125);
    EXPECT_EQ(pixel(25, 120), 15);
    EXPECT_EQ(pixel(20, 123), 15);
    EXPECT_EQ(pixel(25, 123), 0) << "a frame, not a block";
    key("Esc");
    park();
    expect_page(expected);
    key("Esc", 1'000);
    EXPECT_EQ(program.menu_shown, 1) << "the second key leaves the tool";
}

TEST_F(CopySessionTest, ABlockTooBigForMemorySoundsTheToneAndCopiesNothing)
{
    start(true, true);
    runner->click(0);
    runner->run_ms(1'000);
    const Page picture = make_picture();
    key("=");
    key("Space");
    touch(0, 0);
    const int before = sound_edges();
    touch(319, 160); // 320 x 161 pixels: 25,921 bytes
    EXPECT_GT(sound_edges() - before, 400) << "the error tone";
    land(200, 100);
    expect_page(picture); // no outline to place
    runner->click(0);
    runner->run_ms(300);
    park();
    EXPECT_GT(count_pixels(0, 0, 319, 199, 15), 0) << "the press starts a new selection";
    key("Esc");
    park();
    expect_page(picture);
}

TEST_F(CopySessionTest, ABlockThatTakesMenuCopysRoomBringsTheMenuBackDrawnInFull)
{
    start_to_menu();
    key("=");
    park();
    const std::vector<uint8_t> menu = screen(); // drawn in full, with Copy highlighted
    key("Space");
    touch(0, 0);
    touch(319, 100); // 320 x 101 pixels: 16,261 bytes, more than the room after menu_copy
    EXPECT_NE(program.menu_first_draw, 0);
    key("Esc");
    key("Esc", 1'000);
    ASSERT_EQ(program.menu_shown, 1);
    EXPECT_EQ(program.menu_first_draw, 0);
    park();
    EXPECT_EQ(screen(), menu);

    // A smaller block leaves menu_copy alone.
    key("Space");
    touch(0, 0);
    touch(319, 80); // 13,041 bytes
    EXPECT_EQ(program.menu_first_draw, 0);
}

TEST_F(CopySessionTest, WithMirrorTheSelectionFrameIsPlainButThePlacingAndThePasteAreMirrored)
{
    start_to_menu();
    Page expected = make_picture();
    choose_mirror("h");
    ASSERT_EQ(tools.mirror_setting, MIRROR_HORIZONTAL);
    key("=");
    key("Space");
    touch(40, 40);
    land(49, 45);
    EXPECT_EQ(count_pixels(270, 39, 280, 46, 15), 0) << "no mirror image of the frame";
    touch(49, 45);
    land(120, 100);
    EXPECT_EQ(pixel(115, 94), 15);
    EXPECT_EQ(pixel(319 - 115, 94), 15) << "the outline's mirror image";
    runner->click(0);
    runner->run_ms(300);
    paste(expected, 110, 94, true);
    key("Esc");
    park();
    expect_page(expected);
}

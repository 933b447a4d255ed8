// Zoom as a user meets it: the key during a tool, the magnified view's cells at the
// picture's corners in the picture's colours, a line longer than the window, and every tool
// of the menu drawing while the view is magnified.
#include <algorithm>
#include <bit>
#include <cstring>
#include <functional>
#include <string>

#include "core/program/program.h"
#include "display/data_segment.h"
#include "display/raster.h"
#include "display/video.h"
#include "draw/pixel.h"
#include "machine/font.h"
#include "machine/machine.h"
#include "tests/session/paint_session_fixture.h"
#include "tools/rubber_band.h"
#include "tools/settings/tool_settings.h"
#include "tools/tool_menu.h"

class ZoomSessionTest : public PaintSessionFixture {
protected:
    // The menu with the pointer at (x, y), Zoom on by its key, then picture mode with the
    // tool of `tool_key`.
    void start_magnified(int x, int y, const char* tool_key)
    {
        start_to_menu();
        land(x, y);
        key(tool_key);
        key("z");
        key("Space");
        ASSERT_EQ(program.menu_shown, 0);
        ASSERT_EQ(video.current_video_mode, 1);
        ASSERT_NE(video.zoom_active, 0);
    }
    static int copy_pixel(int x, int y)
    {
        const uint8_t b = picture_copy()[8192 * (y % 4) + 160 * (y / 4) + x / 2];
        return x % 2 ? b & 0x0F : b >> 4;
    }
    static int count_copy(int colour)
    {
        int n = 0;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 320; ++x)
                n += copy_pixel(x, y) == colour;
        return n;
    }
    // The text cell (c, r) of the magnified view: character and attribute.
    const uint8_t* cell(int c, int r) const { return runner->video_memory() + 80 * r + 2 * c; }
    // Whether the frame shows the view's cells as 8 x 8 blocks of picture pixels from
    // (left, top), each in the hardware colour the picture palette gives its index. Cells
    // that do not show a plain pixel (the crosshair's shaded ones) must lie around the
    // pointer, within (`near_c`, `near_r`) cells of it.
    void expect_view(int left, int top, int near_c, int near_r)
    {
        int shaded = 0;
        for (int r = 0; r < 25; ++r)
            for (int c = 0; c < 40; ++c) {
                if (cell(c, r)[0] != 0xDB) {
                    ++shaded;
                    EXPECT_LE(std::abs(left + c - pointer.x), near_c) << c << "," << r;
                    EXPECT_LE(std::abs(top + r - pointer.y), near_r) << c << "," << r;
                    continue;
                }
                const Rgb want = rgbi(raster.picture_palette[copy_pixel(left + c, top + r)]);
                ASSERT_EQ(count_seen(8 * c, 8 * r, 8 * c + 7, 8 * r + 7, want), 64)
                    << "cell " << c << "," << r;
            }
        EXPECT_LT(shaded, 25) << "only the crosshair is shaded";
    }
};

TEST_F(ZoomSessionTest, TheZoomKeyDuringAToolSwitchesTheDisplayAtOnceAndTheToolGoesOn)
{
    start_to_menu();
    key("l");
    key("z");
    // From the menu the setting only changes: the label turns to colour 2, the menu stays.
    EXPECT_EQ(video.current_video_mode, 9);
    EXPECT_EQ(program.menu_shown, 1);
    EXPECT_NE(tools.zoom_setting, 0);
    EXPECT_GT(count_seen(109, 72, 140, 79, red()), 20) << "Zoom in colour 2";
    key("z");
    EXPECT_EQ(tools.zoom_setting, 0);
    EXPECT_EQ(count_seen(109, 72, 140, 79, red()), 0) << "and in colour 1 again";
    land(100, 100);
    key("Space");
    EXPECT_EQ(video.current_video_mode, 9) << "the picture, not magnified";

    // In picture mode: at once magnified, with Line still running.
    key("z");
    EXPECT_EQ(video.current_video_mode, 1);
    EXPECT_NE(video.zoom_active, 0);
    EXPECT_EQ(program.menu_shown, 0);
    EXPECT_EQ(tools.current_tool, &tool_menu[ROW_LINE]);
    runner->click(0);
    runner->run_ms(300);
    land_magnified(112, 100);
    runner->click(0);
    runner->run_ms(300);
    EXPECT_EQ(band.anchor_x, 100);
    EXPECT_EQ(band.anchor_y, 100);
    EXPECT_EQ(count_copy(15), 13) << "a line of 13 pixels";

    // Off again by key: the picture, with the line drawn while magnified.
    key("z");
    EXPECT_EQ(video.current_video_mode, 9);
    EXPECT_EQ(video.zoom_active, 0);
    park();
    EXPECT_EQ(white_pixels().size(), 13u);
    EXPECT_EQ(pixel(100, 100), 15);
    EXPECT_EQ(pixel(112, 100), 15);
    EXPECT_EQ(tools.current_tool, &tool_menu[ROW_LINE]);
}

TEST_F(ZoomSessionTest, TheViewShowsFortyByTwentyFivePixelsAsCellsInThePicturesColours)
{
    start_to_menu();
    // A picture of every colour, and a palette that is not the identity.
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; x += 2)
            picture_copy()[8192 * (y % 4) + 160 * (y / 4) + x / 2]
                = uint8_t(((x + 3 * y) % 16) << 4 | (x + 1 + 3 * y) % 16);
    for (int k = 0; k < 16; ++k)
        raster.picture_palette[k] = uint8_t((k * 7 + 3) % 16);
    land(0, 0);
    key("z");
    key("Space");
    ASSERT_EQ(pointer.x, 0);
    ASSERT_EQ(pointer.y, 0);
    EXPECT_EQ(draw.zoom_left, 0);
    EXPECT_EQ(draw.zoom_top, 0);
    expect_view(0, 0, 3, 5);

    // The stylus resting on the tablet's bottom-right corner scrolls to the last pixel.
    runner->glide(319, 199, 300);
    runner->run_ms(3'000);
    ASSERT_EQ(pointer.x, 319);
    ASSERT_EQ(pointer.y, 199);
    EXPECT_EQ(draw.zoom_left, 280);
    EXPECT_EQ(draw.zoom_top, 175);
    expect_view(280, 175, 3, 5);
}

TEST_F(ZoomSessionTest, ALineLongerThanTheWindowIsWholeInThePictureAndItsPreviewIsNot)
{
    start_magnified(100, 100, "l");
    runner->click(0);
    runner->run_ms(300);
    // The stylus on the right edge of the tablet: the pointer scrolls on to the right.
    runner->glide(319, int(tablet.tablet_y) + 8, 300);
    runner->run_ms(1'200);
    runner->glide(250, int(tablet.tablet_y), 100);
    runner->run_ms(200);
    ASSERT_GT(pointer.x - band.anchor_x, 60) << "the line leaves the window";
    EXPECT_EQ(count_copy(15), 0) << "the preview is in the view only";
    runner->click(0);
    runner->run_ms(300);
    PixelSet in_picture;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x)
            if (copy_pixel(x, y) == 15)
                in_picture.insert({ x, y });
    EXPECT_TRUE(in_picture.count({ band.anchor_x, band.anchor_y }));
    EXPECT_TRUE(in_picture.count({ band.end_x, band.end_y }));
    EXPECT_EQ(in_picture.size(),
        size_t(std::abs(band.end_x - band.anchor_x) + std::abs(band.end_y - band.anchor_y) + 1))
        << "one thin line from the anchor to the end";
    EXPECT_EQ(connected_to(in_picture, { band.anchor_x, band.anchor_y }), in_picture.size());

    // Back to the menu and into the picture again: the line is there in full.
    key("Space", 1'000);
    EXPECT_EQ(program.menu_shown, 1);
    key("z");
    key("Space");
    park();
    EXPECT_EQ(white_pixels(), in_picture);
}

TEST_F(ZoomSessionTest, EveryToolOfTheMenuDrawsWhileTheViewIsMagnified)
{
    const auto click_at = [this](int x, int y) {
        land_magnified(x, y);
        runner->click(0);
        runner->run_ms(300);
    };
    int glyph_bits = 0;
    for (int i = 0; i < 16; ++i)
        glyph_bits += std::popcount(pc::graphics_font()["AB"[i / 8] * 8 + i % 8]);
    struct Case {
        const char* tool_key;
        int pixels; // of colour 15 in the picture afterwards; at least that many if `at_least`
        bool at_least;
        std::function<void()> gesture;
    };
    // Each from the pointer at (160, 100), near enough for the stylus to reach.
    const Case cases[] = {
        { "d", 16, true,
            [&] {
                runner->press(0);
                runner->run_ms(100);
                land_magnified(170, 100);
                land_magnified(170, 105);
                runner->release(0);
                runner->run_ms(200);
            } },
        { "p", 1, false, [&] { click_at(155, 97); } },
        { "l", 16, false,
            [&] {
                click_at(150, 95);
                click_at(165, 95);
            } },
        { "k", 26, false,
            [&] {
                click_at(150, 95);
                click_at(165, 95);
                click_at(165, 105);
                key("Esc"); // ends the open line only
            } },
        { "r", 16, false,
            [&] {
                click_at(150, 100);
                click_at(165, 100);
            } },
        { "~", 21, true,
            [&] {
                click_at(150, 100);
                click_at(170, 100);
                click_at(160, 94);
            } },
        { "v", 50, false,
            [&] {
                click_at(150, 95);
                click_at(165, 105);
            } },
        { "x", 176, false,
            [&] {
                click_at(150, 95);
                click_at(165, 105);
            } },
        { "o", 20, true,
            [&] {
                click_at(160, 100);
                click_at(165, 100);
            } },
        { "q", 60, true,
            [&] {
                click_at(160, 100);
                click_at(165, 100);
            } },
        { "t", glyph_bits, false,
            [&] {
                click_at(160, 100);
                EXPECT_EQ(video.current_video_mode, 9) << "typing on the picture itself";
                runner->type("AB");
                runner->run_ms(200);
                runner->click(0);
                runner->run_ms(300);
            } },
        // A 5 x 5 square at (150, 95), taken on the view and placed on the picture display.
        { "=", 50, false,
            [&] {
                click_at(149, 94);
                click_at(155, 100);
                EXPECT_EQ(video.current_video_mode, 9) << "placing on the picture itself";
                land(200, 60);
                runner->click(0);
                runner->run_ms(300);
                EXPECT_EQ(copy_pixel(194, 54), 15);
                EXPECT_EQ(copy_pixel(198, 58), 15);
                key("Esc"); // ends the placing only
                // Magnified again, the pointer moves on from where the stylus is now.
                EXPECT_EQ(pointer.x, 200);
                EXPECT_EQ(pointer.y, 60);
                land_magnified(203, 58);
            } },
        // The empty picture, filled on the picture display.
        { "f", 320 * 200, false, [&] { click_at(165, 105); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tool_key);
        start_to_menu();
        if (c.tool_key == std::string("="))
            for (int y = 95; y < 100; ++y)
                for (int x = 150; x < 155; ++x)
                    picture_copy()[8192 * (y % 4) + 160 * (y / 4) + x / 2]
                        |= uint8_t(x % 2 ? 0x0F : 0xF0);
        land(160, 100);
        key(c.tool_key);
        key("z");
        key("Space");
        ASSERT_EQ(video.current_video_mode, 1);
        c.gesture();
        EXPECT_EQ(video.current_video_mode, 1) << "magnified again";
        EXPECT_EQ(program.menu_shown, 0);
        if (c.at_least)
            EXPECT_GE(count_copy(15), c.pixels);
        else
            EXPECT_EQ(count_copy(15), c.pixels);

        // Zoom off: the picture shows what was drawn while magnified.
        key("z");
        ASSERT_EQ(video.current_video_mode, 9);
        park(); // the pointer, and the text or fill cursor with it, out of the way below
        for (int y = 0; y <= 140; ++y)
            for (int x = 0; x < 320; ++x)
                ASSERT_EQ(pixel(x, y), copy_pixel(x, y)) << x << "," << y;
        end_run();
    }
}

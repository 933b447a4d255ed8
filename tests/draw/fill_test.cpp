// The flood fill, pixel for pixel against a plain 4-connected search done here: outlines
// of lines, patterns that hold the target colour, edges, spray, the span stack's limits
// and interruption.
#include "draw/paint/fill.h"

#include <random>

#include "core/program/program.h"
#include "display/data_segment.h"
#include "display/paint/zoom_display.h"
#include "display/video.h"
#include "draw/line.h"
#include "draw/pixel.h"
#include "input/keyboard.h"
#include "machine/devices.h"
#include "tests/draw/draw_fixture.h"
#include "tests/region.h"
#include "tests/speaker_edges.h"
#include "tools/settings/tool_settings.h"

namespace {

constexpr int W = 320, H = 200;
using Bitmap = std::vector<uint8_t>; // W x H, row by row

int at(int x, int y) { return y * W + x; }

void line(int x0, int y0, int x1, int y1, int colour)
{
    select_pattern(uint16_t(colour));
    draw_line(int16_t(x0), int16_t(y0), int16_t(x1), int16_t(y1));
}

} // namespace

class FillTest : public DrawFixture {
protected:
    void TearDown() override { DrawFixture::TearDown(); }

    static Bitmap picture()
    {
        Bitmap p(W * H);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                p[at(x, y)] = uint8_t(screen_pixel(x, y));
        return p;
    }
    static Bitmap region_of(int x, int y)
    {
        return four_connected_region(x, y, [](int px, int py) { return screen_pixel(px, py); });
    }
    static bool touches_edge(const Bitmap& b)
    {
        for (int x = 0; x < W; ++x)
            if (b[at(x, 0)] || b[at(x, H - 1)])
                return true;
        for (int y = 0; y < H; ++y)
            if (b[at(0, y)] || b[at(W - 1, y)])
                return true;
        return false;
    }
    static size_t count(const Bitmap& b) { return size_t(std::count(b.begin(), b.end(), 1)); }
    // Pattern k's colour at (x, y): row y mod 4, column x mod 4, two columns a byte.
    static int pattern_pixel(int k, int x, int y)
    {
        const uint8_t b = pattern_table[k].bytes[2 * (y % 4) + (x % 4) / 2];
        return x % 2 ? b & 0x0F : b >> 4;
    }
    // After a whole fill: the region shows the pattern, everything else is as before, and
    // the mark map in picture_copy holds exactly the region.
    static void expect_filled(const Bitmap& before, const Bitmap& region, int pattern)
    {
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const int expected
                    = region[at(x, y)] ? pattern_pixel(pattern, x, y) : before[at(x, y)];
                ASSERT_EQ(screen_pixel(x, y), expected) << x << "," << y;
                ASSERT_EQ(copy_pixel(x, y), region[at(x, y)] ? 15 : 0) << "mark " << x << "," << y;
            }
    }
    static void fill_at(int x, int y, int pattern)
    {
        select_pattern(uint16_t(pattern));
        flood_fill(int16_t(x), int16_t(y));
    }
    // A comb of `bands` bands of four rows from the top: a full row, two rows of one-pixel
    // teeth at the even x, and a wall row whose only gap, under the last tooth, leads to the
    // next band. The fill follows the last tooth down and leaves 159 teeth a band waiting on
    // its stack. Below the bands the picture is wall.
    static void draw_comb(int bands)
    {
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const int row = y % 4;
                const bool open = y < 4 * bands
                    && (row == 0 || (row < 3 && x % 2 == 0) || (row == 3 && x == 318));
                set_screen_pixel(x, y, open ? 0 : 7);
            }
    }
};

TEST_F(FillTest, RegionsFillPixelForPixel)
{
    struct Case {
        const char* name;
        void (*draw_picture)();
        int x, y, pattern;
        bool bounded; // the region stays clear of the picture's edges
    };
    // A closed outline of lines with steep, shallow and concave corners.
    static constexpr int OUTLINE[][2] = { { 40, 20 }, { 280, 50 }, { 200, 120 }, { 300, 190 },
        { 60, 170 }, { 121, 101 }, { 40, 20 } };
    const auto outline = [] {
        for (int i = 0; i + 1 < 7; ++i)
            line(OUTLINE[i][0], OUTLINE[i][1], OUTLINE[i + 1][0], OUTLINE[i + 1][1], 15);
    };
    // Two frames of colour 3 around a region of colour 1.
    const auto framed_colour_1 = [] {
        for (int y = 30; y <= 150; ++y)
            for (int x = 21; x <= 250; ++x)
                set_screen_pixel(x, y, 1);
        for (int y : { 30, 150 })
            line(21, y, 250, y, 3);
        for (int x : { 21, 250 })
            line(x, 30, x, 150, 3);
        line(100, 60, 180, 90, 3);
    };
    // Noise: walls of colour 7 at 35 % of the pixels, the rest colours 0 and 9, with the
    // two start pixels open.
    const auto noise = [] {
        std::mt19937 random(12);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const auto r = random() % 100;
                set_screen_pixel(x, y, r < 35 ? 7 : r < 97 ? 0 : 9);
            }
        for (int x = 158; x < 163; ++x)
            set_screen_pixel(x, 100, 0);
        for (int x = 199; x < 204; ++x)
            set_screen_pixel(x, 77, 0);
    };
    // A cross of diagonal lines: four quarters, each along one edge of the picture.
    const auto cross = [] {
        line(0, 0, 319, 199, 2);
        line(319, 0, 0, 199, 2);
    };
    // clang-format off
    const Case cases[] = {
        {"the empty picture, to every edge",           [] {},              160, 100, 5,  false},
        {"inside an outline of lines",                 outline,            150, 80,  4,  true},
        {"around an outline of lines",                 outline,            0,   199, 12, false},
        {"colour 1 with a pattern of colours 0 and 1", framed_colour_1,    30,  40,  16, true},
        {"colour 0 with a pattern of colours 0 and 3", outline,            150, 80,  31, true},
        {"the quarter above two diagonals, odd start", cross,              159, 1,   6,  false},
        {"noise from an even pixel",                   noise,              160, 100, 11, false},
        {"noise from an odd pixel with a pattern",     noise,              201, 77,  25, false},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        set_video_mode(9);
        c.draw_picture();
        const Bitmap before = picture();
        const Bitmap region = region_of(c.x, c.y);
        ASSERT_EQ(!touches_edge(region), c.bounded);
        ASSERT_GT(count(region), 500u);
        fill_at(c.x, c.y, c.pattern);
        expect_filled(before, region, c.pattern);
        EXPECT_EQ(draw.mark_mode, 0);
        EXPECT_EQ(span_count(), 0);
    }
}

TEST_F(FillTest, EdgesOfThePictureAreFilledToTheirLastPixel)
{
    // Thin vertical and horizontal strips along each edge, one pixel wide.
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            set_screen_pixel(x, y, (x == 0 || x == 319 || y == 0 || y == 199) ? 0 : 8);
    fill_at(319, 199, 13);
    for (int i = 0; i < W; ++i) {
        ASSERT_EQ(screen_pixel(i, 0), 13) << i;
        ASSERT_EQ(screen_pixel(i, 199), 13) << i;
    }
    for (int i = 0; i < H; ++i) {
        ASSERT_EQ(screen_pixel(0, i), 13) << i;
        ASSERT_EQ(screen_pixel(319, i), 13) << i;
    }
    EXPECT_EQ(screen_pixel(1, 1), 8);
}

TEST_F(FillTest, AFillOnTheSolidColourItPaintsDoesNothing)
{
    line(10, 50, 200, 50, 5);
    line(200, 50, 250, 120, 5);
    for (uint32_t i = 0; i < PICTURE_COPY_BYTES; ++i)
        picture_copy()[i] = uint8_t(i);
    const Bitmap before = picture();
    fill_at(100, 50, 5); // on the lines
    fill_at(250, 120, 5);
    EXPECT_EQ(picture(), before);
    for (uint32_t i = 0; i < PICTURE_COPY_BYTES; ++i)
        ASSERT_EQ(picture_copy()[i], uint8_t(i)) << "the picture copy is kept";
    // The same pixel with another colour or a pattern does fill.
    fill_at(100, 50, 6);
    EXPECT_EQ(screen_pixel(10, 50), 6);
    EXPECT_EQ(screen_pixel(250, 120), 6);
    EXPECT_EQ(screen_pixel(10, 51), 0);
}

TEST_F(FillTest, UnderTheMagnifiedViewTheFillWorksOnThePictureAndShowsTheViewAgain)
{
    for (int x = 50; x <= 90; ++x)
        set_screen_pixel(x, 40, 3);
    line(50, 40, 70, 80, 3);
    line(70, 80, 90, 40, 3);
    const Bitmap before = picture();
    const Bitmap region = region_of(70, 50);
    save_screen();
    tools.zoom_setting = 0xFF;
    enter_zoom_display();
    ASSERT_EQ(pc::video_mode(), 1);

    fill_at(70, 50, 9);
    EXPECT_EQ(pc::video_mode(), 1);
    EXPECT_NE(video.zoom_active, 0);
    // The picture copy is the filled picture again, no longer the mark map.
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            ASSERT_EQ(copy_pixel(x, y), region[at(x, y)] ? 9 : before[at(x, y)]) << x << "," << y;
    EXPECT_EQ(draw.mark_mode, 0);
}

TEST_F(FillTest, SprayMarksTheWholeRegionAndPaintsAboutThirtyPercent)
{
    draw.spray_active = 0xFF;
    fill_at(100, 100, 14);
    size_t painted = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            painted += screen_pixel(x, y) == 14;
            ASSERT_EQ(copy_pixel(x, y), 15) << "every pixel marked, painted or not";
        }
    EXPECT_GT(painted, 0.27 * W * H);
    EXPECT_LT(painted, 0.33 * W * H);

    // A second fill from a pixel still unpainted paints part of what is left.
    int sx = 0, sy = 0;
    while (screen_pixel(sx, sy) != 0)
        ++sx;
    const Bitmap region = region_of(sx, sy);
    EXPECT_GT(count(region), 0.6 * W * H) << "the unpainted pixels still hang together";
    fill_at(sx, sy, 14);
    size_t more = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            if (region[at(x, y)])
                more += screen_pixel(x, y) == 14;
    EXPECT_GT(more, 0.25 * double(count(region)));
    EXPECT_LT(more, 0.35 * double(count(region)));
}

TEST_F(FillTest, TheSpanStackCompactsGivesUpTheMenuCopyThenDropsRunsWithTheTone)
{
    struct Case {
        const char* name;
        int bands; // of the comb; 0 for the fishbone
        bool menu_held; // menu_copy holds the menu when the fill starts
        bool menu_given_up, tone, whole;
    };
    // clang-format off
    const Case cases[] = {
        {"20 bands: about 3,200 waiting spans",  20, true,  false, false, true},
        {"30 bands: past menu_copy's end",       30, true,  true,  false, true},
        {"50 bands: more than the stack holds",  50, true,  true,  true,  false},
        // Full rows between rows of dots: every full row pushes the dots above it again, and
        // the stale copies are compacted away, so thousands of pushes fit.
        {"fishbone",                             0,  true,  false, false, true},
        // With menu_copy free from the start nothing compacts at its end: the stale copies
        // pile up to the hard limit, and only compacting there lets the fill end whole.
        {"fishbone, menu_copy free",             0,  false, true,  false, true},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        set_video_mode(9);
        program.menu_first_draw = c.menu_held ? 0 : 1;
        if (c.bands > 0) {
            draw_comb(c.bands);
        } else {
            for (int y = 0; y < H; ++y)
                for (int x = 0; x < W; ++x)
                    set_screen_pixel(x, y, (y % 2 == 0 || x % 2 == 0) ? 0 : 7);
        }
        const Bitmap before = picture();
        const Bitmap region = region_of(0, 0);
        speaker_edges();
        fill_at(0, 0, 4);
        EXPECT_EQ(program.menu_first_draw != 0, c.menu_given_up);
        EXPECT_EQ(speaker_edges() > 300, c.tone);
        size_t filled = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                if (region[at(x, y)])
                    filled += screen_pixel(x, y) == 4;
                else
                    ASSERT_EQ(screen_pixel(x, y), before[at(x, y)]) << x << "," << y;
            }
        if (c.whole) {
            EXPECT_EQ(filled, count(region));
        } else {
            // The bands the stack could still reach are filled; the last ones stay as they were.
            EXPECT_LT(filled, count(region));
            EXPECT_EQ(screen_pixel(100, 4 * 30 + 1), 4);
            EXPECT_EQ(screen_pixel(100, 4 * 49 + 1), 0);
        }
    }
}

namespace {
// Ends the run limit's wait by typing a key, or by pressing the tablet button and letting
// it go again a millisecond later.
int interruption = 0;
void interrupt_the_fill()
{
    if (interruption == 1) {
        pc::keyboard_press(0x26, 'l');
        pc::set_run_limit(pc::NEVER);
    } else if (interruption == 2) {
        pc::game_port_set_button(0, true);
        interruption = 3;
        pc::set_run_limit(pc::now() + 1'193);
    } else {
        pc::game_port_set_button(0, false);
        pc::set_run_limit(pc::NEVER);
    }
}
} // namespace

TEST_F(FillTest, AKeyOrAButtonStopsTheFillKeepingWhatItPainted)
{
    const auto noise = [] {
        std::mt19937 random(5);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                set_screen_pixel(x, y, random() % 100 < 30 ? 7 : 0);
    };
    noise();
    const Bitmap region = region_of(10, 10);
    const uint64_t start = pc::now();
    fill_at(10, 10, 4);
    const uint64_t whole_fill_ticks = pc::now() - start;

    for (int way : { 1, 2 }) {
        SCOPED_TRACE(way == 1 ? "key" : "button");
        set_video_mode(9);
        noise();
        interruption = way;
        pc::set_park_hook(interrupt_the_fill);
        pc::set_run_limit(pc::now() + whole_fill_ticks / 2);
        fill_at(10, 10, 4);
        size_t filled = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const bool painted = screen_pixel(x, y) == 4;
                ASSERT_TRUE(!painted || region[at(x, y)]) << x << "," << y;
                filled += painted;
            }
        EXPECT_GT(filled, count(region) / 5);
        EXPECT_LT(filled, count(region) * 4 / 5);
        EXPECT_EQ(key_waiting(), 0) << "the key is consumed";
        EXPECT_EQ(draw.mark_mode, 0);
    }
}

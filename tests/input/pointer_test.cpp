// The pointer as the user meets it: one press per press however long it is held, keys and
// the secondary button as events, the crosshair that leaves the picture as it was and
// follows the stylus within two frames, and the magnified display's fine movement.
#include "input/pointer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/entry.h"
#include "core/paint/paint_main.h"
#include "core/program/program.h"
#include "display/data_segment.h"
#include "display/paint/zoom_display.h"
#include "display/raster.h"
#include "display/video.h"
#include "draw/brush.h"
#include "draw/line.h"
#include "draw/pixel.h"
#include "host/headless.h"
#include "host/tablet_map.h"
#include "input/tablet.h"
#include "machine/machine.h"
#include "tools/settings/tool_settings.h"

namespace {

// What the program thread saw, for the test thread to read between slices.
struct Seen {
    struct Event {
        uint16_t event;
        uint8_t key;
        uint64_t tick;
        bool picture_intact = false; // the screen showed the picture alone when the wait ended
    };
    std::vector<Event> events;
};
Seen seen;

// A picture to move over: every pixel (x, y) in colour (x + 2y) mod 16.
int picture_colour(int x, int y) { return (x + 2 * y) % 16; }

void draw_test_picture()
{
    for (int16_t y = 0; y < 200; ++y)
        for (int16_t x = 0; x < 320; ++x) {
            select_pattern(uint16_t(picture_colour(x, y)));
            draw.cur_x = x;
            draw.cur_y = y;
            plot();
        }
}

bool picture_intact()
{
    for (int16_t y = 0; y < 200; ++y)
        for (int16_t x = 0; x < 320; ++x) {
            draw.cur_x = x;
            draw.cur_y = y;
            if (get_pixel() != picture_colour(x, y))
                return false;
        }
    return true;
}

// The program side of the waits: the picture, then get_event over and over.
void wait_for_events()
{
    reset_program_state(PAINT_PROGRAM);
    set_video_mode(9);
    draw_test_picture();
    for (;;) {
        get_event();
        seen.events.push_back({ pointer.event, pointer.key, pc::now(), picture_intact() });
    }
}

class PointerWaitTest : public ::testing::Test {
protected:
    void SetUp() override { seen = {}; }
    static host::HeadlessOptions routine_options()
    {
        host::HeadlessOptions options;
        options.entry_is_routine = true;
        options.machine.time_of_day_ticks = 0;
        return options;
    }
    static int screen_pixel(const uint8_t* page, int x, int y)
    {
        uint8_t b = page[8192 * (y % 4) + 160 * (y / 4) + x / 2];
        return x % 2 ? b & 0x0F : b >> 4;
    }
    // Pixels that differ from the test picture.
    static std::vector<std::pair<int, int>> changed_pixels(const uint8_t* page)
    {
        std::vector<std::pair<int, int>> changed;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 320; ++x)
                if (screen_pixel(page, x, y) != picture_colour(x, y))
                    changed.emplace_back(x, y);
        return changed;
    }
    // The crosshair's pixels with the pointer at (x, y): entry 0, hot spot 3, 5.
    static std::vector<std::pair<int, int>> crosshair_at(int x, int y)
    {
        const char* rows[] = { "...X...", "...X...", "...X...", "...X...", "..X.X..", "XX...XX",
            "..X.X..", "...X...", "...X...", "...X...", "...X..." };
        std::vector<std::pair<int, int>> p;
        for (int r = 0; r < 11; ++r)
            for (int c = 0; c < 7; ++c)
                if (rows[r][c] == 'X')
                    p.emplace_back(x - 3 + c, y - 5 + r);
        return p;
    }
};

TEST_F(PointerWaitTest, HeldButtonIsOnePressKeysAndSecondaryAreKeyEvents)
{
    host::HeadlessRunner run(wait_for_events, routine_options());
    run.move(100, 100);
    run.run_ms(300);
    ASSERT_TRUE(seen.events.empty());
    run.press();
    run.run_ms(500); // held over many polls
    ASSERT_EQ(seen.events.size(), 1u);
    EXPECT_EQ(seen.events[0].event, EVENT_PRESSED);
    run.release();
    run.run_ms(200);
    EXPECT_EQ(seen.events.size(), 1u);

    // A key ends one wait; the next wait does not return at once.
    run.key(host::PcKey { 0x1E, 'a' });
    run.run_ms(200);
    ASSERT_EQ(seen.events.size(), 2u);
    EXPECT_EQ(seen.events[1].event, EVENT_KEY);
    EXPECT_EQ(seen.events[1].key, 'a');
    run.run_ms(300);
    EXPECT_EQ(seen.events.size(), 2u);

    // The secondary button is the Space key, once per press.
    run.press(1);
    run.run_ms(300);
    run.release(1);
    run.run_ms(100);
    ASSERT_EQ(seen.events.size(), 3u);
    EXPECT_EQ(seen.events[2].event, EVENT_KEY);
    EXPECT_EQ(seen.events[2].key, 0x20);

    run.press();
    run.run_ms(100);
    ASSERT_EQ(seen.events.size(), 4u);
    EXPECT_EQ(seen.events[3].event, EVENT_PRESSED);
}

TEST_F(PointerWaitTest, CrosshairFollowsWithinTwoFramesAndLeavesThePictureAsItWas)
{
    host::HeadlessRunner run(wait_for_events, routine_options());
    run.move(100, 100);
    run.run_ms(300);
    EXPECT_EQ(changed_pixels(run.video_memory()).size(), crosshair_at(100, 100).size());
    struct Step {
        int x, y;
    };
    uint64_t worst_ticks = 0;
    for (Step s : { Step { 103, 100 }, Step { 103, 104 }, Step { 98, 99 }, Step { 60, 150 } }) {
        SCOPED_TRACE(testing::Message() << s.x << ", " << s.y);
        run.move(s.x, s.y);
        uint64_t moved = run.time_ticks();
        auto expected = crosshair_at(s.x, s.y);
        std::sort(expected.begin(), expected.end(), [](auto a, auto b) {
            return std::pair(a.second, a.first) < std::pair(b.second, b.first);
        });
        // Step through virtual time until the screen shows the crosshair at its new place
        // and nothing else changed.
        bool shown = false;
        while (run.time_ticks() - moved <= 4 * pc::FRAME_TICKS && !shown) {
            run.run_until(run.time_ticks() + pc::FRAME_TICKS / 20);
            shown = changed_pixels(run.video_memory()) == expected;
        }
        ASSERT_TRUE(shown);
        worst_ticks = std::max(worst_ticks, run.time_ticks() - moved);
        // Resting there changes nothing more.
        run.run_ms(100);
        EXPECT_EQ(changed_pixels(run.video_memory()), expected);
    }
    EXPECT_LE(worst_ticks, 2 * pc::FRAME_TICKS);
    RecordProperty("worst_crosshair_latency_ticks", int(worst_ticks));
    // A key ends the wait with the crosshair taken away: the picture is as it was.
    run.key(host::PcKey { 0x39, ' ' });
    run.run_ms(100);
    ASSERT_EQ(seen.events.size(), 1u);
    EXPECT_EQ(seen.events[0].key, ' ');
    EXPECT_TRUE(seen.events[0].picture_intact);
}

// The magnified display's relative movement, polled on the test thread.
class ZoomMovementTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pc::machine_power_on({ .time_of_day_ticks = 0 });
        reset_program_state(PAINT_PROGRAM);
        set_video_mode(9);
    }
    // Rests the stylus on picture pixel (x, y) in the normal display until the averaged
    // reading has settled there.
    static void settle_at(int x, int y)
    {
        pc::game_port_set_stylus(host::tablet_spot_x(x), host::tablet_spot_y(y));
        for (int i = 0; i < 12; ++i)
            read_tablet();
        ASSERT_EQ(tablet.tablet_x, x);
        ASSERT_EQ(tablet.tablet_y, y);
    }
    static void magnify_at(int16_t x, int16_t y)
    {
        tools.zoom_setting = 0xFF;
        enter_zoom_display();
        pointer.x = pointer.prev_x = x;
        pointer.y = pointer.prev_y = y;
        set_zoom_reference();
    }
    static void poll_times(int n)
    {
        for (int i = 0; i < n; ++i)
            poll_input();
    }
};

TEST_F(ZoomMovementTest, FourTabletUnitsMoveOnePixel)
{
    settle_at(100, 80);
    magnify_at(50, 40);
    struct Case {
        int tablet_x, tablet_y;
        int x, y; // the pointer afterwards
    };
    // clang-format off
    const Case cases[] = {
        {103, 80, 50, 40},   // 3 units: nothing
        {104, 80, 51, 40},   // 4 units from the reference: one pixel
        {107, 77, 51, 40},   // 3 units from the new reference (104, 80) each way
        {108, 76, 52, 39},   // 4 units each way
        {104, 76, 51, 39},   // 4 units back
        {100, 80, 50, 40},   // 4 units back and 4 down
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.tablet_x << ", " << c.tablet_y);
        pc::game_port_set_stylus(host::tablet_spot_x(c.tablet_x), host::tablet_spot_y(c.tablet_y));
        poll_times(12);
        ASSERT_EQ(tablet.tablet_x, c.tablet_x);
        EXPECT_EQ(pointer.x, c.x);
        EXPECT_EQ(pointer.y, c.y);
        // The view follows a pointer that left its shown place: it sits in column 20, row 12.
        if (c.x != 50 || c.y != 40) {
            EXPECT_EQ(draw.zoom_left, c.x - 20);
            EXPECT_EQ(draw.zoom_top, c.y - 12);
        }
    }
}

TEST_F(ZoomMovementTest, EdgeScrollingSpeedsUpAndStopsAtTheEdge)
{
    settle_at(0, 80);
    magnify_at(100, 40);
    pointer.edge_step_x = 6; // as after a relative move
    std::vector<int> xs;
    for (int i = 0; i < 20; ++i) {
        poll_input();
        xs.push_back(pointer.x);
    }
    // clang-format off
    const std::vector<int> expected = {99, 98, 97, 96, 95, 94,  92, 90, 88, 86, 84, 82,
                                       79, 76, 73, 70, 67, 64,  60, 56};
    // clang-format on
    EXPECT_EQ(xs, expected);
    poll_times(60);
    EXPECT_EQ(pointer.x, 0);
    EXPECT_EQ(pointer.y, 40);
    EXPECT_EQ(draw.zoom_left, 0);
}

TEST_F(ZoomMovementTest, EdgeReachedBeforeAnyMoveWaitsSixPolls)
{
    settle_at(319, 80);
    magnify_at(300, 40);
    std::vector<int> xs;
    for (int i = 0; i < 14; ++i) {
        poll_input();
        xs.push_back(pointer.x);
    }
    const std::vector<int> expected
        = { 300, 300, 300, 300, 300, 300, 301, 302, 303, 304, 305, 306, 308, 310 };
    EXPECT_EQ(xs, expected);
    poll_times(40);
    EXPECT_EQ(pointer.x, 319);
    EXPECT_EQ(draw.zoom_left, 280);
}

TEST_F(ZoomMovementTest, ViewFollowsThePointerInsideThePicture)
{
    struct Case {
        int16_t x, y;
        int left, top;
    };
    for (Case c : { Case { 0, 0, 0, 0 }, Case { 319, 199, 280, 175 }, Case { 150, 90, 130, 78 },
             Case { 10, 190, 0, 175 } }) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        pointer.x = c.x;
        pointer.y = c.y;
        zoom_follow();
        EXPECT_EQ(draw.zoom_left, c.left);
        EXPECT_EQ(draw.zoom_top, c.top);
    }
}

// The crosshair drawn and taken away on the test thread, over a picture of one colour.
class CrosshairTest : public ::testing::Test {
protected:
    static constexpr int BACKGROUND = 5; // inverted in exclusive-or: 10

    void SetUp() override
    {
        pc::machine_power_on({ .time_of_day_ticks = 0 });
        reset_program_state(PAINT_PROGRAM);
        set_video_mode(9);
        fill_screen(0x5555);
    }
    static int screen_pixel(int x, int y)
    {
        uint8_t b = pc::video_memory()[8192 * (y % 4) + 160 * (y / 4) + x / 2];
        return x % 2 ? b & 0x0F : b >> 4;
    }
    // Pixels that are not the background, row by row.
    static std::vector<std::pair<int, int>> changed()
    {
        std::vector<std::pair<int, int>> found;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 320; ++x)
                if (screen_pixel(x, y) != BACKGROUND) {
                    EXPECT_EQ(screen_pixel(x, y), 15 - BACKGROUND) << x << ", " << y;
                    found.emplace_back(x, y);
                }
        return found;
    }
    // The painted pixels of a picture given as rows of X and ., hot spot at (x, y).
    static std::vector<std::pair<int, int>> shape_at(
        std::initializer_list<const char*> rows, int hot_x, int hot_y, int x, int y)
    {
        std::vector<std::pair<int, int>> p;
        int r = 0;
        for (const char* row : rows) {
            for (int c = 0; row[c]; ++c)
                if (row[c] == 'X')
                    p.emplace_back(x - hot_x + c, y - hot_y + r);
            ++r;
        }
        return p;
    }
    static std::vector<std::pair<int, int>> crosshair_at(int x, int y)
    {
        return shape_at({ "...X...", "...X...", "...X...", "...X...", "..X.X..", "XX...XX",
                            "..X.X..", "...X...", "...X...", "...X...", "...X..." },
            3, 5, x, y);
    }
};

TEST_F(CrosshairTest, ShowsThePointerShapeAloneAndGivesTheToolItsModesBack)
{
    struct Case {
        const char* name;
        uint16_t active_brush;
        uint8_t brush_on, xor_mode, mirror_active, spray_active;
    };
    const Case cases[] = {
        { "menu: no modes", 0, 0, 0, 0, 0 },
        { "tool with mirror and spray", 0, 0, 0, MIRROR_HORIZONTAL | MIRROR_VERTICAL, 0xFF },
        { "tool with the 3 x 3 brush", 2, 1, 0, MIRROR_DIAGONAL, 0 },
        { "tool previewing in exclusive-or", 0, 0, 1, 0, 0xFF },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fill_screen(0x5555);
        brush.active_brush = c.active_brush;
        brush.brush_on = c.brush_on;
        draw.xor_mode = c.xor_mode;
        draw.mirror_active = c.mirror_active;
        draw.spray_active = c.spray_active;
        pointer.x = 100;
        pointer.y = 60;
        auto expected = c.active_brush == 2 ? shape_at({ "XXX", "XXX", "XXX" }, 1, 1, 100, 60)
                                            : crosshair_at(100, 60);
        std::sort(expected.begin(), expected.end(), [](auto a, auto b) {
            return std::pair(a.second, a.first) < std::pair(b.second, b.first);
        });
        // Every pixel of the shape inverted, no mirror image, nothing left out by spray.
        crosshair_show();
        EXPECT_EQ(pointer.crosshair_visible, 1);
        EXPECT_EQ(changed(), expected);
        // Shown again where it is: nothing changes.
        crosshair_show();
        EXPECT_EQ(changed(), expected);
        crosshair_hide();
        EXPECT_EQ(pointer.crosshair_visible, 0);
        EXPECT_TRUE(changed().empty());
        EXPECT_EQ(brush.brush_on, c.brush_on);
        EXPECT_EQ(draw.xor_mode, c.xor_mode);
        EXPECT_EQ(draw.mirror_active, c.mirror_active);
        EXPECT_EQ(draw.spray_active, c.spray_active);
        // Hiding twice draws nothing more.
        crosshair_hide();
        EXPECT_TRUE(changed().empty());
    }
}

TEST_F(CrosshairTest, MovesByTakingTheOldOneAway)
{
    pointer.x = 100;
    pointer.y = 60;
    crosshair_show();
    pointer.x = 102; // overlapping the old place
    pointer.y = 61;
    crosshair_show();
    EXPECT_EQ(pointer.prev_x, 102);
    EXPECT_EQ(pointer.prev_y, 61);
    auto expected = crosshair_at(102, 61);
    std::sort(expected.begin(), expected.end(),
        [](auto a, auto b) { return std::pair(a.second, a.first) < std::pair(b.second, b.first); });
    EXPECT_EQ(changed(), expected);
    crosshair_hide();
    EXPECT_TRUE(changed().empty());
}

TEST_F(CrosshairTest, MagnifiedCrosshairShadesTheCellsAndLeavesThePicture)
{
    // The picture: colour 3 everywhere, in a palette that is not the identity.
    std::memset(picture_copy(), 0x33, PICTURE_COPY_BYTES);
    for (int k = 0; k < 16; ++k)
        raster.picture_palette[k] = uint8_t((k + 7) % 16);
    pointer.x = pointer.prev_x = 150;
    pointer.y = pointer.prev_y = 90;
    tools.zoom_setting = 0xFF;
    enter_zoom_display();
    EXPECT_EQ(video.current_video_mode, 1);
    EXPECT_EQ(video.zoom_active, 0xFF);
    ASSERT_EQ(draw.zoom_left, 130);
    ASSERT_EQ(draw.zoom_top, 78);
    auto cell = [](int c, int r) { return pc::video_memory() + 80 * r + 2 * c; };
    const uint8_t picture_attribute = raster.picture_palette[3];
    const uint8_t a = raster.picture_palette[12]; // colour 3 inverted
    const uint8_t shade_attribute = uint8_t(a | ((uint8_t(~a) << 4) & 0x70));
    auto expect_view = [&](bool with_crosshair) {
        auto cross = crosshair_at(20, 12); // the pointer's cell
        for (int r = 0; r < 25; ++r)
            for (int c = 0; c < 40; ++c) {
                bool shaded = with_crosshair
                    && std::find(cross.begin(), cross.end(), std::pair(c, r)) != cross.end();
                ASSERT_EQ(cell(c, r)[0], shaded ? 0xB1 : 0xDB) << c << ", " << r;
                ASSERT_EQ(cell(c, r)[1], shaded ? shade_attribute : picture_attribute)
                    << c << ", " << r;
            }
    };
    expect_view(false);
    crosshair_show();
    expect_view(true);
    crosshair_hide();
    expect_view(false);
    for (uint32_t i = 0; i < PICTURE_COPY_BYTES; ++i)
        ASSERT_EQ(picture_copy()[i], 0x33) << "byte " << i;
}

} // namespace

// The window's input queue against the paint program's own pointer layer, polling under the
// main menu's raster split: presses, releases and keys arrive in the order they were made,
// each press where the mouse was when it was made, and a backlog of clicks on one spot is
// merged instead of replayed.
#include "host/input_queue.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/entry.h"
#include "core/paint/paint_main.h"
#include "display/raster.h"
#include "display/video.h"
#include "host/session.h"
#include "host/tablet_map.h"
#include "input/pointer.h"
#include "input/tablet.h"
#include "machine/machine.h"

namespace {

// What the program saw, in order: presses and releases of the primary button with the
// pointer's position, secondary presses, and keys.
struct Seen {
    uint16_t event = 0;
    int x = 0, y = 0;
    uint8_t key = 0;
    uint64_t tick = 0;
};
std::vector<Seen> seen;

void poll_and_note()
{
    reset_program_state(PAINT_PROGRAM);
    install_interrupts();
    set_video_mode(9);
    select_schedule(schedule_menu);
    tablet.primary_button = 0;
    for (;;) {
        poll_input();
        const uint16_t e = pointer.event;
        if (e == EVENT_PRESSED || e == EVENT_RELEASED || e == EVENT_SECONDARY || e == EVENT_KEY)
            seen.push_back(
                { e, pointer.x, pointer.y, e == EVENT_KEY ? pointer.key : uint8_t(0), pc::now() });
        // Each key takes a while, as the text tool's drawing and sound make it: 12 ms.
        if (e == EVENT_KEY)
            pc::cpu_delay(3'370);
    }
}

host::InputEvent move_to(int x, int y)
{
    return { .kind = host::InputKind::MOVE,
        .stylus_x = host::tablet_spot_x(x),
        .stylus_y = host::tablet_spot_y(y) };
}

host::InputEvent button(int x, int y, bool down, int which = 0)
{
    host::InputEvent e = move_to(x, y);
    e.kind = host::InputKind::BUTTON;
    e.button = which;
    e.down = down;
    return e;
}

host::InputEvent key(char c) { return { .kind = host::InputKind::KEY, .key = { 0, uint8_t(c) } }; }

class InputQueueTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        seen.clear();
        host::session_start_routine(poll_and_note, { .time_of_day_ticks = 0 });
        pc::game_port_set_stylus(host::tablet_spot_x(160), host::tablet_spot_y(100));
        run_ms(300); // the split running, the pointer settled in the middle
        seen.clear();
        queue.clear();
    }
    void TearDown() override { host::session_end(); }

    // Delivers and runs in millisecond slices, as the window does while input waits.
    void run_ms(double ms)
    {
        const uint64_t end = pc::now() + uint64_t(ms * pc::TIMER_HZ / 1000);
        while (pc::now() < end) {
            queue.deliver();
            host::session_run_until(pc::now() + pc::TIMER_HZ / 1000);
        }
    }
    // Runs until the queue is empty and the last event has been held; the machine time taken.
    double drain_ms(double limit_ms = 5'000)
    {
        const uint64_t start = pc::now();
        while (!queue.empty() && pc::now() - start < uint64_t(limit_ms * pc::TIMER_HZ / 1000))
            run_ms(1);
        const double taken = double(pc::now() - start) * 1000 / pc::TIMER_HZ;
        run_ms(50);
        return taken;
    }

    host::InputQueue queue;
};

TEST_F(InputQueueTest, EventsArriveInTheirOrderAndPressesWhereTheMouseWas)
{
    // All at once, as the X server hands over events that came while the window was busy.
    for (const host::InputEvent& e : { move_to(40, 30), button(40, 30, true), button(40, 30, false),
             key('x'), move_to(250, 150), button(250, 150, true), button(250, 150, false),
             button(250, 150, true, 1), button(250, 150, false, 1), key('y') })
        queue.push(e);
    drain_ms();
    struct Expected {
        uint16_t event;
        int x, y;
        uint8_t key;
    };
    const Expected expected[] = {
        { EVENT_PRESSED, 40, 30, 0 },
        { EVENT_RELEASED, 40, 30, 0 },
        { EVENT_KEY, -1, -1, 'x' },
        { EVENT_PRESSED, 250, 150, 0 },
        { EVENT_RELEASED, 250, 150, 0 },
        { EVENT_SECONDARY, 250, 150, 0 },
        { EVENT_KEY, -1, -1, 'y' },
    };
    // A key event is followed by a release as the history shifts (the button was up): those
    // are the pointer layer's own and left out here.
    std::vector<Seen> events;
    for (size_t i = 0; i < seen.size(); ++i)
        if (!(seen[i].event == EVENT_RELEASED && i > 0
                && (seen[i - 1].event == EVENT_KEY || seen[i - 1].event == EVENT_SECONDARY)))
            events.push_back(seen[i]);
    ASSERT_EQ(events.size(), std::size(expected));
    for (size_t i = 0; i < events.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(events[i].event, expected[i].event);
        if (expected[i].x >= 0) {
            EXPECT_EQ(events[i].x, expected[i].x);
            EXPECT_EQ(events[i].y, expected[i].y);
        }
        EXPECT_EQ(events[i].key, expected[i].key);
    }
}

// The undo keys take their turn among the input: after the keys typed before them (as the
// program read those), before what came after them; where nothing takes them they arrive as
// the keys Ctrl+Z and Ctrl+Y, and the Undo and Redo buttons as nothing.
TEST_F(InputQueueTest, TheUndoKeysComeInTheirTurnToTheEaselOrAsKeys)
{
    static std::vector<std::pair<bool, size_t>> taken; // redo, and how many keys were seen then
    static bool take = true;
    taken.clear();
    queue.undo_key = [](bool redo) {
        taken.push_back({ redo, seen.size() });
        return take;
    };
    const host::InputEvent undo { .kind = host::InputKind::UNDO_KEY, .key = { 0x2C, 0x1A } };
    host::InputEvent redo { .kind = host::InputKind::UNDO_KEY, .key = { 0x15, 0x19 } };
    redo.redo = true;
    for (const host::InputEvent& e : { key('a'), key('b'), undo, key('c'), redo })
        queue.push(e);
    drain_ms();
    ASSERT_EQ(taken.size(), 2u);
    EXPECT_FALSE(taken[0].first);
    EXPECT_EQ(taken[0].second, 2u) << "after a and b were read";
    EXPECT_TRUE(taken[1].first);
    EXPECT_EQ(taken[1].second, 3u) << "after c";
    std::string typed;
    for (const Seen& s : seen)
        if (s.event == EVENT_KEY)
            typed += char(s.key);
    EXPECT_EQ(typed, "abc") << "taken keys reach no program";

    // Refused, the keys are keys; the buttons beside the screen are nothing.
    seen.clear();
    taken.clear();
    take = false;
    const host::InputEvent button { .kind = host::InputKind::UNDO_BUTTON, .redo = true };
    for (const host::InputEvent& e : { undo, button, redo })
        queue.push(e);
    drain_ms();
    ASSERT_EQ(taken.size(), 3u);
    EXPECT_TRUE(taken[1].first) << "the Redo button asks for redo";
    typed.clear();
    for (const Seen& s : seen)
        if (s.event == EVENT_KEY)
            typed += char(s.key);
    EXPECT_EQ(typed, "\x1A\x19");
    queue.undo_key = nullptr;
}

TEST_F(InputQueueTest, AClickAfterKeysWaitsForAProgramThatTakesThemSlowly)
{
    // A word typed and a click to end it come in one burst: the click after every key, as
    // long as the program goes on taking them.
    for (char c : std::string("Pictavel"))
        queue.push(key(c));
    queue.push(button(100, 100, true));
    queue.push(button(100, 100, false));
    drain_ms();
    std::string typed;
    size_t pressed = seen.size();
    for (size_t i = 0; i < seen.size(); ++i) {
        if (seen[i].event == EVENT_KEY)
            typed += char(seen[i].key);
        if (seen[i].event == EVENT_PRESSED && pressed == seen.size())
            pressed = i;
    }
    EXPECT_EQ(typed, "Pictavel");
    ASSERT_LT(pressed, seen.size()) << "the press came";
    for (size_t i = pressed; i < seen.size(); ++i)
        EXPECT_NE(seen[i].event, EVENT_KEY) << "a key after the press";
    // And where the mouse was: the stylus went there only once the keys were taken, and
    // rested there until the program had read it.
    EXPECT_EQ(seen[pressed].x, 100);
    EXPECT_EQ(seen[pressed].y, 100);
}

TEST_F(InputQueueTest, ABacklogOfClicksOnOneSpotIsMergedKeepingWhetherItWasEven)
{
    for (int clicks : { 101, 100 }) {
        SCOPED_TRACE(clicks);
        seen.clear();
        queue.push(move_to(80, 60));
        for (int i = 0; i < clicks; ++i) {
            queue.push(button(80, 60, true));
            queue.push(button(80, 60, false));
        }
        queue.push(key(' '));
        const double taken = drain_ms();
        int presses = 0;
        for (const Seen& s : seen) {
            presses += s.event == EVENT_PRESSED;
            if (s.event == EVENT_PRESSED) {
                EXPECT_EQ(s.x, 80);
                EXPECT_EQ(s.y, 60);
            }
        }
        EXPECT_EQ(presses, clicks % 2 ? 1 : 2);
        ASSERT_FALSE(seen.empty());
        EXPECT_EQ(seen.back().event == EVENT_KEY ? seen.back().key : seen[seen.size() - 2].key, ' ')
            << "the key after the clicks";
        EXPECT_LT(taken, 200) << "milliseconds of machine time, not seconds";
    }
}

TEST_F(InputQueueTest, ClicksOnDifferentSpotsAreEachSeenWherever)
{
    // Fast clicks along a row, each on its own spot: none merged, none lost, none moved.
    for (int i = 0; i < 20; ++i) {
        queue.push(button(20 + 10 * i, 120, true));
        queue.push(button(20 + 10 * i, 120, false));
    }
    drain_ms();
    std::vector<int> pressed_at;
    for (const Seen& s : seen)
        if (s.event == EVENT_PRESSED) {
            pressed_at.push_back(s.x);
            EXPECT_EQ(s.y, 120);
        }
    ASSERT_EQ(pressed_at.size(), 20u);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(pressed_at[size_t(i)], 20 + 10 * i);
}

} // namespace

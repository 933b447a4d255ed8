// The live loop driven as a frontend drives it, on a simulated wall clock counted in
// microseconds of test time: the real programs run, the user's input arrives at given
// moments, and the test sees what the loop presents and when, and how far the machine's
// clock strays from the wall clock, in every state a user leaves the programs in.
#include "host/live_loop.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "apps/picture_convert.h"
#include "core/paint/paint_main.h"
#include "host/session.h"
#include "host/tablet_map.h"
#include "input/pointer.h"
#include "machine/machine.h"
#include "machine/pc.h"
#include "show/show_main.h"
#include "tests/tones.h"

namespace {

constexpr uint64_t MS = 1'000; // microseconds
constexpr uint64_t SECOND = 1'000'000;
constexpr uint64_t MINUTE = 60 * SECOND;
constexpr double FRAME_US = 1e6 * pc::FRAME_TICKS / pc::TIMER_HZ;

host::InputEvent move_to(double x, double y)
{
    return { .kind = host::InputKind::MOVE,
        .stylus_x = host::tablet_spot_at_x(x),
        .stylus_y = host::tablet_spot_at_y(y) };
}

host::InputEvent button(double x, double y, bool down)
{
    host::InputEvent e = move_to(x, y);
    e.kind = host::InputKind::BUTTON;
    e.down = down;
    return e;
}

host::InputEvent key(const char* name)
{
    return { .kind = host::InputKind::KEY, .key = *host::key_from_name(name) };
}

void play_tones() { play_tones_until(pc::NEVER); }

// A frontend on a simulated clock: it hands the loop the events due, steps it, and goes on
// to the time the step asks for or the next event, whichever comes first.
class SimulatedFrontend {
public:
    struct Present {
        uint64_t us;
    };

    SimulatedFrontend(host::ProgramEntry entry, const std::filesystem::path& disk,
        const host::LiveLoopOptions& options = {}, bool routine = false)
        : loop(options)
    {
        pc::MachineConfig config;
        config.disk_dir = disk.string();
        config.fallback_dir = std::string(PICTAVEL_SOURCE_DIR) + "/assets";
        if (routine)
            host::session_start_routine(entry, config);
        else
            host::session_start(entry, config);
        loop.begin(now_us);
    }
    ~SimulatedFrontend() { host::session_end(); }

    void at(uint64_t us, const host::InputEvent& e)
    {
        // In time order, events of one moment in the order given.
        auto later = std::upper_bound(script.begin() + long(next_event), script.end(), us,
            [](uint64_t t, const auto& entry) { return t < entry.first; });
        script.insert(later, { us, e });
    }
    // A click of the left button on picture pixel (x, y), 80 ms long.
    void click_at(uint64_t us, double x, double y)
    {
        at(us, move_to(x, y));
        at(us, button(x, y, true));
        at(us + 80 * MS, button(x, y, false));
    }

    // Runs to `until_us`. Each present is noted, and `on_present` sees the screen.
    void run_until(uint64_t until_us)
    {
        int turns_at_once = 0;
        while (now_us < until_us) {
            while (next_event < script.size() && script[next_event].first <= now_us)
                loop.push(script[next_event++].second);
            const host::LiveStep step = loop.step(now_us);
            if (step.present) {
                presents.push_back({ now_us });
                if (on_present)
                    on_present(now_us);
            }
            if (step.state != host::SessionState::RUNNING)
                return;
            if (step.wake_us <= now_us) {
                ASSERT_LT(++turns_at_once, 10'000) << "the loop asks for no wait for ever";
                continue;
            }
            turns_at_once = 0;
            ++waits;
            uint64_t next = std::min(step.wake_us, until_us);
            if (next_event < script.size())
                next = std::min(next, std::max(now_us, script[next_event].first));
            now_us = next;
        }
    }
    // How far the machine's clock is behind the wall clock since the start, in seconds
    // (negative: ahead).
    double behind_s() const { return double(now_us) / SECOND - double(pc::now()) / pc::TIMER_HZ; }

    uint64_t now_us = 0;
    host::LiveLoop loop;
    std::vector<std::pair<uint64_t, host::InputEvent>> script; // in time order
    size_t next_event = 0;
    std::vector<Present> presents;
    uint64_t waits = 0; // times the frontend slept
    std::function<void(uint64_t)> on_present;
};

class LiveLoopTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        disk = std::filesystem::temp_directory_path()
            / ("pictavel_live_loop_" + std::to_string(getpid()) + "_"
                + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(disk);
        std::filesystem::create_directories(disk);
    }
    void TearDown() override { std::filesystem::remove_all(disk); }

    // Pictures A.PIC, B.PIC, ... each of one colour: 1, 2, ...
    void one_colour_pictures(int count)
    {
        for (int i = 0; i < count; ++i) {
            PcPicture picture;
            picture.page.fill(uint8_t((i + 1) * 0x11));
            const std::vector<uint8_t> bytes = pic_file_bytes(picture);
            std::ofstream(disk / (std::string(1, char('A' + i)) + ".PIC"), std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        }
    }

    std::filesystem::path disk;
};

// Which one-colour picture the screen shows whole (0 for A, ...), or -1.
int shown_picture(const pc::Frame& f)
{
    for (int i = 0; i < 4; ++i) {
        const uint32_t rgb = hardware_rgb(standard_palette[i + 1]);
        bool all = true;
        for (int y = 0; y < 200 && all; y += 7)
            for (int x = 0; x < 320 && all; x += 7)
                all = (uint32_t(f.rgb[y][x][0]) << 16 | uint32_t(f.rgb[y][x][1]) << 8
                          | f.rgb[y][x][2])
                    == rgb;
        if (all)
            return i;
    }
    return -1;
}

// The ways a user leaves the programs for a minute: nobody touching them, drawing without
// pause, a show running by itself, sound playing, and these mixed. The machine's clock keeps
// to the wall clock within 1 %, and is never more than two frames behind it.
TEST_F(LiveLoopTest, TheMachinesClockKeepsToTheWallClockInEveryState)
{
    one_colour_pictures(3);
    struct Case {
        const char* what;
        host::ProgramEntry entry;
        bool routine;
        std::function<void(SimulatedFrontend&)> user;
    };
    // Strokes round a circle in picture mode, one move a frame, from `from` for `length`.
    const auto draw = [](SimulatedFrontend& f, uint64_t from, uint64_t length) {
        f.at(from, button(160, 40, true));
        for (uint64_t t = 0; t < length; t += 16'667) {
            const double a = double(t) / SECOND * 2 * std::numbers::pi;
            f.at(from + t, move_to(160 + 60 * std::sin(a), 100 - 60 * std::cos(a)));
        }
        f.at(from + length, button(160, 40, false));
    };
    // The show's menu: a display time of 3 seconds, and Run.
    const auto run_show = [](SimulatedFrontend& f) {
        f.click_at(1 * SECOND, 300, 100);
        f.at(2'000 * MS, key("S"));
        f.at(2'300 * MS, key("3"));
        f.at(2'600 * MS, key("Esc"));
        f.at(3 * SECOND, key("R"));
    };
    const Case cases[] = {
        { "idle at the menu", pictavel_entry, false,
            [](SimulatedFrontend& f) { f.click_at(1 * SECOND, 300, 160); } },
        { "drawing", pictavel_entry, false,
            [&](SimulatedFrontend& f) {
                f.click_at(1 * SECOND, 300, 160);
                f.at(2 * SECOND, key("Space"));
                draw(f, 3 * SECOND, 57 * SECOND);
            } },
        { "a show with no input", slidora_entry, false, run_show },
        { "sound playing", play_tones, true, [](SimulatedFrontend&) {} },
        { "drawing and waiting by turns", pictavel_entry, false,
            [&](SimulatedFrontend& f) {
                f.click_at(1 * SECOND, 300, 160);
                f.at(2 * SECOND, key("Space"));
                draw(f, 3 * SECOND, 7 * SECOND);
                draw(f, 25 * SECOND, 5 * SECOND);
                f.at(31 * SECOND, key("Space"));
                draw(f, 45 * SECOND, 3 * SECOND);
            } },
        { "a show with a key now and then", slidora_entry, false,
            [&](SimulatedFrontend& f) {
                run_show(f);
                for (uint64_t t = 15 * SECOND; t < MINUTE; t += 7 * SECOND)
                    f.at(t, key("x"));
            } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SimulatedFrontend f(c.entry, disk, {}, c.routine);
        c.user(f);
        f.run_until(MINUTE);
        EXPECT_EQ(host::session_state(), host::SessionState::RUNNING);
        EXPECT_LE(std::abs(f.behind_s()), 0.01 * 60) << "the machine's minute against the wall's";
        EXPECT_LE(f.loop.pace().most_behind_ticks, 2 * pc::FRAME_TICKS) << "frames behind";
        EXPECT_EQ(f.loop.pace().stalls, 0u);
    }
}

// A host that stops (a debugger, a suspended laptop) for more than a second: the machine
// carries on from then, the time it missed gone, and is back in step at once. A shorter
// stop it makes up.
TEST_F(LiveLoopTest, AfterAStallOfOverASecondTheMachineCarriesOnFromThen)
{
    struct Case {
        uint64_t stall_us;
        uint64_t lost_us; // what the machine's clock is behind the wall's afterwards
    };
    const Case cases[] = { { 3 * SECOND, 3 * SECOND }, { 700 * MS, 0 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stall_us);
        SimulatedFrontend f(pictavel_entry, disk);
        f.click_at(1 * SECOND, 300, 160);
        f.run_until(5 * SECOND);
        f.now_us += c.stall_us; // the host was away
        f.run_until(f.now_us + SECOND);
        EXPECT_EQ(f.loop.pace().stalls, c.lost_us > 0 ? 1u : 0u);
        const double behind_us = f.behind_s() * SECOND - double(c.lost_us);
        EXPECT_LE(behind_us, 2 * FRAME_US) << "behind the wall clock after it";
        EXPECT_GE(behind_us, -0.2 * SECOND) << "ahead of it by no more than an idle slice";
    }
}

// A screen that does not change costs (almost) nothing: at the waiting menu the loop wakes
// a few times a second and presents nothing, and a move of the mouse is answered at once.
TEST_F(LiveLoopTest, TheWaitingMenuWakesSeldomAndAMoveEndsTheIdleAtOnce)
{
    SimulatedFrontend f(pictavel_entry, disk);
    f.click_at(1 * SECOND, 300, 160);
    f.run_until(5 * SECOND);
    const size_t presents = f.presents.size();
    const uint64_t waits = f.waits;
    f.run_until(15 * SECOND);
    EXPECT_EQ(f.presents.size(), presents) << "nothing to show";
    EXPECT_LE(f.waits - waits, 100u) << "wakes in ten seconds";
    f.at(15 * SECOND, move_to(250, 170));
    f.run_until(15 * SECOND + 1);
    ASSERT_GT(f.presents.size(), presents);
    EXPECT_EQ(f.presents[presents].us, 15 * SECOND) << "the crosshair moved at once";
}

// Fast moves while drawing: every move of the mouse, of 4 picture pixels and more, shows on
// the screen the moment it is made, the crosshair where the mouse went; none waits a frame
// for the machine to get there.
TEST_F(LiveLoopTest, EveryMoveOfFourPixelsAndMoreShowsAtOnce)
{
    struct Case {
        double radius; // picture pixels
        int steps; // moves a turn, one a frame
        bool settles; // the crosshair stands where each move went at once
    };
    // Faster than 10 pixels a frame (a stroke across the picture in half a second) the
    // machine cannot keep up in real time: the program's pointer, an average of four readings
    // after the stylus glided there, takes longer than a frame of its time. The first change
    // still shows at once, the last pixel a frame later.
    const Case cases[] = { { 40, 60, true }, { 60, 90, true }, { 80, 60, true }, { 100, 60, true },
        { 100, 40, false } };
    for (const Case& c : cases) {
        const double step = 2 * c.radius * std::sin(std::numbers::pi / c.steps);
        SCOPED_TRACE(std::to_string(step) + " pixels a move");
        ASSERT_GE(step, 4.0);
        SimulatedFrontend f(pictavel_entry, disk);
        f.click_at(1 * SECOND, 300, 160);
        f.at(2 * SECOND, key("Space"));
        f.at(2'500 * MS, move_to(160 + c.radius, 100));
        f.at(2'600 * MS, button(160 + c.radius, 100, true));
        const uint64_t start = 3 * SECOND;
        std::vector<uint64_t> moves;
        for (int i = 1; i <= 2 * c.steps; ++i) {
            const double a = 2 * std::numbers::pi * i / c.steps;
            const uint64_t t = start + uint64_t(i * 16'667);
            f.at(t, move_to(160 + c.radius * std::cos(a), 100 + c.radius * std::sin(a)));
            moves.push_back(t);
        }
        // Whether the pointer stands where each move went, at once.
        int unsettled = 0;
        for (size_t i = 0; i < moves.size(); ++i) {
            f.run_until(moves[i] + 1);
            const double a = 2 * std::numbers::pi * double(i + 1) / c.steps;
            const int x = std::clamp(int(160 + c.radius * std::cos(a)), 0, 319);
            const int y = std::clamp(int(100 + c.radius * std::sin(a)), 0, 199);
            unsettled += std::abs(pointer.x - x) > 0 || std::abs(pointer.y - y) > 0;
        }
        f.run_until(moves.back() + 16'667);
        int late = 0;
        for (uint64_t t : moves) {
            bool at_once = false;
            for (const SimulatedFrontend::Present& p : f.presents)
                at_once = at_once || p.us == t;
            late += !at_once;
        }
        EXPECT_EQ(late, 0) << "of " << moves.size() << " moves";
        if (c.settles) {
            EXPECT_EQ(unsettled, 0) << "of " << moves.size() << " moves";
        }
    }
}

// A show left alone: the instruction page goes on by itself after about ten seconds, and each
// picture of a display time of 3 stays about three seconds, on the wall clock.
TEST_F(LiveLoopTest, AShowLeftAloneKeepsItsTimesOnTheWallClock)
{
    one_colour_pictures(3);
    SimulatedFrontend f(slidora_entry, disk);
    f.click_at(1 * SECOND, 300, 100);
    f.at(2'000 * MS, key("S"));
    f.at(2'300 * MS, key("3"));
    f.at(2'600 * MS, key("Esc"));
    const uint64_t run = 3 * SECOND;
    f.at(run, key("R"));
    std::vector<std::pair<uint64_t, int>> pictures; // when each picture appeared
    f.on_present = [&](uint64_t us) {
        const int p = shown_picture(f.loop.frame());
        if (p >= 0 && (pictures.empty() || pictures.back().second != p))
            pictures.push_back({ us, p });
    };
    f.run_until(run + 25 * SECOND);
    ASSERT_GE(pictures.size(), 4u);
    const double page_s = double(pictures[0].first - run) / SECOND;
    EXPECT_GE(page_s, 8.0);
    EXPECT_LE(page_s, 11.0);
    for (size_t i = 1; i < pictures.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(pictures[i].second, int(i % 3));
        const double stayed_s = double(pictures[i].first - pictures[i - 1].first) / SECOND;
        EXPECT_GE(stayed_s, 2.7);
        EXPECT_LE(stayed_s, 3.3);
    }
}

// The show learns its calibration from the readings: with the tablet's corners offered to
// its first readings, the pointer stands where the mouse is from the first move on; without
// them it runs to the edges.
TEST_F(LiveLoopTest, TheShowsPointerFollowsTheMouseFromTheFirstMove)
{
    struct Case {
        bool sweep;
        bool follows;
    };
    for (const Case c : { Case { true, true }, Case { false, false } }) {
        SCOPED_TRACE(c.sweep ? "corners offered" : "no corners");
        host::LiveLoopOptions options;
        options.sweep_tablet = c.sweep;
        SimulatedFrontend f(slidora_entry, disk, options);
        f.click_at(1 * SECOND, 160, 100);
        f.at(2 * SECOND, move_to(100, 60));
        f.run_until(2'200 * MS);
        const bool there = std::abs(pointer.x - 100) <= 1 && std::abs(pointer.y - 60) <= 1;
        EXPECT_EQ(there, c.follows) << pointer.x << ", " << pointer.y;
        f.at(2'300 * MS, move_to(250, 170));
        f.run_until(2'500 * MS);
        const bool still = std::abs(pointer.x - 250) <= 1 && std::abs(pointer.y - 170) <= 1;
        EXPECT_EQ(still, c.follows) << pointer.x << ", " << pointer.y;
    }
}

} // namespace

// The show's wait on the DOS clock, run on the machine from chosen points of a second: how
// long it lasts for a number of seconds, and what ends it early.
#include <gtest/gtest.h>

#include "core/entry.h"
#include "host/headless.h"
#include "machine/machine.h"
#include "show/run_show.h"
#include "show/show_main.h"

namespace {

constexpr double TICKS_PER_SECOND = double(pc::TIMER_HZ);

struct WaitRun {
    uint16_t seconds = 0; // asked for
    double phase = 0; // how far into a second of the DOS clock the wait starts
    uint64_t start = 0, end = 0; // ticks
    uint16_t answer = 0xFFFF;
    bool done = false;
};
WaitRun wait_run;

// Waits for a change of the seconds, then `phase` of a second more, then wait_seconds.
void timed_wait()
{
    reset_program_state(SHOW_PROGRAM);
    const uint16_t first = read_seconds();
    while (read_seconds() == first) { }
    const uint64_t change = pc::now();
    while (double(pc::now() - change) < wait_run.phase * TICKS_PER_SECOND)
        read_seconds();
    wait_run.start = pc::now();
    wait_run.answer = wait_seconds(wait_run.seconds);
    wait_run.end = pc::now();
    wait_run.done = true;
    for (;;)
        read_seconds();
}

host::HeadlessOptions routine_options()
{
    host::HeadlessOptions options;
    options.entry_is_routine = true;
    options.machine.time_of_day_ticks = 0;
    return options;
}

double waited_seconds() { return double(wait_run.end - wait_run.start) / TICKS_PER_SECOND; }

} // namespace

TEST(WaitSecondsTest, NChangesOfTheSecondsLastBetweenNMinusOneAndNSeconds)
{
    struct Case {
        uint16_t seconds;
        double phase;
        double expected; // the rest of the second and n - 1 whole ones
    };
    const Case cases[] = {
        { 0, 0.5, 0.0 },
        { 1, 0.1, 0.9 },
        { 1, 0.9, 0.1 },
        { 2, 0.5, 1.5 },
        { 5, 0.05, 4.95 },
        { 5, 0.95, 4.05 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.seconds) + " seconds from " + std::to_string(c.phase));
        wait_run = { .seconds = c.seconds, .phase = c.phase };
        host::HeadlessRunner run(timed_wait, routine_options());
        run.run_ms(1'000.0 * (c.seconds + 3));
        ASSERT_TRUE(wait_run.done);
        EXPECT_EQ(wait_run.answer, 0) << "nothing ended it";
        // The DOS clock moves in steps of the BIOS's 18.2 Hz count: 55 ms either way.
        EXPECT_NEAR(waited_seconds(), c.expected, 0.06);
        EXPECT_GE(waited_seconds(), c.seconds > 0 ? c.seconds - 1.06 : 0.0);
        EXPECT_LE(waited_seconds(), c.seconds + 0.06);
    }
}

TEST(WaitSecondsTest, AKeyOrAHeldButtonEndsItAtOnceWithOne)
{
    struct Case {
        const char* what;
        const char* key; // typed half a second into the wait, or null
        int button; // pressed then, or -1
        uint16_t answer;
    };
    const Case cases[] = {
        { "a key", "a", -1, 1 },
        { "Esc", "Esc", -1, 1 },
        { "the left button", nullptr, 0, 1 },
        { "the right button", nullptr, 1, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        wait_run = { .seconds = 5, .phase = 0.2 };
        host::HeadlessRunner run(timed_wait, routine_options());
        run.run_ms(2'000);
        ASSERT_FALSE(wait_run.done);
        const uint64_t pressed = run.time_ticks();
        if (c.key != nullptr)
            ASSERT_TRUE(run.key(c.key));
        else
            run.press(c.button);
        run.run_ms(100);
        ASSERT_TRUE(wait_run.done);
        EXPECT_EQ(wait_run.answer, c.answer);
        EXPECT_LT(double(wait_run.end - pressed) / TICKS_PER_SECOND, 0.002) << "at once";
    }
    // Held before a wait of none, a button is what the last look finds: the answer is 1.
    wait_run = { .seconds = 0, .phase = 0.2 };
    host::HeadlessRunner run(timed_wait, routine_options());
    run.press(1);
    run.run_ms(2'000);
    ASSERT_TRUE(wait_run.done);
    EXPECT_EQ(wait_run.answer, 1);
    EXPECT_LT(waited_seconds(), 0.001);
}

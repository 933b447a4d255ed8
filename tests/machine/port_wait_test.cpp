// port_wait against the loop of port_in calls it stands for: the same answer, the same clock
// afterwards and the same interrupts on the way, on the ports whose reads it counts instead
// of making (the game port, the CRT status) and on one it cannot foresee.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "machine/machine.h"
#include "machine/pc.h"
#include "tests/machine/machine_fixture.h"

namespace {

using PortWaitTest = MachineTest;

// The ticks at which the timer interrupt was taken.
std::vector<uint64_t> timer_ticks;

void count_timer(pc::Registers&)
{
    timer_ticks.push_back(pc::now());
    pc::port_out(0x20, 0x20);
}

uint32_t loop_of_reads(uint16_t port, uint8_t mask, uint8_t until, uint32_t limit)
{
    uint32_t n = 0;
    while (n < limit && (pc::port_in(port) & mask) != until)
        ++n;
    return n;
}

struct Outcome {
    uint32_t answer = 0;
    uint64_t end_tick = 0;
    std::vector<uint64_t> interrupts;
};

TEST_F(PortWaitTest, CountsWhatTheLoopOfReadsWouldHaveRead)
{
    struct Case {
        const char* what;
        uint16_t port;
        uint8_t mask, until;
        uint32_t limit;
        bool fire; // fire the one-shots first
        double stylus;
    };
    // clang-format off
    const Case cases[] = {
        {"an axis running",               0x201, 0x01, 0,    3'000,   true,  1'250.5},
        {"the other axis",                0x201, 0x02, 0,    3'000,   true,  311},
        {"both idle",                     0x201, 0x0F, 0,    3'000,   true,  900},
        {"an axis past the limit",        0x201, 0x01, 0,    700,     true,  1'400},
        {"idle already",                  0x201, 0x01, 0,    3'000,   false, 900},
        {"a button that stays up",        0x201, 0x10, 0,    5'000,   false, 900},
        {"the retrace's start",           0x3DA, 0x08, 0x08, 100'000, false, 0},
        {"a line blanking's end",         0x3DA, 0x01, 0,    100'000, false, 0},
        {"a port nothing answers",        0x080, 0xFF, 0,    2'500,   false, 0},
        {"a timer port, read by reads",   0x042, 0x80, 0x80, 2'500,   false, 0},
    };
    // clang-format on
    for (const Case& c : cases) {
        Outcome outcomes[2];
        for (int fast = 0; fast < 2; ++fast) {
            SCOPED_TRACE(testing::Message() << c.what << (fast ? ", counted" : ", read by reads"));
            pc::machine_power_on({ .time_of_day_ticks = 0 });
            // The timer interrupt every 500 ticks, so that some land inside every wait.
            pc::set_vector(8, { .routine = count_timer });
            pc::port_out(0x43, 0x34);
            pc::port_out(0x40, uint8_t(500 & 0xFF));
            pc::port_out(0x40, uint8_t(500 >> 8));
            pc::port_out(0x43, 0xB6); // channel 2 counting, for the timer port's case
            pc::port_out(0x42, 0x33);
            pc::port_out(0x42, 0x05);
            pc::port_out(0x61, 0x01);
            run_until(3'137);
            timer_ticks.clear();
            pc::game_port_set_stylus(c.stylus, c.stylus * 0.5 + 100);
            if (c.fire)
                pc::port_out(0x201, 0);
            Outcome& o = outcomes[fast];
            pc::port_wait_by_single_reads(!fast);
            o.answer = fast ? pc::port_wait(c.port, c.mask, c.until, c.limit)
                            : loop_of_reads(c.port, c.mask, c.until, c.limit);
            pc::port_wait_by_single_reads(false);
            o.end_tick = pc::now();
            o.interrupts = timer_ticks;
        }
        SCOPED_TRACE(c.what);
        EXPECT_EQ(outcomes[1].answer, outcomes[0].answer);
        EXPECT_EQ(outcomes[1].end_tick, outcomes[0].end_tick);
        EXPECT_EQ(outcomes[1].interrupts, outcomes[0].interrupts);
        if (outcomes[0].answer > 1'000) {
            EXPECT_FALSE(outcomes[0].interrupts.empty()) << "interrupts fell inside the wait";
        }
    }
}

TEST_F(PortWaitTest, AnAxisWaitTakesTheStylusTimeAndAnswersItsReads)
{
    // Fired at tick t, a one-shot of 700.5 ticks reads 1 up to tick t + 700: the reads at
    // t + 1 to t + 700 find it running, the one at t + 701 finds it done.
    pc::game_port_set_stylus(700.5, 10);
    pc::port_out(0x201, 0);
    const uint64_t fired = pc::now();
    EXPECT_EQ(pc::port_wait(0x201, 0x01, 0, 3'000), 700u);
    EXPECT_EQ(pc::now(), fired + 701);
    // Past its limit the wait gives the limit, after exactly that many reads.
    pc::game_port_set_stylus(2'000, 10);
    pc::port_out(0x201, 0);
    const uint64_t again = pc::now();
    EXPECT_EQ(pc::port_wait(0x201, 0x01, 0, 1'500), 1'500u);
    EXPECT_EQ(pc::now(), again + 1'500);
}

} // namespace

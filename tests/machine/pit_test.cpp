/*
 * Drives the timer chip through its I/O ports and checks when it interrupts, what its counter
 * reads and what level its output has. Each test programs a channel, takes pc::now() as the zero
 * point, moves the clock on with run_until and compares against ticks worked out from that point.
 * Channel 0 is watched through an interrupt handler that writes to the shared timer_log, which
 * SetUp clears before each test. Channel 2 is watched through latched counts and port 0x61, whose
 * bit 0 must be set for it to count.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

#include "machine/machine.h"
#include "machine/pc.h"
#include "tests/machine/machine_fixture.h"

namespace {

struct TimerLog {
    std::array<uint64_t, 64> ticks = {};
    // Goes on past the 64 stored ticks, so surplus interrupts still show in the count.
    size_t count = 0;
};
TimerLog timer_log;

// A program's timer handler: notes when it ran and ends the interrupt.
void counting_timer_handler(pc::Registers&)
{
    if (timer_log.count < timer_log.ticks.size())
        timer_log.ticks[timer_log.count] = pc::now();
    ++timer_log.count;
    // Without this end-of-interrupt command the controller would hold back later timer interrupts,
    // and the periodic tests would see just one.
    pc::port_out(0x20, 0x20);
}

class PitTest : public MachineTest {
protected:
    void SetUp() override
    {
        MachineTest::SetUp();
        timer_log = {};
        pc::set_vector(8, { .routine = counting_timer_handler });
    }
};

// Loads channel 0 with the control byte and a 16-bit count; returns the tick of the load.
uint64_t load_channel0(uint8_t control, uint16_t count)
{
    pc::port_out(0x43, control);
    // Low byte first, as both control bytes used here (0x30 and 0x36) select: 13,780 is 0x35D4, so
    // 0xD4 goes out, then 0x35. The high byte completes the load, so the tick is taken after it.
    pc::port_out(0x40, uint8_t(count & 0xFF));
    pc::port_out(0x40, uint8_t(count >> 8));
    return pc::now();
}

// Works on a channel set to low-then-high access. If an earlier latch is still unread, the command
// here changes nothing and the earlier count is returned.
uint16_t read_latched(uint16_t port, uint8_t latch_command)
{
    pc::port_out(0x43, latch_command);
    uint8_t low = pc::port_in(port);
    uint8_t high = pc::port_in(port);
    return uint16_t(low | (high << 8));
}

// A count loaded into channel 0, and the ticks it stands for: a count of 0 is 65,536.
class PitCountTest : public PitTest, public ::testing::WithParamInterface<uint16_t> {
protected:
    // Wider than the count itself, since 65,536 does not fit in 16 bits.
    uint32_t ticks() const { return GetParam() == 0 ? 65'536 : GetParam(); }
};

class PitOneShotTest : public PitCountTest { };
class PitSquareWaveTest : public PitCountTest { };

TEST_P(PitOneShotTest, OneShotCountInterruptsOnceAfterItsTicks)
{
    uint64_t load = load_channel0(0x30, GetParam());
    // Waits three counts and a little more, so a timer that wrongly repeated would be caught.
    run_until(load + 3 * uint64_t(ticks()) + 100);
    ASSERT_EQ(timer_log.count, 1u);
    EXPECT_EQ(timer_log.ticks[0], load + ticks());
}

TEST_P(PitSquareWaveTest, SquareWaveCountInterruptsEveryPeriod)
{
    uint64_t load = load_channel0(0x36, GetParam());
    // Stops halfway between the tenth and eleventh interrupts: for 1,331 that is 13,975 ticks
    // after the load, with the eleventh due at 14,641.
    run_until(load + 10 * uint64_t(ticks()) + ticks() / 2);
    ASSERT_EQ(timer_log.count, 10u);
    for (size_t k = 0; k < 10; ++k)
        EXPECT_EQ(timer_log.ticks[k], load + (k + 1) * ticks()) << "interrupt " << k;
}

INSTANTIATE_TEST_SUITE_P(Counts, PitOneShotTest,
    ::testing::Values(uint16_t(1'000), uint16_t(13'780), uint16_t(3), uint16_t(0)));
// The frame's count, the speaker tone's and the longest.
INSTANTIATE_TEST_SUITE_P(
    Counts, PitSquareWaveTest, ::testing::Values(uint16_t(19'886), uint16_t(1'331), uint16_t(0)));

TEST_F(PitTest, PowerOnTimerRunsAtTheBiosRate)
{
    // Nothing is programmed here, so the ticks are absolute: the fifth interrupt falls at 327,680,
    // ten ticks before the stop.
    run_until(5 * 65'536 + 10);
    ASSERT_EQ(timer_log.count, 5u);
    EXPECT_EQ(timer_log.ticks[0], 65'536u);
    EXPECT_EQ(timer_log.ticks[4], 5u * 65'536);
}

TEST_F(PitTest, ReloadingAOneShotRestartsIt)
{
    uint64_t first = load_channel0(0x30, 5'000);
    run_until(first + 2'000);
    uint64_t second = load_channel0(0x30, 5'000);
    // Runs well beyond both deadlines, so an interrupt left over from the first load would raise
    // the count to 2.
    run_until(second + 20'000);
    ASSERT_EQ(timer_log.count, 1u);
    EXPECT_EQ(timer_log.ticks[0], second + 5'000);
}

TEST_F(PitTest, MaskedInterruptWaitsUntilUnmasked)
{
    // Bit 0 of the interrupt mask holds back the timer's line; the channel itself goes on
    // counting.
    pc::port_out(0x21, 0x01);
    uint64_t load = load_channel0(0x30, 500);
    run_until(load + 2'000);
    EXPECT_EQ(timer_log.count, 0u);
    pc::port_out(0x21, 0x00);
    // Gives the pending interrupt a point at which to be taken before the log is checked.
    pc::port_in(0x80);
    EXPECT_EQ(timer_log.count, 1u);
}

TEST_F(PitTest, LatchFreezesTheCountUntilBothBytesAreRead)
{
    pc::port_out(0x61, 0x01); // channel 2 gate on
    pc::port_out(0x43, 0xB0); // channel 2, low then high, mode 0
    pc::port_out(0x42, 0x34);
    pc::port_out(0x42, 0x12);
    uint64_t load = pc::now();
    run_until(load + 100);
    pc::port_out(0x43, 0x80);
    uint64_t latched_at = pc::now();
    // Time passes before each byte is read, so live bytes would give themselves away: the counter
    // is at 0x1040 at load + 500 and at 0x0EB0 at load + 900.
    run_until(load + 500);
    uint8_t low = pc::port_in(0x42);
    run_until(load + 900);
    uint8_t high = pc::port_in(0x42);
    EXPECT_EQ(uint16_t(low | (high << 8)), 0x1234 - (latched_at - load));
    // The latch is released: the next reads follow the counter again.
    uint16_t live_low = pc::port_in(0x42);
    uint64_t read_at = pc::now();
    EXPECT_EQ(live_low, (0x1234 - (read_at - load)) & 0xFF);
}

TEST_F(PitTest, SecondLatchBeforeReadingKeepsTheFirst)
{
    pc::port_out(0x61, 0x01);
    pc::port_out(0x43, 0xB0);
    pc::port_out(0x42, 0x00);
    pc::port_out(0x42, 0x00);
    uint64_t load = pc::now();
    pc::port_out(0x43, 0x80);
    uint64_t first = pc::now();
    run_until(load + 300);
    // The second latch is sent inside read_latched, about 300 ticks on, and must not replace the
    // first. A loaded 0 counts down from 65,536, so the 16-bit subtraction wraps: one tick after
    // the load gives 0xFFFF.
    EXPECT_EQ(read_latched(0x42, 0x80), uint16_t(0 - (first - load)));
}

struct SingleByteAccess {
    const char* name;
    uint8_t control;
    uint8_t written;
    // The whole counter value after the single write, with the half not written taken as zero.
    uint16_t count;
    bool high_byte;
};
class PitSingleByteTest : public PitTest,
                          public ::testing::WithParamInterface<SingleByteAccess> { };

TEST_P(PitSingleByteTest, SingleByteAccessModesReadAndWriteOneHalf)
{
    const SingleByteAccess& c = GetParam();
    pc::port_out(0x61, 0x01);
    pc::port_out(0x43, c.control);
    pc::port_out(0x42, c.written);
    uint64_t load = pc::now();
    run_until(load + 50);
    pc::port_out(0x43, 0x80);
    // With 51 ticks gone, 0x00C8 has become 0x0095 and 0x3000 has become 0x2FCD, so the bytes
    // expected are 0x95 and 0x2F.
    uint16_t expected = uint16_t(c.count - (pc::now() - load));
    uint8_t byte = pc::port_in(0x42);
    EXPECT_EQ(byte, c.high_byte ? expected >> 8 : expected & 0xFF);
}
// clang-format off
INSTANTIATE_TEST_SUITE_P(Modes, PitSingleByteTest, ::testing::Values(
    SingleByteAccess {"LowByteOnly",  0x90, 0xC8, 0x00C8, false},   // channel 2, mode 0
    SingleByteAccess {"HighByteOnly", 0xA0, 0x30, 0x3000, true}),   // channel 2, mode 0
    [](const auto& each) { return std::string(each.param.name); });
// clang-format on

TEST_F(PitTest, LowGatePausesChannel2OneShot)
{
    pc::port_out(0x61, 0x01);
    pc::port_out(0x43, 0xB0);
    pc::port_out(0x42, 0x00);
    pc::port_out(0x42, 0x10); // 4,096
    uint64_t load = pc::now();
    run_until(load + 100);
    pc::port_out(0x61, 0x00);
    uint64_t paused = pc::now();
    run_until(paused + 1'000);
    uint16_t during_pause = read_latched(0x42, 0x80);
    EXPECT_EQ(during_pause, 0x1000 - (paused - load));
    pc::port_out(0x61, 0x01);
    uint64_t resumed = pc::now();
    run_until(resumed + 200);
    pc::port_out(0x43, 0x80);
    uint64_t latched = pc::now();
    // The count belongs to the latch sent just above, as the one in read_latched comes while that
    // is unread. The 1,000 ticks of the pause are not subtracted; just the two stretches with the
    // gate high are.
    EXPECT_EQ(read_latched(0x42, 0x80), 0x1000 - (paused - load) - (latched - resumed));
}

// OUT2 is visible in port 0x61 bit 5.
TEST_F(PitTest, Channel2SquareWaveShowsInPort61)
{
    pc::port_out(0x43, 0xB6); // channel 2, low then high, mode 3
    pc::port_out(0x42, 0xE8);
    pc::port_out(0x42, 0x03); // 1,000 ticks
    EXPECT_TRUE(pc::port_in(0x61) & 0x20) << "a low gate holds OUT2 high";
    pc::port_out(0x61, 0x01);
    uint64_t start = pc::now();
    // The wave is high for the first 500 ticks of each 1,000 and low for the rest. Probes keep two
    // ticks or more from an edge; 5,250 lies 250 ticks into the sixth period, hence high.
    struct Probe {
        uint32_t at;
        bool high;
    };
    for (Probe p :
        { Probe { 10, true }, Probe { 498, true }, Probe { 502, false }, Probe { 998, false },
            Probe { 1'002, true }, Probe { 1'600, false }, Probe { 5'250, true } }) {
        SCOPED_TRACE(p.at);
        run_until(start + p.at);
        EXPECT_EQ((pc::port_in(0x61) & 0x20) != 0, p.high);
    }
}

TEST_F(PitTest, OneShotOutputRisesAtTerminalCount)
{
    pc::port_out(0x61, 0x01);
    pc::port_out(0x43, 0xB0);
    pc::port_out(0x42, 0xF4);
    pc::port_out(0x42, 0x01); // 500 ticks
    uint64_t load = pc::now();
    // In mode 0 the output drops when the channel is programmed and stays low until the count runs
    // out, unlike the square wave, which starts high.
    EXPECT_FALSE(pc::port_in(0x61) & 0x20);
    run_until(load + 490);
    EXPECT_FALSE(pc::port_in(0x61) & 0x20);
    run_until(load + 510);
    EXPECT_TRUE(pc::port_in(0x61) & 0x20);
}

} // namespace

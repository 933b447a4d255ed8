#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "machine/game_port.h"
#include "machine/machine.h"
#include "machine/pc.h"
#include "tests/machine/machine_fixture.h"

namespace {

using GamePortTest = MachineTest;

constexpr int POLL_LIMIT = 100'000;

// The tablet reader's measurement of one axis, port by port: count 0 into channel 2 in
// mode 0, fire the one-shots, poll the axis bit, latch and read the count.
uint16_t measure_axis(uint8_t mask)
{
    pc::port_out(0x61, uint8_t((pc::port_in(0x61) | 0x01) & ~0x02));
    for (int i = 0; i < POLL_LIMIT && (pc::port_in(0x201) & 0x0F); ++i) { }
    pc::port_out(0x43, 0xB0);
    pc::disable_interrupts();
    pc::port_out(0x42, 0);
    pc::port_out(0x42, 0);
    pc::enable_interrupts();
    pc::port_out(0x201, 0);
    for (int i = 0; i < POLL_LIMIT && (pc::port_in(0x201) & mask); ++i) { }
    pc::disable_interrupts();
    pc::port_out(0x43, 0x80);
    uint8_t low = pc::port_in(0x42);
    uint8_t high = pc::port_in(0x42);
    pc::enable_interrupts();
    return uint16_t(0 - (low | (high << 8)));
}

TEST_F(GamePortTest, ElapsedCountIsStylusPositionPlusFixedOverhead)
{
    struct Case {
        double x, y;
    };
    for (Case c : { Case { 1, 1 }, Case { 200, 1'400 }, Case { 731, 95 }, Case { 1'400, 200 },
             Case { 4'000, 3'999 } }) {
        SCOPED_TRACE(c.x);
        pc::game_port_set_stylus(c.x, c.y);
        for (int repeat = 0; repeat < 3; ++repeat) {
            EXPECT_EQ(measure_axis(0x01), c.x + pc::GAME_PORT_MEASURE_OVERHEAD_TICKS);
            EXPECT_EQ(measure_axis(0x02), c.y + pc::GAME_PORT_MEASURE_OVERHEAD_TICKS);
        }
    }
}

TEST_F(GamePortTest, StylusRestsMidRangeUntilFirstMoved)
{
    // Inside a tablet's usual counts (200 to 1,400 with dead bands of 18 at each end), so
    // the first readings after power-on do not widen a calibration that starts there.
    for (uint8_t mask : { uint8_t(0x01), uint8_t(0x02) }) {
        SCOPED_TRACE(int(mask));
        uint16_t count = measure_axis(mask);
        EXPECT_GT(count, 218);
        EXPECT_LT(count, 1'382);
        EXPECT_EQ(measure_axis(mask), count);
    }
}

TEST_F(GamePortTest, LargerPositionMeasuresLonger)
{
    uint16_t previous = 0;
    for (double x : { 0.0, 2.0, 3.0, 50.0, 51.0, 900.0, 1'399.0, 1'400.0 }) {
        SCOPED_TRACE(x);
        pc::game_port_set_stylus(x, 10);
        uint16_t elapsed = measure_axis(0x01);
        EXPECT_GT(elapsed, previous);
        previous = elapsed;
    }
}

TEST_F(GamePortTest, GlidingStylusIsMeasuredWhereItIsWhenFired)
{
    pc::game_port_set_stylus(100, 1'000);
    uint64_t start = pc::now() + 1'000;
    pc::game_port_glide_stylus(300, 500, start, start + 10'000);
    struct Probe {
        uint64_t at;
        double x, y;
    };
    for (Probe p :
        { Probe { 500, 100, 1'000 }, Probe { 1'000, 100, 1'000 }, Probe { 6'000, 200, 750 },
            Probe { 8'500, 250, 625 }, Probe { 11'000, 300, 500 }, Probe { 40'000, 300, 500 } }) {
        SCOPED_TRACE(p.at);
        run_until(start - 1'000 + p.at);
        EXPECT_DOUBLE_EQ(pc::game_port_stylus_x(), p.x);
        EXPECT_DOUBLE_EQ(pc::game_port_stylus_y(), p.y);
        pc::port_out(0x201, 0); // fired at now(): the one-shot lasts the position there
        uint64_t fired = pc::now();
        double x = pc::game_port_stylus_x();
        // A port read costs a tick before it looks: these read at fired + x - 1 and fired + x.
        run_until(fired + uint64_t(std::ceil(x)) - 2);
        EXPECT_TRUE(pc::port_in(0x201) & 0x01) << "running until fired + x";
        EXPECT_FALSE(pc::port_in(0x201) & 0x01);
    }
}

TEST_F(GamePortTest, ButtonBitsReadZeroWhilePressed)
{
    struct Case {
        bool button0, button1;
        uint8_t bits;
    };
    for (Case c : { Case { false, false, 0xF0 }, Case { true, false, 0xE0 },
             Case { false, true, 0xD0 }, Case { true, true, 0xC0 } }) {
        SCOPED_TRACE(int(c.bits));
        pc::game_port_set_button(0, c.button0);
        pc::game_port_set_button(1, c.button1);
        EXPECT_EQ(pc::port_in(0x201) & 0xF0, c.bits);
    }
}

TEST_F(GamePortTest, UnconnectedAxesNeverReadHigh)
{
    pc::game_port_set_stylus(500, 500);
    EXPECT_EQ(pc::port_in(0x201) & 0x0F, 0) << "idle before the first firing";
    pc::port_out(0x201, 0xFF);
    EXPECT_EQ(pc::port_in(0x201) & 0x0F, 0x03);
    run_until(pc::now() + 600);
    EXPECT_EQ(pc::port_in(0x201) & 0x0F, 0);
}

} // namespace

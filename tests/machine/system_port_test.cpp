/*
 * Checks how port 0x61 reads back, what ports without a device return, and what an access costs in
 * time. Each test works through port_in and port_out on the fixture's machine.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "machine/machine.h"
#include "machine/pc.h"
#include "tests/machine/machine_fixture.h"

namespace {

using SystemPortTest = MachineTest;

TEST_F(SystemPortTest, GateAndSpeakerBitsReadBack)
{
    // Channel 2 in mode 0 without a count keeps OUT2 low, so bit 5 stays out of the way.
    pc::port_out(0x43, 0xB0);
    struct Case {
        uint8_t written;
        uint8_t low_bits;
    };
    // The later values set higher bits as well, to show that these do not leak into the result:
    // 0x22 has bit 5 set, yet the read must give 2 with bit 5 clear.
    for (Case c : { Case { 0x00, 0 }, Case { 0x01, 1 }, Case { 0x02, 2 }, Case { 0x03, 3 },
             Case { 0xFC, 0 }, Case { 0x4D, 1 }, Case { 0x22, 2 } }) {
        SCOPED_TRACE(int(c.written));
        pc::port_out(0x61, c.written);
        uint8_t read = pc::port_in(0x61);
        EXPECT_EQ(read & 0x03, c.low_bits);
        EXPECT_EQ(read & 0x20, 0) << "bit 5 is OUT2, not the written bit";
    }
}

TEST_F(SystemPortTest, SavedValueWrittenBackLeavesTheSpeakerAsItWas)
{
    // The value read can carry status bits besides the two control bits, and writing it back must
    // do no harm.
    uint8_t saved = pc::port_in(0x61);
    pc::port_out(0x61, uint8_t(saved | 0x03));
    pc::port_out(0x61, saved);
    EXPECT_EQ(pc::port_in(0x61), saved);
    EXPECT_EQ(pc::speaker_level(), 0);
}

TEST_F(SystemPortTest, UnmappedPortsReadFFAndIgnoreWrites)
{
    for (uint16_t port : { uint16_t(0x80), uint16_t(0x2F8), uint16_t(0x300), uint16_t(0x3B4),
             uint16_t(0x3F8), uint16_t(0x200), uint16_t(0x202), uint16_t(0x62) }) {
        SCOPED_TRACE(port);
        pc::port_out(port, 0x12);
        EXPECT_EQ(pc::port_in(port), 0xFF);
    }
}

TEST_F(SystemPortTest, EveryPortAccessCostsTime)
{
    uint64_t before = pc::now();
    for (int i = 0; i < 100; ++i)
        pc::port_in(0x201);
    // Exactly one tick per read; loops that step the clock by port accesses depend on this.
    EXPECT_EQ(pc::now() - before, 100u);
}

} // namespace

// A machine powered on for each test (for each case of a table of cases: TEST_P), with the
// time of day fixed, and ways to let virtual time pass the way a program does: delay loops
// and port reads.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "machine/machine.h"
#include "machine/pc.h"

class MachineTest : public ::testing::Test {
protected:
    void SetUp() override { power_on(); }
    // As each test starts; a test that compares two runs calls it again for the second.
    static void power_on() { pc::machine_power_on({ .time_of_day_ticks = 0 }); }
};

// Runs machine calls until the clock reaches `tick` (or just past it: a call's cost).
inline void run_until(uint64_t tick)
{
    while (pc::now() + 64 < tick)
        pc::cpu_delay(uint32_t(std::min<uint64_t>((tick - pc::now()) * 4 / 17, 1u << 24)));
    while (pc::now() < tick)
        pc::port_in(0x80); // nothing answers there: one tick per read
}

// A test that calls the programs' routines on its own thread has nobody to answer a wait it
// did not expect, such as a message line waiting for its key: the machine's run limit turns
// such a wait into a failure at once, where the test would otherwise hang until CTest's time
// limit. A fixture calls limit_waits after power-on and end_wait_limit in its TearDown.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

#include "machine/machine.h"

// More of the machine's time than any routine a test calls takes with its input given.
constexpr uint32_t TEST_WAIT_LIMIT_SECONDS = 60;

// Thrown out of the machine call that finds the limit passed: the test fails with this
// exception's text, and the routine's thread (the test's) unwinds as it does at a session's
// end.
inline void fail_the_waiting_test()
{
    throw std::runtime_error("the routine under test still ran after "
        + std::to_string(TEST_WAIT_LIMIT_SECONDS)
        + " s of the machine's time: it waits for input the test did not give");
}

inline void limit_waits()
{
    pc::set_park_hook(fail_the_waiting_test);
    pc::set_run_limit(pc::now() + uint64_t(TEST_WAIT_LIMIT_SECONDS) * pc::TIMER_HZ);
}

inline void end_wait_limit()
{
    pc::set_park_hook(nullptr);
    pc::set_run_limit(pc::NEVER);
}

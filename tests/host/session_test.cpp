// The session engine: slices end exactly at their limit, programs end with their codes,
// a parked program can be ended, and sessions follow one another in one process; a program
// deep in its own calls keeps its frames across parks and unwinds them all, and under
// AddressSanitizer a fault on the program's stack is still caught.
#include "host/session.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <array>
#include <memory>
#include <new>
#include <stdexcept>

#include "host/address_sanitizer.h"

#if PICTAVEL_ADDRESS_SANITIZER
#include <sanitizer/lsan_interface.h>
#endif

namespace {

constexpr uint16_t UNUSED_PORT = 0x3FF; // nothing answers: reads 0xFF for one tick each

// What the routines below saw; reset by each test's fixture.
struct Observed {
    uint64_t port_reads = 0;
    bool unwound = false;
    bool started = false;
    uint64_t exit_at_ticks = 0;
    int exit_code = 0;
    int disk_asks = 0;
    int deepest_frame = -1;
    int frames_unwound = 0;
    int frames_corrupted = 0;
    int caught_at_frame = -1;
};
// The routines take no arguments and return nothing, so this global is the one channel through
// which a test sets them up and reads back what they did.
Observed observed;

// Leaves only by an exception out of port_in, the loop's single call. A read is counted after
// port_in returns, so one that is cut short adds nothing.
void busy_wait_forever()
{
    observed.started = true;
    for (;;) {
        pc::port_in(UNUSED_PORT);
        ++observed.port_reads;
    }
}

// The destructor runs only if the program's stack is really unwound; a program merely abandoned
// while parked would leave the flag false.
struct UnwindMarker {
    ~UnwindMarker() { observed.unwound = true; }
};

void busy_wait_with_marker()
{
    UnwindMarker marker;
    busy_wait_forever();
}

void exit_at_tick()
{
    // The clock is tested before each read, so an exit tick of 0 throws without touching the port.
    while (pc::now() < observed.exit_at_ticks)
        pc::port_in(UNUSED_PORT);
    throw pc::ProgramExit { observed.exit_code };
}

void return_after_a_while()
{
    while (pc::now() < 5'000)
        pc::port_in(UNUSED_PORT);
}

void fail_unexpectedly()
{
    pc::port_in(UNUSED_PORT);
    throw std::runtime_error("broken on purpose");
}

// bad_alloc derives from std::exception just as runtime_error does, so its separate exit code
// shows that the session tells the two apart.
void run_out_of_memory()
{
    pc::port_in(UNUSED_PORT);
    throw std::bad_alloc();
}

void exit_through_dos()
{
    pc::Registers r;
    // AH = 4Ch selects the DOS terminate function and AL = 07h carries the exit code, hence the 7
    // expected below.
    r.ax = 0x4C07;
    pc::interrupt(0x21, r);
    observed.started = true; // never reached: 4Ch does not return
}

// A host whose disk folder never comes up to date (its storage does not answer).
bool disk_never_up_to_date()
{
    ++observed.disk_asks;
    return false;
}

// A directory search's start, which waits for the host's folder.
void search_the_disk()
{
    UnwindMarker marker;
    uint8_t area[128] = {};
    uint8_t pattern[] = "*.*";
    pc::Registers r;
    r.ax = 0x1A00;
    r.pointer = area;
    pc::interrupt(0x21, r);
    r = {};
    r.ax = 0x4E00;
    r.pointer = pattern;
    pc::interrupt(0x21, r);
    observed.started = true; // never reached while the folder is not up to date
}

// A program deep in its own calls: each frame keeps bytes of its own (which the sanitizer
// guards) across a park and checks them as it unwinds. It goes down THROWN_FRAMES, throws from
// the bottom to its top, where it catches, then goes down DEEP_FRAMES and waits there.
constexpr int THROWN_FRAMES = 100;
constexpr int DEEP_FRAMES = 400;

struct DeepError {
    int frame;
};

struct DeepFrame {
    explicit DeepFrame(int frame_depth)
        : depth(frame_depth)
    {
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = uint8_t(depth * 7 + int(i));
        observed.deepest_frame = std::max(observed.deepest_frame, depth);
    }
    ~DeepFrame()
    {
        for (size_t i = 0; i < bytes.size(); ++i)
            if (bytes[i] != uint8_t(depth * 7 + int(i))) {
                ++observed.frames_corrupted;
                break;
            }
        ++observed.frames_unwound;
    }
    int depth;
    std::array<uint8_t, 40> bytes {};
};

void go_down(int depth, int bottom, bool throw_at_bottom)
{
    DeepFrame frame(depth);
    pc::port_in(UNUSED_PORT); // a park in every frame, slices being one tick long
    if (depth < bottom)
        go_down(depth + 1, bottom, throw_at_bottom);
    else if (throw_at_bottom)
        throw DeepError { depth };
    else
        busy_wait_forever();
}

void go_deep()
{
    try {
        go_down(0, THROWN_FRAMES, true);
    } catch (const DeepError& e) {
        observed.caught_at_frame = e.frame;
    }
    observed.deepest_frame = -1;
    go_down(0, DEEP_FRAMES, false);
}

// Bytes that live across parks, then one written past their end: through a pointer, so that
// the address sanitizer's guards around them catch it, not a check of the array's bounds.
volatile size_t overflow_index = 0;

void overflow_after_parks()
{
    std::array<uint8_t, 32> bytes {};
    uint8_t* volatile write = bytes.data();
    for (int i = 0; i < 10; ++i)
        pc::port_in(UNUSED_PORT);
    write[overflow_index] = 1;
    busy_wait_forever();
}

// Memory that only a parked program's frames point to, freed as it unwinds.
[[maybe_unused]] void hold_memory_and_wait()
{
    std::array<std::unique_ptr<int[]>, 8> held;
    for (std::unique_ptr<int[]>& block : held)
        block = std::make_unique<int[]>(1'000);
    for (int i = 0; i < 100; ++i)
        pc::port_in(UNUSED_PORT);
    busy_wait_forever();
}

class SessionTest : public ::testing::Test {
protected:
    void SetUp() override { observed = {}; }
    // The session belongs to the process, not to the fixture, and several tests finish with their
    // program still parked; ending it here keeps it out of the next test.
    void TearDown() override { host::session_end(); }
    pc::MachineConfig config;
};

TEST_F(SessionTest, BusyWaitingProgramParksExactlyAtEachLimit)
{
    host::session_start(busy_wait_forever, config);
    EXPECT_FALSE(observed.started) << "the program must not run before the first slice";
    // clang-format off
    constexpr uint64_t LIMITS[] = {1, 100, 19'886, 19'887, 250'000, 1'193'182};
    // clang-format on
    for (uint64_t limit : LIMITS) {
        SCOPED_TRACE(limit);
        // Limits are absolute clock values, so each slice covers only the distance from the
        // previous one: 19,886 to 19,887 is a slice of a single tick.
        EXPECT_EQ(host::session_run_until(limit), host::SessionState::RUNNING);
        EXPECT_EQ(pc::now(), limit);
        EXPECT_EQ(host::session_state(), host::SessionState::RUNNING);
    }
    EXPECT_TRUE(observed.started);
}

TEST_F(SessionTest, RunForMillisecondsCountsFromTheLastLimit)
{
    host::session_start(busy_wait_forever, config);
    host::session_run_until(1'000);
    // 1,000 ms is one full TIMER_HZ of ticks, added to the limit of 1,000 already reached.
    host::session_run_for_ms(1000.0);
    EXPECT_EQ(pc::now(), 1'000u + pc::TIMER_HZ);
    host::session_run_for_ms(20.0); // 23,863.64 ticks, rounded
    EXPECT_EQ(pc::now(), 1'000u + pc::TIMER_HZ + 23'864u);
}

TEST_F(SessionTest, ProgramsEndWithTheirOwnCodes)
{
    struct Case {
        uint64_t exit_at_ticks;
        int code;
    };
    // clang-format off
    constexpr Case CASES[] = {{0, 0}, {10, 1}, {50'000, 3}, {300'000, 255}};
    // clang-format on
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.code);
        // Members left out of the braces return to their defaults, so nothing carries over from
        // the previous case.
        observed = { .exit_at_ticks = c.exit_at_ticks, .exit_code = c.code };
        host::session_start(exit_at_tick, config);
        EXPECT_EQ(host::session_run_until(1'000'000), host::SessionState::EXITED);
        EXPECT_EQ(host::session_exit_code(), c.code);
        uint64_t end_ticks = pc::now();
        // The routine notices its tick only between port reads, so it may end slightly late but
        // never early; the ten ticks are the slack allowed.
        EXPECT_GE(end_ticks, c.exit_at_ticks);
        EXPECT_LT(end_ticks, c.exit_at_ticks + 10);
        // An ended program stays ended and the clock stays where it stopped.
        EXPECT_EQ(host::session_run_until(2'000'000), host::SessionState::EXITED);
        EXPECT_EQ(pc::now(), end_ticks);
        // Ending a program that has already exited keeps its EXITED state and its code; ENDED is
        // for programs cut off while still running.
        host::session_end();
        EXPECT_EQ(host::session_state(), host::SessionState::EXITED);
        EXPECT_EQ(host::session_exit_code(), c.code);
    }
}

TEST_F(SessionTest, ProgramParkedBeforeItsExitDoesNotExitEarly)
{
    observed = { .exit_at_ticks = 100'000, .exit_code = 9 };
    host::session_start(exit_at_tick, config);
    // Parks 1,000 ticks short of the exit, so the pending exit code must not show yet.
    EXPECT_EQ(host::session_run_until(99'000), host::SessionState::RUNNING);
    EXPECT_EQ(host::session_run_until(101'000), host::SessionState::EXITED);
    EXPECT_EQ(host::session_exit_code(), 9);
}

TEST_F(SessionTest, RoutineEndsWithCodeZeroWhenItReturns)
{
    // The routine returns at about tick 5,000, between the two limits, so the first slice finds it
    // running and the second finds it finished.
    host::session_start_routine(return_after_a_while, config);
    EXPECT_EQ(host::session_run_until(4'000), host::SessionState::RUNNING);
    EXPECT_EQ(host::session_run_until(10'000), host::SessionState::EXITED);
    EXPECT_EQ(host::session_exit_code(), 0);
}

// A failure of the host is no choice of the program's: its own state, and a code of its own
// that neither program uses (the launcher takes 0 and 1 as the programs' wishes).
TEST_F(SessionTest, AnUnexpectedErrorOrRunningOutOfMemoryFailsTheSessionWithItsOwnCode)
{
    struct Case {
        host::ProgramEntry entry;
        int exit_code;
    };
    for (const Case& c : { Case { fail_unexpectedly, 70 }, Case { run_out_of_memory, 71 } }) {
        SCOPED_TRACE(c.exit_code);
        // The second case starts straight after the first has failed, with no session_end between
        // them.
        host::session_start(c.entry, config);
        EXPECT_EQ(host::session_run_until(1'000), host::SessionState::FAILED);
        EXPECT_EQ(host::session_exit_code(), c.exit_code);
    }
}

TEST_F(SessionTest, EndingAParkedProgramUnwindsIt)
{
    host::session_start(busy_wait_with_marker, config);
    host::session_run_until(5'000);
    EXPECT_FALSE(observed.unwound);
    host::session_end();
    // Checked directly after the call, so session_end has to finish the unwinding before it
    // returns.
    EXPECT_TRUE(observed.unwound);
    EXPECT_EQ(host::session_state(), host::SessionState::ENDED);
    uint64_t reads = observed.port_reads;
    EXPECT_EQ(host::session_run_until(10'000), host::SessionState::ENDED);
    EXPECT_EQ(observed.port_reads, reads) << "an ended program never runs again";
}

TEST_F(SessionTest, AProgramWaitingForTheHostsFolderParksEachSliceAndEndsWithTheSession)
{
    config.disk_up_to_date = disk_never_up_to_date;
    host::session_start(search_the_disk, config);
    for (int slice = 1; slice <= 3; ++slice) {
        SCOPED_TRACE(slice);
        const uint64_t start = pc::now();
        EXPECT_EQ(host::session_run_until(start + pc::TIMER_HZ), host::SessionState::RUNNING);
        EXPECT_EQ(observed.disk_asks, slice) << "one ask a slice";
        EXPECT_LT(pc::now() - start, pc::TIMER_HZ / 100)
            << "the slice ends at the wait, not its limit";
    }
    host::session_end();
    EXPECT_TRUE(observed.unwound);
    EXPECT_FALSE(observed.started);
    EXPECT_EQ(host::session_state(), host::SessionState::ENDED);
}

TEST_F(SessionTest, EndingIsSafeInEveryState)
{
    host::session_end(); // nothing started yet
    host::session_start(busy_wait_forever, config);
    // The entry function must not be called even to be ended: there is no stack to unwind yet.
    host::session_end(); // started but never run
    EXPECT_FALSE(observed.started);
    EXPECT_EQ(host::session_state(), host::SessionState::ENDED);
    host::session_end(); // twice
    EXPECT_EQ(host::session_state(), host::SessionState::ENDED);
}

TEST_F(SessionTest, ManySessionsInARowEachStartFromPowerOn)
{
    uint64_t first_reads = 0;
    for (int i = 0; i < 40; ++i) {
        SCOPED_TRACE(i);
        observed = {};
        // From the second pass on, this replaces a program still parked at 20,000 ticks, without a
        // session_end first.
        host::session_start(busy_wait_forever, config);
        EXPECT_EQ(pc::now(), 0u);
        EXPECT_EQ(host::session_run_until(20'000), host::SessionState::RUNNING);
        // The first pass sets the reference count; the later ones must match it exactly, so any
        // state leaking between sessions that shifts the timing shows up here.
        if (i == 0)
            first_reads = observed.port_reads;
        EXPECT_EQ(observed.port_reads, first_reads) << "every run must be the same";
    }
}

TEST_F(SessionTest, LoadingTheNextProgramKeepsTheMachineRunning)
{
    host::session_start(busy_wait_forever, config);
    host::session_run_until(30'000);
    // Passing false skips the power-on: the clock stays at 30,000, and the next limit of 40,000
    // gives the new program 10,000 ticks.
    host::session_start(busy_wait_forever, config, false);
    EXPECT_EQ(pc::now(), 30'000u);
    EXPECT_EQ(host::session_run_until(40'000), host::SessionState::RUNNING);
    EXPECT_EQ(pc::now(), 40'000u);
}

TEST_F(SessionTest, DosExitFunctionEndsTheProgramWithItsCode)
{
    host::session_start(exit_through_dos, config);
    EXPECT_EQ(host::session_run_until(100'000), host::SessionState::EXITED);
    EXPECT_EQ(host::session_exit_code(), 7);
    // Here the flag is set only after the interrupt call, so false means that the call never came
    // back.
    EXPECT_FALSE(observed.started);
}

// Ending a session unwinds every frame of a program deep in its calls, after hundreds of
// switches at every depth and an exception of its own thrown and caught on its stack, with the
// host throwing and catching on its own stack in between; every frame's locals are intact. A
// second round runs on a fresh stack, where the first one's left nothing behind.
TEST_F(SessionTest, EndingAProgramDeepInItsCallsUnwindsEveryFrameIntact)
{
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        observed = {};
        host::session_start(go_deep, config);
        uint64_t tick = 0;
        while (observed.deepest_frame < DEEP_FRAMES && tick < 10'000) {
            ASSERT_EQ(host::session_run_until(++tick), host::SessionState::RUNNING);
            if (tick % 50 == 0) {
                try {
                    throw std::runtime_error("the host's own");
                } catch (const std::runtime_error&) {
                }
            }
        }
        EXPECT_EQ(observed.caught_at_frame, THROWN_FRAMES);
        EXPECT_EQ(observed.frames_unwound, THROWN_FRAMES + 1);
        EXPECT_EQ(observed.deepest_frame, DEEP_FRAMES);
        host::session_run_until(tick + 1'000);
        host::session_end();
        EXPECT_EQ(host::session_state(), host::SessionState::ENDED);
        EXPECT_EQ(observed.frames_unwound, THROWN_FRAMES + 1 + DEEP_FRAMES + 1);
        EXPECT_EQ(observed.frames_corrupted, 0);
    }
}

// The address sanitizer knows the program's stack for one: bytes written past a local's end
// after parks are reported there as an overflow of that stack, and end the process.
TEST_F(SessionTest, AnOverflowOnTheProgramsStackIsCaughtAfterParks)
{
    if (!host::ADDRESS_SANITIZER)
        GTEST_SKIP() << "only the address sanitizer catches an overflow of a local";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    overflow_index = 32;
    EXPECT_DEATH(
        {
            host::session_start(overflow_after_parks, config);
            for (uint64_t tick = 1; tick <= 20; ++tick)
                host::session_run_until(tick);
        },
        "stack-buffer-overflow(.|\n)*is located in stack of thread T0(.|\n)*'bytes'.*overflows");
}

// What a parked program points to is no leak: the leak checker scans the program's stack as
// it does a thread's (and so at the process's end too, the program still parked).
TEST_F(SessionTest, WhatAParkedProgramHoldsIsNoLeak)
{
#if PICTAVEL_ADDRESS_SANITIZER
    host::session_start(hold_memory_and_wait, config);
    host::session_run_until(1'000);
    EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0);
#else
    GTEST_SKIP() << "only the leak checker looks";
#endif
}

// The program's stack is as big as the stack limit says: one that no address space holds is
// out of memory when the session starts, and the next one starts as ever.
TEST_F(SessionTest, AStackBiggerThanTheAddressSpaceIsOutOfMemory)
{
    struct rlimit limit = {};
    ASSERT_EQ(getrlimit(RLIMIT_STACK, &limit), 0);
    const struct rlimit before = limit;
    limit.rlim_cur = rlim_t(1) << 47; // the whole of a 64-bit process's addresses
    if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max < limit.rlim_cur)
        GTEST_SKIP() << "the stack limit cannot be raised so far";
    ASSERT_EQ(setrlimit(RLIMIT_STACK, &limit), 0);
    EXPECT_THROW(host::session_start(busy_wait_forever, config), std::bad_alloc);
    ASSERT_EQ(setrlimit(RLIMIT_STACK, &before), 0);
    host::session_start(busy_wait_forever, config);
    EXPECT_EQ(host::session_run_until(1'000), host::SessionState::RUNNING);
    EXPECT_TRUE(observed.started);
}

} // namespace

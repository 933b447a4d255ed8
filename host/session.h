// The session engine: runs one program of the system on its own thread, in slices that
// the host hands out ("run until virtual time T"). Exactly one of the two threads runs at
// any time, so a run is repeatable to the byte. Used by the headless runner, the window
// and the tests.
#pragma once

#include <cstdint>

#include "machine/machine.h"

namespace host {

// A program's entry: the system's entry code. It ends through DOS function 4Ch.
using ProgramEntry = void (*)();

enum class SessionState : uint8_t {
    IDLE, // no program started
    RUNNING, // parked between slices, ready to go on
    EXITED, // the program ended through DOS; `session_exit_code` holds its code
    ENDED, // the host ended it early (window closed, test finished)
    FAILED, // it stopped on an error of the host (out of memory, an internal error):
            // `session_exit_code` holds EXIT_OUT_OF_MEMORY or EXIT_INTERNAL_ERROR
};

// Starts `entry` on a new program thread. With `power_on` the machine is switched on
// anew with `config`; without it the program is loaded into the running machine (the
// launcher hands the screen from one program to the next). The program does not run
// until the first `session_run_until`.
void session_start(ProgramEntry entry, const pc::MachineConfig& config, bool power_on = true);

// Lets the program run until the clock reaches `tick`, or until it ends. Returns its state.
SessionState session_run_until(uint64_t tick);
SessionState session_run_for_ms(double ms);

SessionState session_state();
int session_exit_code();

// Ends the program early: the program thread unwinds from inside its current machine
// call to its top, and its context is freed. Safe to call in any state.
void session_end();

// Runs `f` on the program thread inside the session (for tests that call system routines
// that wait on the machine): starts a session whose entry is `f` followed by DOS exit 0.
void session_start_routine(ProgramEntry routine, const pc::MachineConfig& config);

} // namespace host

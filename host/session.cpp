// The session engine: one program that runs only between a hand-off from the host and its
// next park, on a context of its own (host/program_context.h), so the host and the program
// never run at the same time and need no locking.
#include "host/session.h"

#include <errno.h> // program_invocation_short_name

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <new>

#include "host/exit_codes.h"
#include "host/png_file.h"
#include "host/program_context.h"
#include "machine/machine.h"

namespace host {

namespace {

    struct Session {
        SessionState state = SessionState::IDLE;
        int exit_code = 0;
        ProgramEntry entry = nullptr;
        ProgramEntry routine = nullptr; // session_start_routine's routine, run by its wrapper
        uint64_t limit_ticks = 0; // the last run limit handed out
        bool limit_set = false;
    };

    Session session;

    // Called by the machine's core from inside a machine call once the clock has reached the
    // run limit. In the program it hands control back and waits for the next slice; anywhere
    // else (the host calling the machine between sessions) it returns at once.
    void park() { context_park(); }

    // The top of the program's context: runs the entry from the first slice on and records
    // how it ended, which the host sees when its hand-off returns.
    void program_main()
    {
        SessionState state = SessionState::ENDED;
        int code = 0;
        try {
            if (!pc::session_end_requested()) {
                session.entry();
                state = SessionState::EXITED; // returning from the entry is DOS's INT 20h
            }
        } catch (const pc::ProgramExit& e) {
            state = SessionState::EXITED;
            code = e.code;
        } catch (const pc::SessionEnded&) {
            state = SessionState::ENDED;
        } catch (const std::bad_alloc&) {
            std::fprintf(
                stderr, "%s: the program stopped: out of memory\n", program_invocation_short_name);
            state = SessionState::FAILED;
            code = EXIT_OUT_OF_MEMORY;
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s: the program stopped on an internal error: %s\n",
                program_invocation_short_name, e.what());
            state = SessionState::FAILED;
            code = EXIT_INTERNAL_ERROR;
        } catch (...) {
            std::fprintf(stderr, "%s: the program stopped on an internal error\n",
                program_invocation_short_name);
            state = SessionState::FAILED;
            code = EXIT_INTERNAL_ERROR;
        }
        session.state = state;
        session.exit_code = code;
    }

    // A routine ends the way a program does, through DOS function 4Ch with code 0. Should
    // the routine have taken vector 21h away, it ends all the same.
    void routine_wrapper()
    {
        session.routine();
        pc::Registers r;
        r.ax = 0x4C00;
        pc::interrupt(0x21, r);
        throw pc::ProgramExit { 0 };
    }

} // namespace

void session_start(ProgramEntry entry, const pc::MachineConfig& config, bool power_on)
{
    session_end();
    if (power_on) {
        pc::machine_power_on(config);
        pc::set_print_picture_hook(print_picture_png);
    } else {
        pc::machine_load_program();
    }
    pc::set_park_hook(park);
    // Nothing runs until the first slice sets a real limit; a limit of "now" parks the
    // program at its first machine call if it is ever let go without one.
    pc::set_run_limit(pc::now());
    session.state = SessionState::RUNNING;
    session.exit_code = 0;
    session.entry = entry;
    session.limit_ticks = pc::now();
    session.limit_set = false;
    context_create(program_main);
}

void session_start_routine(ProgramEntry routine, const pc::MachineConfig& config)
{
    session.routine = routine;
    session_start(routine_wrapper, config, true);
}

SessionState session_run_until(uint64_t tick)
{
    if (session.state != SessionState::RUNNING)
        return session.state;
    session.limit_ticks = tick;
    session.limit_set = true;
    pc::set_run_limit(tick);
    context_resume();
    return session.state;
}

// Slices counted from the last limit rather than from the clock, so that a machine call
// that overshoots a limit by a few ticks does not shift every later slice.
SessionState session_run_for_ms(double ms)
{
    uint64_t base = session.limit_set ? session.limit_ticks : pc::now();
    int64_t ticks = std::llround(ms * pc::TIMER_HZ / 1000.0);
    return session_run_until(base + uint64_t(std::max<int64_t>(0, ticks)));
}

SessionState session_state() { return session.state; }

int session_exit_code() { return session.exit_code; }

void session_end()
{
    if (context_exists()) {
        if (session.state == SessionState::RUNNING) {
            // The program is parked (or not yet started): the machine call it is in throws
            // SessionEnded as soon as it wakes, and the program unwinds to its top.
            pc::request_session_end();
            context_resume();
        }
        context_destroy();
        pc::machine_end_session();
    }
    if (session.state == SessionState::RUNNING)
        session.state = SessionState::ENDED;
}

} // namespace host

// The session engine as the web version builds it, its program on a fiber, run under Node.js:
// a program parked in its machine call for many slices, however deep, unwinds to its top
// when the session is ended early, every object on its way destroyed; a program's DOS exit
// comes out with its code; one session after another runs on a fiber of its own. Prints
// each failed check and ends with 1 when any failed.
#include <cstdio>

#include "host/session.h"
#include "machine/machine.h"

namespace {

int failures = 0;

void check(bool ok, const char* what)
{
    if (!ok) {
        std::printf("FAILED: %s\n", what);
        ++failures;
    }
}

int destroyed = 0;
int reached_bottom = 0;
bool polling = true; // never cleared: the program polls until its session is ended

struct Guard {
    ~Guard() { ++destroyed; }
};

// A program that polls the game port for ever, `depth` calls down, a guard in each call.
constexpr int DEPTH = 50;
void poll_deep(int depth)
{
    Guard guard;
    if (depth > 0) {
        poll_deep(depth - 1);
        return;
    }
    ++reached_bottom;
    while (polling)
        pc::port_in(0x201);
}

void deep_program() { poll_deep(DEPTH); }

// A program that runs a while and ends through DOS with code 7.
void exiting_program()
{
    pc::cpu_delay(100'000);
    pc::Registers r;
    r.ax = 0x4C07;
    pc::interrupt(0x21, r);
}

} // namespace

int main()
{
    // Ended early after a thousand slices: the program unwinds from its machine call through
    // all its calls, each guard destroyed, and the session says it was ended.
    for (int round = 0; round < 2; ++round) {
        destroyed = 0;
        reached_bottom = 0;
        host::session_start(deep_program, {});
        for (int i = 0; i < 1'000; ++i)
            check(host::session_run_for_ms(1.0) == host::SessionState::RUNNING,
                "the polling program runs slice after slice");
        check(reached_bottom == 1, "the program went down once and stayed there");
        host::session_end();
        check(destroyed == DEPTH + 1, "ending the session destroyed every guard on the way up");
        check(host::session_state() == host::SessionState::ENDED, "the session was ended");
    }

    host::session_start(exiting_program, {});
    host::SessionState state = host::SessionState::RUNNING;
    for (int i = 0; i < 1'000 && state == host::SessionState::RUNNING; ++i)
        state = host::session_run_for_ms(1.0);
    check(state == host::SessionState::EXITED, "the program ended through DOS");
    check(host::session_exit_code() == 7, "with the code it gave");
    host::session_end();

    // A session ended before its first slice never runs its program.
    reached_bottom = 0;
    host::session_start(deep_program, {});
    host::session_end();
    check(reached_bottom == 0, "a session ended at once never ran");
    check(host::session_state() == host::SessionState::ENDED, "and is ended");

    std::printf("%s\n",
        failures ? "session on a fiber: checks failed" : "session on a fiber: all checks passed");
    return failures ? 1 : 0;
}

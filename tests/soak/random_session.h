// Long random sessions: a program driven by random stylus moves, presses of both buttons and
// keys (its menus' keys most often), names typed and one-off disk and printer faults, as a
// headless script made up step by step. After each step the program must still be running
// (or have ended through its own Exit screen) and still look at its input; at the end of each
// session its Exit must still end it. A session that fails leaves its script, which replays
// it step for step under `--headless --script`.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/session.h"

namespace soak {

// What the soak knows of a program: how to start it, which keys its menus take, and how a
// user ends it from wherever they are.
struct SoakProgram {
    const char* name; // "pictavel"
    host::ProgramEntry entry;
    std::string_view menu_keys; // the keys of its menus and screens, drawn most often
    // Script lines that open Exit and choose DOS on it, from the program's menu; the program
    // must then end with code 0.
    std::vector<std::string> exit_lines;
    // Script lines that bring the program a step nearer its menu from any screen (leave a
    // screen, end a tool, answer a message), tried between attempts at Exit.
    std::vector<std::string> recover_lines;
    // A touch that ends what only a button ends (a title, a message, a typing run), added to
    // every other recovery: where the stylus lands depends on the session (the show learns
    // its calibration from the stylus), and a touch that lands on an entry would open it
    // again at each attempt.
    std::vector<std::string> touch_lines;
};

// The programs: the paint program and the picture show.
std::vector<const SoakProgram*> soak_programs();

struct SoakOptions {
    uint64_t seed = 1;
    int sessions = 0; // how many sessions; 0: as many as fit in `wall_seconds`
    double wall_seconds = 0; // with sessions 0: keep starting sessions for this long
    int min_steps = 20, max_steps = 300; // each session's length, chosen at random
    std::string work_dir; // disk folders go here (a fresh one for each session)
    std::string failure_dir; // the script of a failed session goes here
    std::string assets_dir; // the shipped title pictures; empty: none
    double step_wall_limit_seconds = 300; // one step taking longer is a program that hangs
    bool verbose = false; // one line per session
    // Every frame's end compares video memory, and a frame that changed though the program
    // never took the memory's address since the last fails the session (pc.h's video_memory).
    bool compare_every_frame = false;
};

struct SoakReport {
    int sessions = 0;
    int64_t steps = 0;
    int ended_by_play = 0; // sessions whose random steps found Exit themselves
    int exits_checked = 0; // sessions whose Exit was tried at the end, and ended them
    double virtual_seconds = 0;
    double wall_seconds = 0;
    int failures = 0;
    std::vector<std::string> failure_scripts; // where the failed sessions' scripts went
    std::vector<std::string> failure_reasons;
};

// Runs random sessions of `program` as `options` say.
SoakReport run_random_sessions(const SoakProgram& program, const SoakOptions& options);

// The random script lines of one step of a session of `program` (also for tests of the
// generator): `random` is the session's generator state.
std::vector<std::string> random_step(const SoakProgram& program, uint64_t& random);

} // namespace soak

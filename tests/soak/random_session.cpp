// Random sessions of a program through the headless runner; see random_session.h.
#include "tests/soak/random_session.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "core/paint/paint_main.h"
#include "host/headless.h"
#include "machine/machine.h"
#include "show/show_main.h"

namespace soak {

namespace {

    namespace fs = std::filesystem;
    using Clock = std::chrono::steady_clock;

    // How long a program may go without looking at its input after a step, and how often Exit
    // is tried (with the way back to the menu between) before the session counts as stuck.
    constexpr double ANSWER_MS = 5'000;
    constexpr double ANSWER_SLICE_MS = 100;
    constexpr int EXIT_ATTEMPTS = 8;

    // Keys without a character of their own, the keys that leave or confirm, the DOS errors a
    // one-off fault may bring, and the characters of the names typed (odd ones included).
    constexpr const char* NAMED_KEYS[] = { "Tab", "Up", "Down", "Left", "Right", "Home", "End",
        "PgUp", "PgDn", "Ins", "Del", "F1", "F2", "F5", "F10", "Ctrl-C", "Ctrl-Z" };
    constexpr const char* CONTROL_KEYS[] = { "Esc", "Enter", "Space", "Backspace" };
    constexpr int DOS_ERRORS[] = { 2, 3, 4, 5, 6, 15, 83 };
    constexpr const char* NAME_CHARACTERS = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcxyz_-$.:\\*?";

    uint64_t next(uint64_t& state)
    {
        // splitmix64: a small generator whose whole state is one number, so a session's
        // seed is all it takes to make it again.
        uint64_t z = (state += 0x9E37'79B9'7F4A'7C15);
        z = (z ^ (z >> 30)) * 0xBF58'476D'1CE4'E5B9;
        z = (z ^ (z >> 27)) * 0x94D0'49BB'1331'11EB;
        return z ^ (z >> 31);
    }

    int below(uint64_t& state, int n) { return int(next(state) % uint64_t(n)); }

    std::string key_line(char c)
    {
        if (c == ' ')
            return "key Space";
        return std::string("key ") + c;
    }

    std::string wait_line(uint64_t& r)
    {
        constexpr int WAITS_MS[] = { 0, 20, 60, 150, 300, 600, 1'200 };
        return "wait " + std::to_string(WAITS_MS[below(r, int(std::size(WAITS_MS)))]);
    }

    std::string spot(uint64_t& r)
    {
        return std::to_string(below(r, 320)) + " " + std::to_string(below(r, 200));
    }

    // A button: the first more often, as a hand uses it.
    int button(uint64_t& r) { return below(r, 10) < 7 ? 0 : 1; }

    const SoakProgram PAINT = {
        .name = "pictavel",
        .entry = pictavel_entry,
        // The tool menu's keys (tools, commands, swatches, the brush strip, the hidden keys),
        // and what its screens answer to: storage entries, Yes and No, digits, Return.
        .menu_keys = "DdPpLlKkRr~`VvXxOoQq=FfTtMmZzAaCc-EeSsBb?/+IiNn;:<>12345678!@#$%^&*YyHh0",
        .exit_lines = { "key i", "wait 600", "key d", "wait 800" },
        // Buttons let go; Esc leaves a screen or cancels a name; Space leaves what Esc does not
        // (the pattern editor's painting) and, on the menu, starts picture mode, from which
        // Exit's key works; button 1 ends a typing run and answers a message, whichever
        // button the title screen made the primary one.
        .recover_lines = { "up", "up 1", "key Esc", "wait 500", "key Space", "wait 500" },
        .touch_lines = { "move 300 160", "wait 200", "click 1", "wait 800" },
    };

    const SoakProgram SHOW = {
        .name = "slidora",
        .entry = slidora_entry,
        // The show menu's entries, Set Display Time's digits, Insert's C for the next page,
        // the Exit screen's keys (P and V back to the paint program, D and E to DOS).
        .menu_keys = "RrIiDdSs0123456789CcPpVvEe",
        .exit_lines = { "key Esc", "wait 600", "key d", "wait 800" },
        // Buttons let go; Esc stops a show or leaves an entry (and on the menu opens Exit,
        // which Space then cancels); the right button stops a show whichever is primary, and
        // as the primary one touches the middle of the work area, where no entry is unless
        // the calibration the show learned from the stylus is far off.
        .recover_lines = { "up", "up 1", "key Esc", "wait 600", "key Space", "wait 600" },
        .touch_lines = { "move 160 80", "wait 200", "click 1", "wait 800" },
    };

    // The script file of the session under way, written line by line as it runs, so that a
    // step that hangs leaves it complete.
    struct ScriptFile {
        std::ofstream out;
        std::string path;
        void add(const std::vector<std::string>& more)
        {
            for (const std::string& line : more)
                out << line << '\n';
            out.flush();
        }
    };

    // Ends the process when one step runs longer than its limit in wall time: the program then
    // hangs without making machine calls, or in an endless loop the runner never leaves.
    struct Watchdog {
        std::atomic<int64_t> deadline_ms { 0 }; // 0: no step under way
        std::atomic<bool> stop { false };
        std::string script_path;
        std::thread thread;

        static int64_t now_ms()
        {
            return std::chrono::duration_cast<std::chrono::milliseconds>(
                Clock::now().time_since_epoch())
                .count();
        }
        void start()
        {
            thread = std::thread([this] {
                while (!stop) {
                    const int64_t d = deadline_ms;
                    if (d != 0 && now_ms() > d) {
                        std::fprintf(stderr,
                            "soak: a step runs too long: the program hangs; its script is %s\n",
                            script_path.c_str());
                        std::fflush(stderr);
                        std::_Exit(3);
                    }
                    std::this_thread::sleep_for(std::chrono::milliseconds(200));
                }
            });
        }
        ~Watchdog()
        {
            stop = true;
            if (thread.joinable())
                thread.join();
        }
    };

    struct Session {
        const SoakProgram& program;
        host::HeadlessRunner runner;
        ScriptFile& script;
        std::string output_dir;
        std::string failure;
        bool ended_by_play = false;

        // Runs script lines; false with `failure` set when the runner refuses one.
        bool run(const std::vector<std::string>& step)
        {
            script.add(step);
            std::string text;
            for (const std::string& line : step)
                text += line + '\n';
            host::Script parsed;
            std::string error;
            if (!host::parse_script(text, parsed, error)) {
                failure = "the soak made a line the runner refuses: " + error;
                return false;
            }
            for (const host::ScriptCommand& c : parsed.commands)
                if (!runner.run_command(c, output_dir, error)) {
                    failure = "a command failed: " + error;
                    return false;
                }
            return true;
        }

        // One step, after which the program must still run and have looked at its input
        // since the step began (or have ended through its own Exit).
        bool step(const std::vector<std::string>& lines)
        {
            const uint64_t polls = pc::input_polls();
            return run(lines) && still_answers(polls);
        }

        bool still_answers(uint64_t polls)
        {
            if (!check_state())
                return false;
            if (ended_by_play)
                return true;
            for (double waited = 0; waited < ANSWER_MS; waited += ANSWER_SLICE_MS) {
                if (pc::input_polls() != polls)
                    return true;
                script.add({ "wait " + std::to_string(int(ANSWER_SLICE_MS)) });
                runner.run_ms(ANSWER_SLICE_MS);
                if (!check_state())
                    return false;
                if (ended_by_play)
                    return true;
            }
            failure = "the program stopped looking at its input for "
                + std::to_string(int(ANSWER_MS)) + " ms";
            return false;
        }

        bool check_state()
        {
            switch (runner.state()) {
            case host::SessionState::RUNNING:
                return true;
            case host::SessionState::EXITED:
                if (runner.exit_code() == 0 || runner.exit_code() == 1) {
                    ended_by_play = true;
                    return true;
                }
                failure = "the program ended with code " + std::to_string(runner.exit_code());
                return false;
            default:
                failure = "the program stopped with code " + std::to_string(runner.exit_code())
                    + " (an error of the host)";
                return false;
            }
        }

        // Exit, tried from wherever the session left the program, with the way back to the menu
        // between the attempts.
        bool exit_ends_it()
        {
            for (int attempt = 0; attempt < EXIT_ATTEMPTS; ++attempt) {
                script.add({ "# Exit, attempt " + std::to_string(attempt + 1) });
                if (!run(program.exit_lines) || !check_state())
                    return false;
                if (ended_by_play)
                    break;
                std::vector<std::string> recover = program.recover_lines;
                if (attempt % 2 == 0)
                    recover.insert(
                        recover.end(), program.touch_lines.begin(), program.touch_lines.end());
                if (!run(recover) || !check_state())
                    return false;
                if (ended_by_play)
                    break;
            }
            if (!ended_by_play) {
                failure = "Exit no longer ends the program";
                return false;
            }
            return true;
        }
    };

} // namespace

std::vector<std::string> random_step(const SoakProgram& program, uint64_t& r)
{
    const int roll = below(r, 100);
    if (roll < 36) {
        // A key: the menus' keys most of the time.
        const int kind = below(r, 20);
        std::string key;
        if (kind < 14)
            key = key_line(program.menu_keys[size_t(below(r, int(program.menu_keys.size())))]);
        else if (kind < 17)
            key = std::string("key ") + CONTROL_KEYS[below(r, int(std::size(CONTROL_KEYS)))];
        else if (kind < 19)
            key = key_line(char(0x21 + below(r, 0x7E - 0x21 + 1)));
        else
            key = std::string("key ") + NAMED_KEYS[below(r, int(std::size(NAMED_KEYS)))];
        return { key, wait_line(r) };
    }
    if (roll < 54) {
        if (below(r, 2) == 0)
            return { "move " + spot(r), wait_line(r) };
        return { "glide " + spot(r) + " " + std::to_string(20 + below(r, 600)) };
    }
    if (roll < 72)
        return { "click " + std::to_string(button(r)), wait_line(r) };
    if (roll < 78) {
        const std::string b = std::to_string(button(r));
        return { "down " + b, "wait 60",
            "glide " + spot(r) + " " + std::to_string(50 + below(r, 400)),
            "glide " + spot(r) + " " + std::to_string(50 + below(r, 400)), "up " + b,
            wait_line(r) };
    }
    if (roll < 82)
        return { (below(r, 2) ? "down " : "up ") + std::to_string(button(r)), wait_line(r) };
    if (roll < 90)
        return { "wait " + std::to_string(300 + below(r, 4'000)) };
    if (roll < 96) {
        std::string name;
        const int length = 1 + below(r, 9);
        for (int i = 0; i < length; ++i)
            name += NAME_CHARACTERS[below(r, int(std::string_view(NAME_CHARACTERS).size()))];
        return { "type " + name, "wait 50", "key Enter", wait_line(r) };
    }
    // Now and then a disk or printer that fails once, or a full disk, and the way back.
    switch (below(r, 6)) {
    case 0:
        return { "disk fault " + std::to_string(below(r, 13)) + " 1 after "
            + std::to_string(below(r, 4)) };
    case 1:
        return { "disk error " + std::to_string(DOS_ERRORS[below(r, int(std::size(DOS_ERRORS)))])
            + " 1 after " + std::to_string(below(r, 4)) };
    case 2:
        return { "disk full " + std::to_string(below(r, 40'000)) };
    case 3:
        return { "disk ok" };
    case 4: {
        constexpr const char* FAULTS[] = { "nopaper", "error", "timeout" };
        return { std::string("printer ") + FAULTS[below(r, 3)] + " after "
            + std::to_string(below(r, 30'000)) };
    }
    default:
        return { "printer ready" };
    }
}

std::vector<const SoakProgram*> soak_programs() { return { &PAINT, &SHOW }; }

SoakReport run_random_sessions(const SoakProgram& program, const SoakOptions& options)
{
    SoakReport report;
    const Clock::time_point started = Clock::now();
    fs::create_directories(options.work_dir);
    fs::create_directories(options.failure_dir);
    Watchdog watchdog;
    watchdog.start();
    uint64_t seeds = options.seed;
    for (int n = 0;; ++n) {
        const double elapsed = std::chrono::duration<double>(Clock::now() - started).count();
        if (options.sessions > 0 ? n >= options.sessions : elapsed >= options.wall_seconds)
            break;
        const uint64_t seed = next(seeds);
        uint64_t r = seed;
        const fs::path dir
            = fs::path(options.work_dir) / (std::string(program.name) + "-" + std::to_string(seed));
        fs::remove_all(dir);
        fs::create_directories(dir / "disk");
        ScriptFile script;
        script.path = (fs::path(options.failure_dir)
            / (std::string(program.name) + "-" + std::to_string(seed) + ".txt"))
                          .string();
        script.out.open(script.path);
        script.add({ std::string("# A random session of ") + program.name + ", seed "
            + std::to_string(seed) + ". Replay it with: " + program.name
            + " --headless --script THIS --disk EMPTY_FOLDER" });
        watchdog.script_path = script.path;

        host::HeadlessOptions run_options;
        run_options.machine.disk_dir = (dir / "disk").string();
        run_options.machine.print_dir = (dir / "prints").string();
        run_options.machine.fallback_dir = options.assets_dir;
        run_options.output_dir = dir.string();
        bool ok = true;
        int64_t steps = 0;
        double virtual_seconds = 0;
        bool played_out = false;
        pc::video_compare_every_frame(options.compare_every_frame);
        {
            Session session { program, host::HeadlessRunner(program.entry, run_options), script,
                dir.string(), "", false };
            const int length
                = options.min_steps + below(r, options.max_steps - options.min_steps + 1);
            for (int i = 0; i < length && ok && !session.ended_by_play; ++i) {
                watchdog.deadline_ms
                    = Watchdog::now_ms() + int64_t(options.step_wall_limit_seconds * 1000);
                ok = session.step(random_step(program, r));
                ++steps;
            }
            played_out = session.ended_by_play;
            if (ok && !played_out) {
                watchdog.deadline_ms
                    = Watchdog::now_ms() + int64_t(options.step_wall_limit_seconds * 1000);
                ok = session.exit_ends_it();
            }
            watchdog.deadline_ms = 0;
            virtual_seconds = double(session.runner.time_ticks()) / pc::TIMER_HZ;
            if (ok && pc::video_changes_untaken() > 0) {
                ok = false;
                session.failure = std::to_string(pc::video_changes_untaken())
                    + " frames changed with video memory's address not taken since the last";
            }
            if (!ok) {
                report.failure_reasons.push_back(session.failure);
                script.add({ "# failed here: " + session.failure });
            }
        }
        script.out.close();
        ++report.sessions;
        report.steps += steps;
        report.virtual_seconds += virtual_seconds;
        if (!ok) {
            ++report.failures;
            report.failure_scripts.push_back(script.path);
            std::fprintf(stderr, "soak: %s session %llu failed after %lld steps: %s; script %s\n",
                program.name, (unsigned long long)seed, (long long)steps,
                report.failure_reasons.back().c_str(), script.path.c_str());
        } else {
            if (played_out)
                ++report.ended_by_play;
            else
                ++report.exits_checked;
            fs::remove(script.path);
            fs::remove_all(dir);
        }
        if (options.verbose)
            std::printf("%s session %d (seed %llu): %lld steps, %.0f virtual s, %s\n", program.name,
                n, (unsigned long long)seed, (long long)steps, virtual_seconds,
                !ok              ? "FAILED"
                    : played_out ? "ended by its own Exit"
                                 : "Exit ended it");
    }
    report.wall_seconds = std::chrono::duration<double>(Clock::now() - started).count();
    return report;
}

} // namespace soak

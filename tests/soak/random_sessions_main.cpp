// random_sessions: runs long random sessions of the programs (random_session.h) and says how
// they went. `random_sessions --sessions 4 --seed 1` runs four sessions of each program;
// `--minutes 60` keeps starting sessions for an hour, shared among the programs; `--program
// pictavel` takes one program; `--compare-every-frame` fails a session whose frames changed
// where the program had not taken video memory's address. Exit code 0 when no session failed, 1
// when one did (its script is in the failure folder), 2 for wrong arguments.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "tests/soak/random_session.h"

namespace {

void usage()
{
    std::fprintf(stderr,
        "usage: random_sessions [--program NAME] [--sessions N | --minutes M] [--seed S]\n"
        "                       [--steps MIN MAX] [--work DIR] [--failures DIR] [--assets DIR]\n"
        "                       [--compare-every-frame] [--verbose]\n");
}

} // namespace

int main(int argc, char** argv)
{
    soak::SoakOptions options;
    std::string only;
    double minutes = 0;
    const std::string tmp = std::filesystem::temp_directory_path().string();
    options.work_dir = tmp + "/pictavel-soak";
    options.failure_dir = ".";
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&]() -> const char* {
            if (i + 1 >= argc) {
                usage();
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--program")
            only = value();
        else if (a == "--sessions")
            options.sessions = std::atoi(value());
        else if (a == "--minutes")
            minutes = std::atof(value());
        else if (a == "--seed")
            options.seed = std::strtoull(value(), nullptr, 10);
        else if (a == "--steps") {
            options.min_steps = std::atoi(value());
            options.max_steps = std::atoi(value());
        } else if (a == "--work")
            options.work_dir = value();
        else if (a == "--failures")
            options.failure_dir = value();
        else if (a == "--assets")
            options.assets_dir = value();
        else if (a == "--compare-every-frame")
            options.compare_every_frame = true;
        else if (a == "--verbose")
            options.verbose = true;
        else {
            usage();
            return 2;
        }
    }
    if ((options.sessions <= 0) == (minutes <= 0) || options.min_steps < 1
        || options.max_steps < options.min_steps) {
        usage();
        return 2;
    }
    std::vector<const soak::SoakProgram*> programs;
    for (const soak::SoakProgram* p : soak::soak_programs())
        if (only.empty() || only == p->name)
            programs.push_back(p);
    if (programs.empty()) {
        std::fprintf(stderr, "random_sessions: no program %s\n", only.c_str());
        return 2;
    }
    options.wall_seconds = minutes * 60 / double(programs.size());
    int failures = 0;
    for (const soak::SoakProgram* p : programs) {
        const soak::SoakReport r = soak::run_random_sessions(*p, options);
        std::printf("%s: %d sessions, %lld steps, %.2f virtual hours in %.2f wall hours; "
                    "%d ended by their own Exit, %d by Exit at the end; %d failed\n",
            p->name, r.sessions, (long long)r.steps, r.virtual_seconds / 3600,
            r.wall_seconds / 3600, r.ended_by_play, r.exits_checked, r.failures);
        for (size_t i = 0; i < r.failure_scripts.size(); ++i)
            std::printf(
                "  failed: %s (%s)\n", r.failure_reasons[i].c_str(), r.failure_scripts[i].c_str());
        failures += r.failures;
    }
    std::error_code ec;
    std::filesystem::remove(options.work_dir, ec); // empty when every session passed
    return failures == 0 ? 0 : 1;
}

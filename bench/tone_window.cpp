// A window whose program plays a tone that changes its pitch every 200 ms, for the live loop's
// pace while sound plays (bench/window_pace.sh): the speaker through timer channel 2, on the
// window's machine, for the seconds given, then the pace line of the window's log.
// Usage: tone_window [SECONDS]
#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/session.h"
#include "host/window.h"
#include "machine/machine.h"
#include "machine/pc.h"
#include "tests/tones.h"

namespace {

uint64_t play_ticks = 60ull * pc::TIMER_HZ;

void play_tones() { play_tones_until(play_ticks); }

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1)
        play_ticks = uint64_t(std::atof(argv[1]) * pc::TIMER_HZ);
    host::WindowOptions options;
    options.title = "Pictavel tones";
    options.log_pace = true;
    std::string error;
    if (!host::window_open(options, error)) {
        std::fprintf(stderr, "tone_window: %s\n", error.c_str());
        return 1;
    }
    host::session_start_routine(play_tones, {});
    host::window_run_session();
    host::window_close();
    return 0;
}

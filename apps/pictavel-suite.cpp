// The launcher: the command file that alternates the suite's two programs, on one machine
// in one window. The paint program runs first; its exit code 1 asks for the picture show,
// whose code 1 asks for the paint program again; code 0 ends the launcher with code 0.
// Closing the window ends it at once, also with code 0.
#include <cstdio>

#include "apps/app_options.h"
#include "core/paint_main.h"

namespace {

constexpr AppDescription SUITE = {
    .name = "pictavel-suite",
    .title = "Pictavel",
    .summary = "The Pictavel suite: the paint program pictavel, and on its way out to the\n"
               "picture show the show program slidora, taking turns in one window as their\n"
               "exit codes ask (1: the other program, 0: the end). With --headless the\n"
               "script drives the paint program.",
};

constexpr int EXIT_TO_OTHER_PROGRAM = 1;

} // namespace

int main(int argc, char** argv)
{
    AppOptions options;
    if (int code = parse_app_options(argc, argv, SUITE, options); code >= 0)
        return code;
    if (options.headless)
        return run_app_headless(SUITE, pictavel_entry, options);
    if (!open_app_window(SUITE, options))
        return EXIT_NO_WINDOW;
    int code = run_in_window(pictavel_entry, options, true);
    if (code == EXIT_TO_OTHER_PROGRAM) {
        // FIXME: the picture show is not built yet; once it is, it runs here with
        // power_on false, and its code 1 starts the paint program again.
        close_app_window();
        std::fprintf(stderr, "pictavel-suite: the picture show is not part of this build yet\n");
        return code;
    }
    close_app_window();
    return code < 0 ? 0 : code;
}

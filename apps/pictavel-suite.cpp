// The launcher: the command file that alternates the suite's two programs, on one machine
// in one window (or headless, under one script). The paint program runs first; its exit
// code 1 asks for the picture show, whose code 1 asks for the paint program again; code 0
// ends the launcher with code 0. Closing the window ends it at once, also with code 0. A
// failure of the host (a lost display, out of memory, an internal error) ends it with that
// failure's own code.
#include "apps/app_options.h"
#include "apps/open_pictures.h"
#include "apps/recovery.h"
#include "core/paint/paint_main.h"
#include "host/easel.h"
#include "show/show_main.h"

namespace {

// Code 1 of either program starts the other one; any other code ends the suite.
host::ProgramEntry other_program(host::ProgramEntry ended, int exit_code)
{
    if (exit_code != EXIT_TO_OTHER_PROGRAM)
        return nullptr;
    if (ended == pictavel_entry)
        return slidora_entry;
    // The paint program starts with a blank picture: nothing of the last one to undo.
    host::easel_start();
    return pictavel_entry;
}

constexpr AppDescription SUITE = {
    .name = "pictavel-suite",
    .title = "Pictavel",
    .summary = "The Pictavel suite: the paint program pictavel, and on its way out to the\n"
               "picture show the show program slidora, taking turns in one window as their\n"
               "exit codes ask (1: the other program, 0: the end). With --headless one script\n"
               "drives them both, one after the other.",
    .entry = pictavel_entry,
    .next_program = other_program,
    .on_window_closed = save_picture_on_close,
    .desktop = PAINT_DESKTOP,
    .files_help = PAINT_FILES_HELP,
};

} // namespace

int main(int argc, char** argv) { return app_main(argc, argv, SUITE); }

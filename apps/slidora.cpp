// The picture show as a Linux executable: in a window, or headless under a script with
// --headless --script FILE. It shows the .PIC pictures of its disk folder (--disk). The
// process ends with the program's exit code (0: back to the shell, 1: the paint program
// asked for), 0 when the window is closed, 2 for bad options; a headless run ends with 64
// when the script ended while the program still ran.
#include "apps/app_options.h"
#include "apps/show_files.h"
#include "show/show_main.h"

namespace {

constexpr AppDescription SLIDORA = {
    .name = "slidora",
    .title = "Slidora",
    .summary = "Slidora, the picture show: the .PIC pictures of the disk folder full-screen,\n"
               "one after another, each for a set number of seconds, until Esc or the right\n"
               "mouse button. Exits with 0 when the user chooses DOS on the Exit screen, 1\n"
               "when the user chooses the paint program (pictavel-suite then starts it).",
    .entry = slidora_entry,
    .other_program_note = "the paint program was asked for; pictavel-suite starts it after the "
                          "picture show",
    .desktop = { .take_files = show_takes_files },
    .files_help
    = "With FILEs, .PIC pictures of one folder, the show takes that folder as its disk\n"
      "and the pictures, the first 16, as its list in the order given, instead of the\n"
      "folder's first 16; it reads them where they are and writes nothing.",
};

} // namespace

int main(int argc, char** argv) { return app_main(argc, argv, SLIDORA); }

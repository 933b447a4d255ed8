// The paint program as a Linux executable: in a window, or headless under a script with
// --headless --script FILE. The process ends with the program's exit code (0: back to the
// shell, 1: the picture show asked for), 0 when the window is closed, or one of the codes
// of host/exit_codes.h that say what went wrong (docs/exit-codes.md).
#include "apps/app_options.h"
#include "apps/open_pictures.h"
#include "apps/recovery.h"
#include "core/paint/paint_main.h"

namespace {

constexpr AppDescription PICTAVEL = {
    .name = "pictavel",
    .title = "Pictavel",
    .summary = "Pictavel, a 16-colour 320 x 200 paint program driven by a touch tablet.\n"
               "Exits with 0 when the user chooses DOS on the Exit screen, 1 when the user\n"
               "chooses the picture show (pictavel-suite then starts it).",
    .entry = pictavel_entry,
    .other_program_note = "the picture show was asked for; pictavel-suite starts it after the "
                          "paint program",
    .on_window_closed = save_picture_on_close,
    .desktop = PAINT_DESKTOP,
    .files_help = PAINT_FILES_HELP,
};

} // namespace

int main(int argc, char** argv) { return app_main(argc, argv, PICTAVEL); }

// The show program's description and main routine.
#include "show/show_main.h"

#include "core/entry.h"

// clang-format off
const ProgramInfo SHOW_PROGRAM = {
    .name = "Slidora", .title_file = "pstitle", .learn_calibration = true,
    .picture_display_sets_mode = false, .click_on_picture_read = false, .message_row = 170,
    .reset_own_state = nullptr, .select_tool = nullptr,
};
// clang-format on

void show_main() { }

void slidora_entry() { program_entry(SHOW_PROGRAM, show_main); }

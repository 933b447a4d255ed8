// The show program's description and own reset, its main routine and its title.
#include "show/show_main.h"

#include "core/entry.h"
#include "core/title_screen.h"
#include "display/raster.h"
#include "display/video.h"
#include "draw/pixel.h"
#include "picfile/dos_file.h"
#include "show/show_list.h"
#include "show/show_menu.h"

// clang-format off
const ProgramInfo SHOW_PROGRAM = {
    .name = "Slidora", .title_file = "pstitle", .learn_calibration = true,
    .picture_display_sets_mode = false, .click_on_picture_read = false, .message_row = 170,
    .reset_own_state = reset_show_program, .select_tool = nullptr,
    .show_menu_screen = draw_show_menu, .read_failure_shows_menu = true,
};
// clang-format on

void reset_show_program()
{
    reset_show_menu();
    reset_show_list();
}

void show_title() { show_title_screen(); }

void show_main()
{
    program.picture_video_mode = 9;
    install_interrupts();
    set_video_mode(program.picture_video_mode);
    // Colour 15 is the current colour, as in the paint program; the show draws its texts in
    // the colours they name.
    select_pattern(15);
    clear_picture_copy();
    show_title();

    program.exit_request = 0;
    while (program.exit_request == 0) {
        set_video_mode(program.picture_video_mode);
        select_schedule(schedule_plain);
        write_menu_palette();
        // Every file operation of the menu, the show's pictures too, fails into a message
        // rather than DOS's prompt.
        hook_critical_errors();
        show_menu();
        unhook_critical_errors();
    }

    remove_interrupts();
    set_video_mode(program.startup_video_mode);
}

void slidora_entry() { program_entry(SHOW_PROGRAM, show_main); }

// The paint program's description and own reset, its main routine, main loop and picture mode.
#include "core/paint/paint_main.h"

#include "core/entry.h"
#include "core/paint/main_menu.h"
#include "core/title_screen.h"
#include "display/paint/picture_pages.h"
#include "display/raster.h"
#include "display/video.h"
#include "draw/brush.h"
#include "draw/paint/fill.h"
#include "draw/paint/shapes.h"
#include "draw/pixel.h"
#include "input/pointer.h"
#include "input/tablet.h"
#include "picfile/paint/storage_menu.h"
#include "tools/colour_menu.h"
#include "tools/copy_tool.h"
#include "tools/mirror_menu.h"
#include "tools/pattern_editor.h"
#include "tools/rubber_band.h"
#include "tools/text_tool.h"
#include "tools/tool_menu.h"

// clang-format off
const ProgramInfo PAINT_PROGRAM = {
    .name = "Pictavel", .title_file = "pvtitle", .learn_calibration = false,
    .picture_display_sets_mode = true, .click_on_picture_read = true, .message_row = 168,
    .reset_own_state = reset_paint_program, .select_tool = make_current_tool,
    .show_menu_screen = show_storage_panel, .read_failure_shows_menu = false,
};
// clang-format on

namespace {

// Every setting goes into its active copy for the tool about to run.
void activate_modifiers()
{
    draw.mirror_active = tools.mirror_setting;
    brush.active_brush = brush.selected_brush;
    brush.brush_on = brush.selected_brush != 0 ? 0xFF : 0;
    draw.spray_active = tools.spray_setting;
}

} // namespace

void reset_paint_program()
{
    reset_tool_menu();
    reset_storage_menu();
    shapes = {};
    band = {};
    copy_block = {};
    text_tool_state = {};
    reset_mirror_panel();
    fill = {};
    reset_colour_menu();
    reset_pattern_editor();
}

void picture_mode()
{
    program.menu_stale = 1;
    for (;;) {
        select_pattern(tools.current_pattern);
        program.menu_shown = 0;
        activate_modifiers();
        // Puts the picture back after a menu or a command's screen (menu_stale), and keeps
        // what the screen shows after a tool switch by key.
        show_picture();
        tools.current_tool->handler(*tools.current_tool);
        leave_picture();
        program.menu_stale = 0;
        // Tools end on a key event, so only key strings can match here.
        if (!panel_dispatch(tool_menu) || program.exit_request != 0)
            break;
    }
    program.menu_stale = 1;
    program.resume_picture = 0;
}

void paint_main()
{
    program.picture_video_mode = 9;
    install_interrupts();
    tools.current_tool = &tool_menu[ROW_DRAW];
    set_video_mode(program.picture_video_mode);
    tools.current_pattern = 15;
    select_pattern(tools.current_pattern);
    show_title_screen();
    clear_picture_copy();
    program.exit_request = 0;
    program.resume_picture = 0;
    program.menu_first_draw = 1;
    program.menu_stale = 1;

    while (program.exit_request == 0) {
        if (program.resume_picture) {
            program.resume_picture = 0;
            picture_mode();
            continue;
        }
        if (program.menu_stale)
            show_main_menu();
        program.menu_shown = 1;
        wait_press();
        program.resume_picture = 0;
        program.menu_stale = 0;
        // The secondary button arrives here as the same Space event.
        if (is_space_event()) {
            picture_mode();
            continue;
        }
        panel_dispatch(tool_menu);
    }

    remove_interrupts();
    set_video_mode(program.startup_video_mode);
}

void pictavel_entry() { program_entry(PAINT_PROGRAM, paint_main); }

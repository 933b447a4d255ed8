// The show menu screen and its loop, and the show program's Exit screen.
#include "show/show_menu.h"

#include "core/program/program.h"
#include "display/raster.h"
#include "display/video.h"
#include "input/keyboard.h"
#include "input/pointer.h"
#include "show/run_show.h"
#include "show/show_layout.h"
#include "show/show_list.h"
#include "ui/action_menu.h"
#include "ui/confirmation.h"
#include "ui/strings.h"

// Draws the show menu, feeds it events and holds the panel for leaving the program. Constant
// originals describe both panels; reset_show_menu copies them into these two arrays, so it has to
// run before either is drawn or dispatched. Handlers report back through shared flags in program,
// and show_main calls show_menu again until exit_request is set.
PanelRecord show_menu_panel[SHOW_MENU_RECORDS];
PanelRecord show_exit_panel[SHOW_EXIT_RECORDS];

namespace {

// clang-format off
constexpr PanelRecord SHOW_MENU_ORIGINAL[SHOW_MENU_RECORDS] = {
    text_line(32, 0, TEXT_DOUBLE_WIDTH | 2, "- PICTURE SHOW -"),
    action_entry(0,   20,  158, 28,  0,   1, "Rr",   "R) Run Show",         run_show),
    action_entry(159, 20,  319, 28,  159, 1, "Ii",   "I) Insert Picture",   insert_picture_entry),
    action_entry(159, 30,  319, 38,  159, 1, "Dd",   "D) Delete Picture",   delete_picture_entry),
    action_entry(0,   30,  158, 38,  0,   1, "Ss",   "S) Set Display Time", set_display_time_entry),
    action_entry(0,   190, 319, 199, 8,   3, "\x1B", "Press ESC key to exit the Picture Show",
                 show_exit_command),
    PANEL_END,
};

constexpr const char* TO_PAINT_TEXT = "Touch here for Pictavel";

constexpr PanelRecord SHOW_EXIT_ORIGINAL[SHOW_EXIT_RECORDS] = {
    SCREEN_TITLE,
    EXIT_HEADING,
    EXIT_QUESTION,
    {.x0 = 27, .y0 = 102, .x1 = 290, .y1 = 118, .flags = BUTTON_COMMAND | 2,
     .value = EXIT_REQUEST_OTHER_PROGRAM, .keys = "VvPp", .draw = draw_box_record,
     .handler = set_exit_byte},
    text_line(centred_x(string_length(TO_PAINT_TEXT), 8), 107, 3, TO_PAINT_TEXT),
    {.x0 = 27, .y0 = 132, .x1 = 290, .y1 = 148, .flags = BUTTON_COMMAND | 2,
     .value = EXIT_REQUEST_DOS, .keys = "DdEe", .draw = draw_box_record,
     .handler = set_exit_byte},
    EXIT_DOS_TEXT,
    EXIT_CANCEL_TEXT,
    EXIT_NO,
    PANEL_END,
};
// clang-format on
static_assert(panel_is_terminated(SHOW_MENU_ORIGINAL));
static_assert(panel_is_terminated(SHOW_EXIT_ORIGINAL));
// The enum's rows and the initialiser's order must agree: SHOW_EXIT is 5, the sixth record. Moving
// an entry means changing both.
static_assert(SHOW_MENU_ORIGINAL[SHOW_EXIT].handler == show_exit_command);
// The text has 23 characters of 8 pixels, 184 in all, which leaves (320 - 184) / 2 = 68 on its
// left.
static_assert(SHOW_EXIT_ORIGINAL[4].x0 == 68);

// What the actions leave in the prompt lines (170..189) and the work area (60..109).
void clear_work_areas()
{
    // The Exit line's box starts at row 190, so it stays on the screen.
    clear_rows(PROMPT_Y, EXIT_LINE_Y);
    clear_rows(WORK_AREA_Y, WORK_AREA_END_Y);
}

} // namespace

void reset_show_menu()
{
    copy_panel(show_menu_panel, SHOW_MENU_ORIGINAL);
    copy_panel(show_exit_panel, SHOW_EXIT_ORIGINAL);
    // Comes after the copy, which would overwrite the title record.
    put_title(show_exit_panel[0]);
}

void draw_show_menu()
{
    set_video_mode(program.picture_video_mode);
    write_menu_palette();
    program.menu_shown = 1;
    draw_panel(show_menu_panel);
    draw_display_time_line();
}

void show_menu()
{
    draw_show_menu();
    // Once a run: afterwards the list is the user's, edited or not.
    if (!show_list.initialised) {
        fill_show_list();
        // Set even when the disk gave no pictures, so an empty list is not filled again on the
        // next call.
        show_list.initialised = 1;
    }
    for (;;) {
        // The Exit screen was shown over the menu and cancelled.
        if (program.menu_stale) {
            draw_show_menu();
            program.menu_stale = 0;
        }
        // Drawn before each wait, so the last action's edits show.
        draw_show_list();
        get_event();
        if (action_menu_ends(dispatch_action(show_menu_panel, clear_work_areas)))
            break;
    }
    program.resume_picture = 0;
    click_sound();
}

void show_exit_command(PanelRecord&) { ask_exit(show_exit_panel); }

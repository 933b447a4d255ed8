// The show menu: its screen (the heading, the four entries, the Exit line and the display
// time), the loop that runs one entry after another until a whole new screen is wanted or
// the program ends, and the show program's Exit screen with its two exit codes.
#pragma once

#include <cstdint>

#include "ui/panel.h"

// Rows of show_menu_panel.
enum ShowMenuRow : uint8_t {
    SHOW_HEADING,
    SHOW_RUN,
    SHOW_INSERT,
    SHOW_DELETE,
    SHOW_DISPLAY_TIME,
    SHOW_EXIT,
};
constexpr int SHOW_MENU_RECORDS = 7;
constexpr int SHOW_EXIT_RECORDS = 10;
extern PanelRecord show_menu_panel[SHOW_MENU_RECORDS];
extern PanelRecord show_exit_panel[SHOW_EXIT_RECORDS];

// Copies both Panels from their originals, with "Slidora" centred over the Exit screen.
// reset_show_program calls it.
void reset_show_menu();
// The whole menu screen: mode 9 set again (clearing the screen), the menu palette, the
// heading and the entries, and the display time line. show_menu draws it, and so does a
// picture read that failed during a show, before its message (SHOW_PROGRAM's
// show_menu_screen).
void draw_show_menu();
// The menu: drawn, the show list filled from the disk the first time in a run, then one
// event after another to the entries until an action asks for the whole screen anew
// (resume_picture), the Exit screen ended the program (exit_request), or Space or the
// secondary button touched nothing. Leaves with resume_picture cleared and a click.
void show_menu();
// The Exit entry (Esc, or a touch on the bottom line): the Exit screen and one event on it.
// P, V or the upper button ask for the paint program (exit code 1), D, E or the lower one
// for DOS (exit code 0); anything else brings the menu back.
void show_exit_command(PanelRecord& button);

// The title screen both programs start with: the running program's title picture (pvtitle,
// pstitle), or the six centred lines of title_panel, with the program's name, in the menu
// colours when it cannot be read. It learns the primary button.
#pragma once

#include "ui/panel.h"

constexpr int TITLE_PANEL_RECORDS = 7;
extern PanelRecord title_panel[TITLE_PANEL_RECORDS];

// Copies title_panel from its original and puts the running program's name into it,
// centred. reset_program_state calls it for both programs.
void reset_title_screen();
// Shows the title and returns when a tablet button is pressed; that button is the primary
// button from then on. Keys do nothing here, and are not kept for the menu either.
void show_title_screen();

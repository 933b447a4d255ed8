// The colour selection menu: a full-screen Panel on which the user gives each colour index of
// the picture one of the 16 hardware colours, or resets the picture palette to the identity.
// Its upper band shows all 16 hardware colours, its lower band the picture's palette, so a
// change shows in the swatch strip in the next frame. colour_menu (tool_menu.h) runs it.
#pragma once

#include "ui/panel.h"

constexpr int COLOUR_MENU_RECORDS = 9;
extern PanelRecord colour_menu_panel[COLOUR_MENU_RECORDS];

// Copies the Panel from its original. reset_program_state calls it.
void reset_colour_menu();

// Draw routine of the colour grid: blocks 1 to 15 filled with their colour index (block 0 is
// the cleared screen), and the grid marker on the block of the current index's hardware colour.
void draw_colour_grid(PanelRecord& record);
// A touch on the grid: the current index gets the hardware colour of the block touched.
void pick_colour(PanelRecord& record);
// A touch on a solid swatch: that index becomes the current one; the grid marker follows.
void pick_index(PanelRecord& record);
// R, r or a touch on its line: every index shows its own hardware colour again.
void reset_palette(PanelRecord& record);
// Esc or a touch on its line: ends the menu's loop through exit_request.
void leave_colour_menu(PanelRecord& record);

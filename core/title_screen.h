// The paint program's title screen: the title picture pvtitle, or the six centred lines of
// title_panel in the menu colours when it cannot be read. It learns the primary button.
#pragma once

#include "ui/panel.h"

constexpr int TITLE_PANEL_RECORDS = 7;
extern PanelRecord title_panel[TITLE_PANEL_RECORDS];

// Copies title_panel from its original. The paint program's own reset calls it.
void reset_title_screen();
// Shows the title and returns when a tablet button is pressed; that button is the primary
// button from then on. Keys do nothing here, and are not kept for the menu either.
void show_title_screen();

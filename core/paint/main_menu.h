// The main menu screen: the heading, the tool grid (drawn in full once, then restored from
// menu_copy), the highlighted labels, the brush strip and the swatch strip, with the menu
// colours above the swatch strip and the picture's colours for it.
#pragma once

// The heading line at (8, 0): the product and a credit for its makers.
constexpr const char* MENU_HEADING = "Pictavel    (C) 2026 the Pictavel team";

// Draws the whole main menu screen; the main loop calls it while menu_stale is set.
void show_main_menu();
// The grid lines in colour 3 and the 24 tool buttons with their labels in colour 1.
void draw_menu_grid();
// The labels that show the current state, in colour 2: the current tool, Mirror, Zoom and
// Spray when they are on, and "Points" in points mode.
void draw_menu_highlights();

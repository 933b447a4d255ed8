// The Mirror screen: five choices of how drawing is reflected about the picture's centre
// lines, the current one in colour 2, and a heading drawn with its own mirror image.
#pragma once

#include <cstdint>

#include "ui/panel.h"

// Records of mirror_panel: the title, the heading, the five choices and the terminator.
enum MirrorRow : uint8_t {
    MIRROR_TITLE_ROW,
    MIRROR_HEADING_ROW,
    MIRROR_HORIZONTAL_ROW,
    MIRROR_VERTICAL_ROW,
    MIRROR_DIAGONAL_ROW,
    MIRROR_ALL_ROW,
    MIRROR_NONE_ROW,
    MIRROR_RECORDS,
};
constexpr uint8_t MIRROR_ALL = 7; // every image bit: four-fold symmetry

struct MirrorMenuState {
    uint8_t chosen_row = MIRROR_NONE_ROW; // the row last chosen, shown in colour 2
};
extern MirrorMenuState mirror_menu;

extern PanelRecord mirror_panel[MIRROR_RECORDS + 1];

// Copies mirror_panel from its original and puts the running program's name in its title.
// reset_program_state calls it.
void reset_mirror_panel();
// Handler of the five choices: the row's value becomes mirror_setting, and the row takes
// colour 2 from the row chosen before, for the next showing of the screen.
void choose_mirror(PanelRecord& row);
// The heading, drawn once as it is and once reflected in the vertical centre line.
void draw_mirror_heading(PanelRecord& row);

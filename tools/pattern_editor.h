// The pattern editor: one screen in two phases. In the first the user picks a starting
// pattern or colour on the swatch strip; in the second the 4 x 4 pattern, shown enlarged as a
// grid of cells, is painted cell by cell with solid colours and then put in place of one of
// the 16 patterns by touching its swatch. pattern_editor (tool_menu.h) runs it.
#pragma once

#include <cstdint>

#include "draw/pixel.h"
#include "ui/panel.h"

// The pattern being painted, and whether the second phase has replaced a pattern.
struct PatternEditorState {
    Pattern edit_pattern;
    uint8_t replaced = 0;
};
extern PatternEditorState pattern_edit;

constexpr int PATTERN_EDITOR_RECORDS = 8; // the first phase's Panel
constexpr int PATTERN_CHANGE_RECORDS = 6; // the second phase's, drawn over the first
extern PanelRecord pattern_editor_panel[PATTERN_EDITOR_RECORDS];
extern PanelRecord pattern_change_panel[PATTERN_CHANGE_RECORDS];

// The editing grid: 4 x 4 cells of 15 x 15 pixels from (129, 107).
constexpr int16_t EDIT_GRID_LEFT = 129;
constexpr int16_t EDIT_GRID_TOP = 107;
constexpr int16_t EDIT_CELL_SIZE = 15;

// Copies both Panels from their originals and puts the program's name into the title.
// reset_program_state calls it.
void reset_pattern_editor();

// Cell n (pixel n mod 4 of row n div 4) painted 12 x 12 in solid colour v; the drawing pattern
// is current_pattern again afterwards.
void paint_grid_cell(uint16_t n, uint16_t v);
// Draw routine of the grid: its five lines across and five down in colour 3.
void draw_grid_lines(PanelRecord& record);
// A touch on the grid in the second phase: the cell takes the painting colour.
void paint_cell(PanelRecord& record);
// A swatch in the second phase: a solid colour becomes the painting colour; a pattern is
// replaced by the painted one, which ends the phase.
void edit_swatch(PanelRecord& record);
// Esc or a touch on its line in the first phase: ends the editor through exit_request.
void leave_pattern_editor(PanelRecord& record);

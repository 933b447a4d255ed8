// The paint program's main menu as one Panel, tool_menu: the 24 cells of the tool grid, the
// brush strip, the swatch strip and three key-only buttons, each row naming its handler.
// picture_mode (core/) runs the current tool; panel_dispatch runs the commands. The table
// names a handler of every paint-only library, so it sits at the top of them; the user's
// choices it changes are tools/settings/tool_settings.h, below them all.
#pragma once

#include <cstdint>

#include "core/program/program.h"
#include "tools/settings/tool_settings.h"
#include "ui/panel.h"

// Rows of tool_menu, in table order (the first matching row wins).
enum ToolRow : uint8_t {
    ROW_DRAW,
    ROW_POINT,
    ROW_LINE,
    ROW_K_LINE,
    ROW_RAYS,
    ROW_CURVE,
    ROW_FRAME,
    ROW_BOX,
    ROW_CIRCLE,
    ROW_DISC,
    ROW_COPY,
    ROW_FILL,
    ROW_TEXT,
    ROW_MIRROR,
    ROW_ZOOM,
    ROW_SPRAY,
    ROW_COLOUR,
    ROW_P_EDIT,
    ROW_ERASE,
    ROW_STORE,
    ROW_BRUSH,
    ROW_HELP,
    ROW_PRINT,
    ROW_EXIT,
    ROW_BRUSH_STRIP,
    ROW_SWATCH_STRIP,
    ROW_POINTS_MODE,
    ROW_LOAD_SCRATCH,
    ROW_SAVE_SCRATCH,
    TOOL_MENU_ROWS,
};

// The tool grid, rows 0 to 23 of tool_menu: 6 x 4 cells of 53 x 30 pixels from (1, 10), its
// lines from the left edge to the right and from the top to the bottom.
constexpr int TOOL_GRID_COLUMNS = 6;
constexpr int TOOL_GRID_ROWS = 4;
constexpr int TOOL_GRID_CELLS = TOOL_GRID_COLUMNS * TOOL_GRID_ROWS;
constexpr int16_t TOOL_GRID_LEFT = 1;
constexpr int16_t TOOL_GRID_TOP = 10;
constexpr int16_t TOOL_CELL_WIDTH = 53;
constexpr int16_t TOOL_CELL_HEIGHT = 30;
constexpr int16_t TOOL_GRID_RIGHT = TOOL_GRID_LEFT + TOOL_GRID_COLUMNS * TOOL_CELL_WIDTH; // 319
constexpr int16_t TOOL_GRID_BOTTOM = TOOL_GRID_TOP + TOOL_GRID_ROWS * TOOL_CELL_HEIGHT; // 130
constexpr int TOOL_MENU_RECORDS = TOOL_MENU_ROWS + 1; // with the terminator

extern const PanelRecord TOOL_MENU_ORIGINAL[TOOL_MENU_RECORDS];
extern PanelRecord tool_menu[TOOL_MENU_RECORDS];

// Puts the user's choices back to their start values, copies tool_menu from its original,
// points the Point row at its writable label and makes Draw the current tool. The paint
// program's own reset calls it.
void reset_tool_menu();
// The paint program's answer to a hit on a tool's row (ProgramInfo::select_tool): the old
// current tool's label back in colour 1, the new one's in colour 2, and the row becomes
// current_tool. The tool itself runs later, in picture mode.
void make_current_tool(PanelRecord& row);

// The handlers of this folder's rows. A handler that lives in another folder is declared in
// that folder's header, which tool_menu.cpp includes (ui/confirmation.h for Erase, Help and
// Exit, print/print_screen.h for Print).
// Tool handlers: picture_mode calls them with their row; each returns with a key event in
// the pointer (Space for the secondary button).
void draw_tool(PanelRecord& row);
void point_tool(PanelRecord& row);
void line_tool(PanelRecord& row);
void rays_tool(PanelRecord& row);
void curve_tool(PanelRecord& row);
void rect_tool(PanelRecord& row);
void circle_tool(PanelRecord& row);
void copy_tool(PanelRecord& row);
void fill_tool(PanelRecord& row);
void text_tool(PanelRecord& row);

// Command handlers: panel_dispatch calls them at once, from the menu or from picture mode.
void mirror_command(PanelRecord& row);
void zoom_command(PanelRecord& row);
void spray_command(PanelRecord& row);
void colour_menu(PanelRecord& row);
void pattern_editor(PanelRecord& row);
void brush_command(PanelRecord& row);
void toggle_points_mode(PanelRecord& row);

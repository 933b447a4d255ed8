// The paint program's main menu as one Panel, tool_menu: the 24 cells of the tool grid, the
// brush strip, the swatch strip and three key-only buttons; the user's current tool, pattern
// and drawing-modifier settings; the handlers of every row. picture_mode (core/) runs the
// current tool; panel_dispatch runs the commands.
#pragma once

#include <cstdint>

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
constexpr int TOOL_GRID_CELLS = 24;
constexpr int TOOL_MENU_RECORDS = TOOL_MENU_ROWS + 1; // with the terminator

// The user's choices; they last for the whole run. Flags are bytes: 0 off, 0xFF on.
struct ToolState {
    PanelRecord* current_tool = nullptr; // the row picture_mode runs; Draw at start
    uint8_t current_pattern = 15; // pattern_table entry drawing paints with
    uint8_t points_mode = 0; // Point leaves a dot at every position passed
    uint8_t spray_setting = 0; // copied into spray_active when a tool starts
    uint8_t mirror_setting = 0; // MIRROR_* bits, copied into mirror_active
    char point_label[7] = "Point "; // its sixth character is 's' in points mode
};
extern ToolState tools;

extern const PanelRecord TOOL_MENU_ORIGINAL[TOOL_MENU_RECORDS];
extern PanelRecord tool_menu[TOOL_MENU_RECORDS];

// Copies tool_menu from its original, points the Point row at its writable label and makes
// Draw the current tool. reset_program_state calls it.
void reset_tool_menu();

// Flips a byte flag between 0 and 0xFF.
inline uint8_t toggled(uint8_t flag) { return flag ? 0 : 0xFF; }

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
void erase_command(PanelRecord& row);
void storage_menu(PanelRecord& row);
void brush_command(PanelRecord& row);
void help_command(PanelRecord& row);
void print_command(PanelRecord& row);
void exit_command(PanelRecord& row);
void select_brush_slot(PanelRecord& row);
void select_swatch(PanelRecord& row);
void toggle_points_mode(PanelRecord& row);
void load_scratch_picture(PanelRecord& row);
void save_scratch_picture(PanelRecord& row);

// Draw routines of rows 25 and 26.
void draw_brush_strip_record(PanelRecord& row);
void draw_swatch_strip_record(PanelRecord& row);

// The rows of tool_menu and the current tool.
#include "tools/tool_menu.h"

#include "picfile/paint/storage_menu.h"
#include "print/print_screen.h"
#include "tools/brush_strip.h"
#include "tools/swatch_strip.h"
#include "ui/confirmation.h"

// Builds the main menu's table at compile time and keeps the current tool. Helpers compute each
// grid record from its ToolRow, and static assertions stop the build if the constant table and the
// enum fall out of step. reset_tool_menu copies that table into this writable one, which has to
// happen before its rows are used. From then on tools.current_tool points into this array, and
// make_current_tool moves that pointer together with the label colours.
PanelRecord tool_menu[TOOL_MENU_RECORDS];

namespace {

// The grid rows from Draw to Text carry this flag, and those from Mirror to Exit carry the command
// one.
constexpr uint8_t TOOL = BUTTON_SELECTABLE | 1;
constexpr uint8_t COMMAND = BUTTON_COMMAND | 1;

// The tool grid's cell of a row: the rows fill it line by line, from the top left.
constexpr int16_t cell_left(int row)
{
    // Box is row 7, so its column is 7 % 6 = 1 and its left edge 1 + 53 = 54.
    return int16_t(TOOL_GRID_LEFT + TOOL_CELL_WIDTH * (row % TOOL_GRID_COLUMNS));
}
constexpr int16_t cell_top(int row)
{
    // The integer division gives the line: for row 7 it is 7 / 6 = 1, so the top is 10 + 30 = 40.
    return int16_t(TOOL_GRID_TOP + TOOL_CELL_HEIGHT * (row / TOOL_GRID_COLUMNS));
}

// The record of `row`, one of the grid's, in its cell, drawn as a tool button.
constexpr PanelRecord tool_cell(ToolRow row, const char* label, const char* keys, uint8_t flags,
    uint8_t value, uint16_t icon, void (*handler)(PanelRecord&))
{
    const int16_t x0 = cell_left(row);
    const int16_t y0 = cell_top(row);
    // x1 and y1 equal the next cell's x0 and y0, so neighbours share their border. value lets two
    // rows use one handler: rect_tool gets 0 from Frame and 1 from Box.
    return { .x0 = x0,
        .y0 = y0,
        .x1 = int16_t(x0 + TOOL_CELL_WIDTH),
        .y1 = int16_t(y0 + TOOL_CELL_HEIGHT),
        .flags = flags,
        .value = value,
        .keys = keys,
        .label = label,
        .draw = draw_tool_button,
        .aux = icon,
        .handler = handler };
}

// A button that only its keys reach: its rectangle is empty.
constexpr PanelRecord key_button(const char* keys, void (*handler)(PanelRecord&))
{
    // x0 is greater than x1, so no x lies between them, whatever the y range.
    return { .x0 = 1,
        .y0 = 0,
        .x1 = 0,
        .y1 = 1,
        .flags = BUTTON_COMMAND,
        .keys = keys,
        .handler = handler };
}

} // namespace

// clang-format off
constexpr PanelRecord TOOL_MENU_ORIGINAL[TOOL_MENU_RECORDS] = {
    tool_cell(ROW_DRAW,   "Draw",   "Dd",    TOOL,    0, 19, draw_tool),
    tool_cell(ROW_POINT,  "Point ", "Pp",    TOOL,    0, 22, point_tool),
    tool_cell(ROW_LINE,   "Line",   "Ll",    TOOL,    0, 25, line_tool),
    tool_cell(ROW_K_LINE, "K-line", "Kk",    TOOL,    1, 28, line_tool),
    tool_cell(ROW_RAYS,   "Rays",   "Rr",    TOOL,    0, 31, rays_tool),
    tool_cell(ROW_CURVE,  "Curve",  "~`",    TOOL,    0, 79, curve_tool),
    tool_cell(ROW_FRAME,  "Frame",  "Vv",    TOOL,    0, 34, rect_tool),
    tool_cell(ROW_BOX,    "Box",    "Xx",    TOOL,    1, 37, rect_tool),
    tool_cell(ROW_CIRCLE, "Circle", "Oo",    TOOL,    0, 40, circle_tool),
    tool_cell(ROW_DISC,   "Disc",   "Qq",    TOOL,    1, 43, circle_tool),
    tool_cell(ROW_COPY,   "Copy",   "=",     TOOL,    0, 73, copy_tool),
    tool_cell(ROW_FILL,   "Fill",   "Ff",    TOOL,    0, 46, fill_tool),
    tool_cell(ROW_TEXT,   "Text",   "Tt",    TOOL,    0, 49, text_tool),
    tool_cell(ROW_MIRROR, "Mirror", "Mm",    COMMAND, 0, 52, mirror_command),
    tool_cell(ROW_ZOOM,   "Zoom",   "Zz",    COMMAND, 0, 55, zoom_command),
    tool_cell(ROW_SPRAY,  "Spray",  "Aa",    COMMAND, 0, 82, spray_command),
    tool_cell(ROW_COLOUR, "Color",  "Cc",    COMMAND, 0, 58, colour_menu),
    tool_cell(ROW_P_EDIT, "P-Edit", "-",     COMMAND, 0, 61, pattern_editor),
    tool_cell(ROW_ERASE,  "Erase",  "Ee",    COMMAND, 0, 64, erase_command),
    tool_cell(ROW_STORE,  "Store",  "Ss",    COMMAND, 0, 67, storage_menu),
    tool_cell(ROW_BRUSH,  "Brush",  "Bb",    COMMAND, 0, 85, brush_command),
    tool_cell(ROW_HELP,   "Help",   "?/",    COMMAND, 0, 76, help_command),
    tool_cell(ROW_PRINT,  "Print",  "+",     COMMAND, 0, 88, print_command),
    tool_cell(ROW_EXIT,   "Exit",   "Ii",    COMMAND, 0, 70, exit_command),
    {.x0 = BRUSH_STRIP_LEFT, .y0 = BRUSH_STRIP_TOP, .x1 = BRUSH_STRIP_RIGHT, .y1 = BRUSH_STRIP_BOTTOM,
     .flags = BUTTON_COMMAND, .keys = "Nn", .draw = draw_brush_strip_record, .handler = select_brush_slot},
    {.x0 = SWATCH_STRIP_LEFT, .y0 = SWATCH_STRIP_TOP, .x1 = SWATCH_STRIP_RIGHT, .y1 = SWATCH_STRIP_BOTTOM,
     .flags = BUTTON_COMMAND, .keys = SWATCH_KEYS, .draw = draw_swatch_strip_record, .handler = select_swatch},
    key_button(";:", toggle_points_mode),
    key_button("<", load_scratch_picture),
    key_button(">", save_scratch_picture),
    PANEL_END,
};
// clang-format on
static_assert(panel_is_terminated(TOOL_MENU_ORIGINAL));

namespace {

// Each row stands at its ToolRow in the table, as the code that names rows by ToolRow needs:
// a grid row in its row's cell, and the others with their handlers.
constexpr bool rows_follow_the_tool_row_order()
{
    // A grid record's corner comes from the ToolRow passed to tool_cell, while row is its real
    // index. If the Line and K-line entries changed places, index 2 would hold x0 = 160 where
    // cell_left(2) is 107, and the check would fail.
    for (int row = 0; row < TOOL_GRID_CELLS; ++row)
        if (TOOL_MENU_ORIGINAL[row].x0 != cell_left(row)
            || TOOL_MENU_ORIGINAL[row].y0 != cell_top(row))
            return false;
    // These rows are written without a ToolRow, so their handlers identify them instead. A new row
    // outside the grid needs its own comparison here to be covered.
    return TOOL_MENU_ORIGINAL[ROW_BRUSH_STRIP].handler == select_brush_slot
        && TOOL_MENU_ORIGINAL[ROW_SWATCH_STRIP].handler == select_swatch
        && TOOL_MENU_ORIGINAL[ROW_POINTS_MODE].handler == toggle_points_mode
        && TOOL_MENU_ORIGINAL[ROW_LOAD_SCRATCH].handler == load_scratch_picture
        && TOOL_MENU_ORIGINAL[ROW_SAVE_SCRATCH].handler == save_scratch_picture;
}
static_assert(rows_follow_the_tool_row_order());

} // namespace

void reset_tool_menu()
{
    // This comes first because it also clears current_tool and puts point_label back to its text
    // without the 's'.
    tools = {};
    copy_panel(tool_menu, TOOL_MENU_ORIGINAL);
    // The copy has just set this label to the table's string literal, so the redirection must
    // follow it. toggle_points_mode changes the sixth character of point_label, and the menu shows
    // that only through this pointer.
    tool_menu[ROW_POINT].label = tools.point_label;
    // The pointer goes to the writable table, not the original, because toggle_points_mode
    // compares it with the address of a tool_menu row.
    tools.current_tool = &tool_menu[ROW_DRAW];
}

void make_current_tool(PanelRecord& row)
{
    // The old label is drawn before the new one, so choosing the current tool again still ends in
    // colour 2.
    if (tools.current_tool != nullptr)
        draw_label(*tools.current_tool, 1);
    draw_label(row, 2);
    // The address is kept after the call, so row must be a lasting record such as an entry of
    // tool_menu.
    tools.current_tool = &row;
}

// The rows of tool_menu and the current tool.
#include "tools/tool_menu.h"

#include "picfile/paint/storage_menu.h"
#include "print/print_screen.h"
#include "tools/brush_strip.h"
#include "tools/swatch_strip.h"
#include "ui/confirmation.h"

PanelRecord tool_menu[TOOL_MENU_RECORDS];

namespace {

constexpr uint8_t TOOL = BUTTON_SELECTABLE | 1;
constexpr uint8_t COMMAND = BUTTON_COMMAND | 1;

// A cell of the 6 x 4 grid: 53 x 30 pixels from (1, 10), drawn as a tool button.
constexpr PanelRecord tool_cell(int column, int row, const char* label, const char* keys,
    uint8_t flags, uint8_t value, uint16_t icon, void (*handler)(PanelRecord&))
{
    const int16_t x0 = int16_t(1 + 53 * column);
    const int16_t y0 = int16_t(10 + 30 * row);
    return { .x0 = x0,
        .y0 = y0,
        .x1 = int16_t(x0 + 53),
        .y1 = int16_t(y0 + 30),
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
    tool_cell(0, 0, "Draw",   "Dd",    TOOL,    0, 19, draw_tool),
    tool_cell(1, 0, "Point ", "Pp",    TOOL,    0, 22, point_tool),
    tool_cell(2, 0, "Line",   "Ll",    TOOL,    0, 25, line_tool),
    tool_cell(3, 0, "K-line", "Kk",    TOOL,    1, 28, line_tool),
    tool_cell(4, 0, "Rays",   "Rr",    TOOL,    0, 31, rays_tool),
    tool_cell(5, 0, "Curve",  "~`",    TOOL,    0, 79, curve_tool),
    tool_cell(0, 1, "Frame",  "Vv",    TOOL,    0, 34, rect_tool),
    tool_cell(1, 1, "Box",    "Xx",    TOOL,    1, 37, rect_tool),
    tool_cell(2, 1, "Circle", "Oo",    TOOL,    0, 40, circle_tool),
    tool_cell(3, 1, "Disc",   "Qq",    TOOL,    1, 43, circle_tool),
    tool_cell(4, 1, "Copy",   "=",     TOOL,    0, 73, copy_tool),
    tool_cell(5, 1, "Fill",   "Ff",    TOOL,    0, 46, fill_tool),
    tool_cell(0, 2, "Text",   "Tt",    TOOL,    0, 49, text_tool),
    tool_cell(1, 2, "Mirror", "Mm",    COMMAND, 0, 52, mirror_command),
    tool_cell(2, 2, "Zoom",   "Zz",    COMMAND, 0, 55, zoom_command),
    tool_cell(3, 2, "Spray",  "Aa",    COMMAND, 0, 82, spray_command),
    tool_cell(4, 2, "Color",  "Cc",    COMMAND, 0, 58, colour_menu),
    tool_cell(5, 2, "P-Edit", "-",     COMMAND, 0, 61, pattern_editor),
    tool_cell(0, 3, "Erase",  "Ee",    COMMAND, 0, 64, erase_command),
    tool_cell(1, 3, "Store",  "Ss",    COMMAND, 0, 67, storage_menu),
    tool_cell(2, 3, "Brush",  "Bb",    COMMAND, 0, 85, brush_command),
    tool_cell(3, 3, "Help",   "?/",    COMMAND, 0, 76, help_command),
    tool_cell(4, 3, "Print",  "+",     COMMAND, 0, 88, print_command),
    tool_cell(5, 3, "Exit",   "Ii",    COMMAND, 0, 70, exit_command),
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

void reset_tool_menu()
{
    tools = {};
    copy_panel(tool_menu, TOOL_MENU_ORIGINAL);
    tool_menu[ROW_POINT].label = tools.point_label;
    tools.current_tool = &tool_menu[ROW_DRAW];
}

void make_current_tool(PanelRecord& row)
{
    if (tools.current_tool != nullptr)
        draw_label(*tools.current_tool, 1);
    draw_label(row, 2);
    tools.current_tool = &row;
}

// P-Edit: the pattern editor, its two Panels and the handlers of their records. The upper
// band (texts) is shown in the menu colours and the lower one (grid and swatch strip) in the
// picture's, so the cells show the colours the pattern will paint with.
#include "tools/pattern_editor.h"

#include "core/program/program.h"
#include "display/raster.h"
#include "draw/line.h"
#include "input/pointer.h"
#include "input/tablet.h"
#include "tools/swatch_strip.h"
#include "tools/tool_menu.h"
#include "ui/confirmation.h"

PatternEditorState pattern_edit;
PanelRecord pattern_editor_panel[PATTERN_EDITOR_RECORDS];
PanelRecord pattern_change_panel[PATTERN_CHANGE_RECORDS];

namespace {

constexpr int16_t EDIT_GRID_RIGHT = EDIT_GRID_LEFT + 4 * EDIT_CELL_SIZE; // 189
constexpr int16_t EDIT_GRID_BOTTOM = EDIT_GRID_TOP + 4 * EDIT_CELL_SIZE; // 167
constexpr int16_t CELL_INSIDE = 12; // painted pixels of a cell, 2 in from its lines

// The first phase's texts that the second phase covers; the first phase draws them again.
constexpr int PHASE_ONE_TEXTS = 2; // records 3 to 5: the two lines and the Esc line
constexpr int PHASE_ONE_TEXT_COUNT = 3;
// Rows the phase texts take: cleared before the second phase draws its own, and after it.
constexpr int16_t PHASE_TEXTS_TOP = 44;
constexpr int16_t PHASE_ONE_TEXTS_END = 80;
constexpr int16_t PHASE_TWO_TEXTS_END = 84;

// Pixel n of a pattern: column n mod 4 of row n div 4, two pixels a byte, the even one high.
uint16_t pattern_pixel(const Pattern& p, uint16_t n)
{
    const uint8_t b = p.bytes[2 * (n / 4) + (n % 4) / 2];
    return n % 2 ? b & 0x0F : b >> 4;
}

void set_pattern_pixel(Pattern& p, uint16_t n, uint16_t v)
{
    uint8_t& b = p.bytes[2 * (n / 4) + (n % 4) / 2];
    b = n % 2 ? uint8_t((b & 0xF0) | v) : uint8_t((b & 0x0F) | (v << 4));
}

// The swatch strip's rectangle and colour keys, on both Panels.
constexpr PanelRecord swatch_record(
    void (*draw_routine)(PanelRecord&), void (*handler)(PanelRecord&))
{
    return { .x0 = SWATCH_STRIP_LEFT,
        .y0 = SWATCH_STRIP_TOP,
        .x1 = SWATCH_STRIP_RIGHT,
        .y1 = SWATCH_STRIP_BOTTOM,
        .flags = BUTTON_COMMAND,
        .keys = SWATCH_KEYS,
        .draw = draw_routine,
        .handler = handler };
}

// clang-format off
constexpr PanelRecord PATTERN_EDITOR_ORIGINAL[PATTERN_EDITOR_RECORDS] = {
    SCREEN_TITLE,
    text_line(32, 26, TEXT_DOUBLE_WIDTH | 2, "- Pattern Edit -"),
    text_line(36, 44, 1, "Select Initial Pattern or Color"),
    text_line(112, 57, TEXT_DOUBLE_WIDTH | 3, "- or -"),
    {.x0 = 0, .y0 = 70, .x1 = 319, .y1 = 80, .flags = BUTTON_COMMAND | 1, .keys = "\x1B",
     .label = "Press Esc to Return to Picture", .draw = draw_option_line, .aux = 40,
     .handler = leave_pattern_editor},
    // The grid only shows in this phase: no handler, so a touch on it does nothing.
    {.x0 = EDIT_GRID_LEFT, .y0 = EDIT_GRID_TOP, .x1 = EDIT_GRID_RIGHT, .y1 = EDIT_GRID_BOTTOM,
     .draw = draw_grid_lines},
    swatch_record(draw_swatch_strip_record, select_swatch),
    PANEL_END,
};

constexpr PanelRecord PATTERN_CHANGE_ORIGINAL[PATTERN_CHANGE_RECORDS] = {
    text_line(12, 44, 1, "Select Solid Colors to Change Pattern"),
    text_line(112, 54, TEXT_DOUBLE_WIDTH | 3, "- or -"),
    text_line(60, 64, 1, "Select Pattern to Replace"),
    {.x0 = EDIT_GRID_LEFT, .y0 = EDIT_GRID_TOP, .x1 = EDIT_GRID_RIGHT, .y1 = EDIT_GRID_BOTTOM,
     .flags = BUTTON_COMMAND, .handler = paint_cell},
    swatch_record(nullptr, edit_swatch),
    PANEL_END,
};
// clang-format on
static_assert(panel_is_terminated(PATTERN_EDITOR_ORIGINAL));
static_assert(panel_is_terminated(PATTERN_CHANGE_ORIGINAL));

// The second phase: the starting pattern goes into the grid and its first pixel's colour
// becomes the painting colour; then cells are painted until a pattern is replaced or Space
// abandons the edit.
void change_pattern()
{
    clear_rows(PHASE_TEXTS_TOP, PHASE_ONE_TEXTS_END);
    draw_panel(pattern_change_panel);
    select_pattern(tools.current_pattern);
    pattern_edit.edit_pattern = pattern_table[tools.current_pattern];
    for (uint16_t n = 0; n < 16; ++n)
        paint_grid_cell(n, pattern_pixel(pattern_edit.edit_pattern, n));
    const uint16_t v = pattern_pixel(pattern_edit.edit_pattern, 0);
    select_pattern(v);
    move_swatch_marker(v);
    pattern_edit.replaced = 0;
    tools.current_pattern = uint8_t(v);
    do {
        get_event();
        panel_dispatch(pattern_change_panel);
    } while (!pattern_edit.replaced && !is_space_event());
    // The key that ended the phase is used up: the first phase waits for a new event.
    pointer.event &= uint16_t(~(EVENT_KEY | SECONDARY_FLAG));
    clear_rows(PHASE_TEXTS_TOP, PHASE_TWO_TEXTS_END);
    for (int i = PHASE_ONE_TEXTS; i < PHASE_ONE_TEXTS + PHASE_ONE_TEXT_COUNT; ++i)
        pattern_editor_panel[i].draw(pattern_editor_panel[i]);
}

} // namespace

void reset_pattern_editor()
{
    pattern_edit = {};
    copy_panel(pattern_editor_panel, PATTERN_EDITOR_ORIGINAL);
    copy_panel(pattern_change_panel, PATTERN_CHANGE_ORIGINAL);
    put_title(pattern_editor_panel[0]);
}

void pattern_editor(PanelRecord&)
{
    show_panel(pattern_editor_panel, schedule_pattern_editor);
    for (;;) {
        uint16_t hit;
        do {
            get_event();
            hit = panel_dispatch(pattern_editor_panel);
        } while (!hit && !is_space_event());
        // Esc (or its line) set exit_request; Space leaves as well. Any other hit was a
        // swatch: current_pattern is the starting pattern.
        if (program.exit_request != 0 || is_space_event())
            break;
        change_pattern();
    }
    // The menu is shown again afterwards (or picture mode goes on): resume_picture stays.
    program.exit_request = 0;
}

void paint_grid_cell(uint16_t n, uint16_t v)
{
    select_pattern(v);
    const int16_t left = int16_t(EDIT_GRID_LEFT + 2 + EDIT_CELL_SIZE * (n % 4));
    const int16_t top = int16_t(EDIT_GRID_TOP + 2 + EDIT_CELL_SIZE * (n / 4));
    for (int16_t y = top; y < top + CELL_INSIDE; ++y)
        hspan(left, y, int16_t(left + CELL_INSIDE - 1));
    select_pattern(tools.current_pattern);
}

void draw_grid_lines(PanelRecord&)
{
    select_pattern(3);
    for (int16_t y = EDIT_GRID_TOP; y <= EDIT_GRID_BOTTOM; y += EDIT_CELL_SIZE)
        hspan(EDIT_GRID_LEFT, y, EDIT_GRID_RIGHT);
    for (int16_t x = EDIT_GRID_LEFT; x <= EDIT_GRID_RIGHT; x += EDIT_CELL_SIZE)
        vspan(x, EDIT_GRID_TOP, EDIT_GRID_BOTTOM);
}

void paint_cell(PanelRecord&)
{
    const uint16_t n = uint16_t((pointer.y - EDIT_GRID_TOP) / EDIT_CELL_SIZE * 4
        + (pointer.x - EDIT_GRID_LEFT) / EDIT_CELL_SIZE);
    set_pattern_pixel(pattern_edit.edit_pattern, n, tools.current_pattern);
    paint_grid_cell(n, pattern_pixel(pattern_edit.edit_pattern, n));
}

void edit_swatch(PanelRecord&)
{
    const uint16_t k = swatch_of_event();
    if (k < SOLID_PATTERN_COUNT) {
        select_pattern(k);
        move_swatch_marker(k);
        tools.current_pattern = uint8_t(k);
        return;
    }
    pattern_table[k] = pattern_edit.edit_pattern;
    mark_swatch(tools.current_pattern);
    fill_swatch(k);
    tools.current_pattern = uint8_t(k);
    mark_swatch(k);
    pattern_edit.replaced = 1;
}

void leave_pattern_editor(PanelRecord&) { program.exit_request = 1; }

// Text: each press starts a typing run on the picture; between runs the pointer shows the
// text cursor. Characters go through plot, so mirror and spray apply to them as to any
// drawing, and Backspace restores the picture as it was when the tool started.
#include "tools/text_tool.h"

#include "display/paint/zoom_display.h"
#include "display/video.h"
#include "draw/brush.h"
#include "draw/pixel.h"
#include "input/keyboard.h"
#include "input/pointer.h"
#include "input/tablet.h"
#include "tools/tool_menu.h"
#include "ui/text.h"

TextToolState text_tool_state;

namespace {

constexpr uint8_t BACKSPACE = 8;
constexpr uint8_t ENTER = 13;

// Every change of the cursor is at most one row or one cell past either end: one step of
// 1000 brings it back, so the cursor runs on from the last cell to the first and back.
int16_t wrapped_cell(int cell)
{
    if (cell < 0)
        cell += TEXT_CELLS;
    else if (cell >= TEXT_CELLS)
        cell -= TEXT_CELLS;
    return int16_t(cell);
}

int16_t cell_centre_x(int16_t cell)
{
    return int16_t(cell % TEXT_COLUMNS * TEXT_CELL_PIXELS + text_tool_state.x_off);
}
int16_t cell_centre_y(int16_t cell)
{
    return int16_t(cell / TEXT_COLUMNS * TEXT_CELL_PIXELS + text_tool_state.y_off);
}

// (cur_x, cur_y) at the top-left corner of the cell's character, which may lie up to 4
// pixels outside the picture: plot drops those pixels.
void at_cell_corner(int16_t cell)
{
    draw.cur_x = int16_t(cell_centre_x(cell) - TEXT_CELL_PIXELS / 2);
    draw.cur_y = int16_t(cell_centre_y(cell) - TEXT_CELL_PIXELS / 2);
}

void drop_waiting_keys()
{
    while (key_waiting())
        read_key(nullptr);
}

} // namespace

void type_key(uint8_t code, uint8_t scan)
{
    int cell = text_tool_state.text_cursor;
    switch (code) {
    case BACKSPACE:
        cell = wrapped_cell(cell - 1);
        at_cell_corner(int16_t(cell));
        restore_char_cell();
        break;
    case ENTER:
        cell = (cell / TEXT_COLUMNS + 1) * TEXT_COLUMNS;
        break;
    case 0:
        // An extended key: only the cursor keys, Home and End move the cursor.
        switch (scan) {
        case SCAN_HOME:
            cell = 0;
            break;
        case SCAN_UP:
            cell -= TEXT_COLUMNS;
            break;
        case SCAN_LEFT:
            cell -= 1;
            break;
        case SCAN_RIGHT:
            cell += 1;
            break;
        case SCAN_END:
            cell = TEXT_CELLS - 1;
            break;
        case SCAN_DOWN:
            cell += TEXT_COLUMNS;
            break;
        default:
            break;
        }
        break;
    default:
        // Control codes such as Esc and Tab draw their glyphs like any other character.
        at_cell_corner(int16_t(cell));
        draw_char(code);
        cell += 1;
        break;
    }
    text_tool_state.text_cursor = wrapped_cell(cell);
}

void type_text()
{
    draw.xor_mode = 0;
    text_tool_state.x_off = int16_t(pointer.x % TEXT_CELL_PIXELS);
    text_tool_state.y_off = int16_t(pointer.y % TEXT_CELL_PIXELS);
    text_tool_state.text_cursor
        = int16_t(pointer.y / TEXT_CELL_PIXELS * TEXT_COLUMNS + pointer.x / TEXT_CELL_PIXELS);
    begin_picture_work();

    crosshair_show();
    // The press that started the run must not end it, and what was typed before the press
    // is not part of the text.
    while (any_button_down()) { }
    drop_waiting_keys();
    // Keys go straight to the text, never to the tool menu's hotkeys; either tablet button
    // ends the run.
    while (!any_button_down()) {
        if (!key_waiting())
            continue;
        crosshair_hide();
        uint8_t scan = 0;
        const uint8_t code = uint8_t(read_key(&scan));
        type_key(code, scan);
        pointer.x = cell_centre_x(text_tool_state.text_cursor);
        pointer.y = cell_centre_y(text_tool_state.text_cursor);
        crosshair_show();
    }
    crosshair_hide();
    end_picture_work();
}

void text_tool(PanelRecord&)
{
    text_state.text_double_width = 0;
    text_state.text_double_height = 0;
    brush.active_brush = TEXT_CURSOR_NORMAL;
    while (wait_press())
        type_text();
    text_state.text_double_width = 0;
    text_state.text_double_height = 0;
}

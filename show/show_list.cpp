// The show list, its screen and the three entries that edit it.
#include "show/show_list.h"

#include "core/program/program.h"
#include "draw/line.h"
#include "draw/pixel.h"
#include "input/keyboard.h"
#include "input/pointer.h"
#include "input/tablet.h"
#include "show/show_layout.h"
#include "ui/action_menu.h"
#include "ui/confirmation.h"
#include "ui/strings.h"
#include "ui/text.h"

ShowList show_list;
ShowListWork show_list_work;

namespace {

constexpr uint8_t ESC = 0x1B;
constexpr uint8_t SPACE = 0x20;

// clang-format off
constexpr int16_t GRID_CELL_WIDTH = 79;
constexpr int16_t GRID_CELL_HEIGHT = 10;
constexpr int16_t GRID_COLUMNS = 4;
constexpr int16_t GRID_WIDTH = 316;          // the 3 pixels right of the fourth column: no cell
constexpr int16_t LIST_NAME_OFFSET = 16;     // a name stands right of its two-cell number
constexpr int16_t INDEX_HEADING_Y = 60;      // "INDEX" and "C) Continue"
constexpr int16_t INDEX_GRID_Y = 70;         // the index's names, 3 rows to 99
constexpr int16_t INDEX_GRID_END_Y = 100;
constexpr int16_t INSERT_LINE_Y = 80;        // "Use Cursor to Insert Picture:" and the name
constexpr int16_t DIGITS_X = 156;            // Set Display Time's column of digits 0 to 9
constexpr int16_t DIGITS_END_X = 319;
constexpr int16_t DIGITS_END_Y = 159;        // the 9 answers on rows 150..158 only
constexpr int16_t TIME_BOX_X0 = 169, TIME_BOX_X1 = 196, TIME_BOX_Y0 = 39, TIME_BOX_Y1 = 47;
constexpr int16_t TIME_X = 172;
// clang-format on

constexpr const char* DISPLAY_TIME_LINE = "Display Time:     seconds";
constexpr const char* LIST_HEADING = "PICTURE SHOW LIST";

// The cell of a grid whose first row is at `top` under a touch at (x, y) inside its rows, or
// -1 right of the fourth column.
int grid_cell(int16_t x, int16_t y, int16_t top)
{
    if (x < 0 || x >= GRID_WIDTH)
        return -1;
    return GRID_COLUMNS * ((y - top) / GRID_CELL_HEIGHT) + x / GRID_CELL_WIDTH;
}

int16_t cell_x(int n) { return int16_t(GRID_CELL_WIDTH * (n % GRID_COLUMNS)); }
int16_t cell_y(int n, int16_t top) { return int16_t(top + GRID_CELL_HEIGHT * (n / GRID_COLUMNS)); }

bool in_rows(int16_t y, int16_t first, int16_t end) { return y >= first && y < end; }
bool on_exit_line(int16_t y) { return in_rows(y, EXIT_LINE_Y, EXIT_LINE_END_Y); }
bool on_entries(int16_t y) { return in_rows(y, ENTRIES_Y, ENTRIES_END_Y); }
// The list slot under a touch on the list grid, or -1.
int list_slot_at(int16_t x, int16_t y)
{
    return in_rows(y, LIST_Y, LIST_END_Y) ? grid_cell(x, y, LIST_Y) : -1;
}

bool key_event() { return (pointer.event & EVENT_KEY) != 0; }

// n right-aligned in `cells` character cells (the digits of n beyond them are the caller's
// care: the list's numbers have two, the display time three).
void right_aligned(uint16_t n, int cells, char* dest)
{
    char digits[6];
    const int length = int(number_to_text(n, digits) - digits);
    int i = 0;
    for (; i < cells - length; ++i)
        dest[i] = ' ';
    string_copy(dest + i, digits);
}

// The list's change after an insert or a delete: rows 110..159 cleared and drawn anew.
void redraw_show_list()
{
    clear_rows(LIST_HEADING_Y, LIST_END_Y);
    draw_show_list();
}

// The event goes back to the menu, where it may start another entry.
void hand_back() { action_menu.redispatch = 1; }
// The whole menu screen is to be drawn anew.
void whole_screen_anew() { program.resume_picture = 1; }
// Esc, or a touch on the Exit line, ends every entry with the whole menu screen anew: true
// when the event was one of them.
bool asks_for_whole_screen()
{
    if (!(key_event() ? pointer.key == ESC : on_exit_line(pointer.y)))
        return false;
    whole_screen_anew();
    return true;
}

// Insert's first stage: waits until a name is chosen from the index page on view (kept in
// show_list_work.chosen) and answers true, or until the entry ends (false).
bool choose_picture(uint16_t& next_start)
{
    for (;;) {
        get_event();
        if (asks_for_whole_screen())
            return false;
        if (key_event()) {
            if (pointer.key == 'C' || pointer.key == 'c') {
                next_start = index_page(next_start);
                continue;
            }
            hand_back();
            return false;
        }
        const int16_t x = pointer.x, y = pointer.y;
        if (in_rows(y, INDEX_HEADING_Y, INDEX_GRID_Y)) {
            next_start = index_page(next_start);
        } else if (on_entries(y)) {
            hand_back();
            return false;
        } else if (in_rows(y, INDEX_GRID_Y, INDEX_GRID_END_Y)) {
            const int cell = grid_cell(x, y, INDEX_GRID_Y);
            if (cell >= 0 && show_list_work.index_page_names[cell][0] != 0) {
                string_copy(show_list_work.chosen, show_list_work.index_page_names[cell]);
                return true;
            }
        } else if (const int slot = list_slot_at(x, y); slot >= 0 && slot < show_list.count) {
            // A listed name again: a second copy of it goes into the list.
            string_copy(show_list_work.chosen, show_list.names[slot]);
            return true;
        }
    }
}

enum class Placing : uint8_t { PLACED, CANCELLED, ENDED };

// Insert's second stage: waits for the list slot the chosen name goes to, 0 up to the first
// empty one (`position`), or for Space, which cancels, or for the entry's end.
Placing choose_position(uint16_t& position)
{
    for (;;) {
        get_event();
        if (asks_for_whole_screen())
            return Placing::ENDED;
        if (key_event()) {
            if (pointer.key == SPACE) // the secondary button too
                return Placing::CANCELLED;
            hand_back();
            return Placing::ENDED;
        }
        const int16_t x = pointer.x, y = pointer.y;
        if (on_entries(y)) {
            hand_back();
            return Placing::ENDED;
        }
        // Slots behind the first empty one are ignored.
        if (const int slot = list_slot_at(x, y); slot >= 0 && slot <= show_list.count) {
            position = uint16_t(slot);
            return Placing::PLACED;
        }
    }
}

// The chosen name into `position`; the names from there move up a slot, and a full list's
// last one is lost.
void insert_show_name(uint16_t position)
{
    for (int i = SHOW_SLOTS - 2; i >= int(position); --i)
        string_copy(show_list.names[i + 1], show_list.names[i]);
    string_copy(show_list.names[position], show_list_work.chosen);
    if (show_list.count < SHOW_SLOTS)
        ++show_list.count;
}

} // namespace

void reset_show_list()
{
    show_list = {};
    show_list_work = {};
}

void fill_show_list()
{
    for (char* slot : show_list.names)
        for (int i = 0; i < NAME_SLOT_BYTES; ++i)
            slot[i] = 0;
    uint16_t n = 0;
    uint16_t found = find_first_file(PICTURE_PATTERN, show_list_work.transfer_area, 0);
    while (found) {
        copy_found_name(show_list_work.transfer_area, show_list.names[n]);
        if (++n == SHOW_SLOTS)
            break; // more pictures on the disk: the first 16 found make the list
        found = find_next_file();
    }
    show_list.count = n;
}

void draw_show_list()
{
    draw_string(92, LIST_HEADING_Y, LIST_HEADING, 2);
    for (int i = 0; i < SHOW_SLOTS; ++i) {
        char number[4];
        right_aligned(uint16_t(i + 1), 2, number);
        draw_string(cell_x(i), cell_y(i, LIST_Y), number, 2);
        if (show_list.names[i][0] == 0)
            return; // the number of the first empty slot shows where an appended one goes
        draw_picture_name(
            int16_t(cell_x(i) + LIST_NAME_OFFSET), cell_y(i, LIST_Y), show_list.names[i], 3);
    }
}

void draw_display_time()
{
    select_pattern(1);
    for (int16_t y = TIME_BOX_Y0; y <= TIME_BOX_Y1; ++y)
        hspan(TIME_BOX_X0, y, TIME_BOX_X1);
    char time[6];
    right_aligned(show_list.display_time, 3, time);
    draw_string(TIME_X, DISPLAY_TIME_Y, time, 2);
}

void draw_display_time_line()
{
    draw_string(60, DISPLAY_TIME_Y, DISPLAY_TIME_LINE, 3);
    draw_display_time();
}

void set_display_time_entry(PanelRecord& button)
{
    mark_entry(&button, 2);
    bool new_value = true; // the next digit starts a new time
    clear_rows(WORK_AREA_Y, EXIT_LINE_Y);
    for (int d = 0; d <= 9; ++d) {
        const char digit[2] = { char('0' + d), 0 };
        draw_string(DIGITS_X, int16_t(WORK_AREA_Y + GRID_CELL_HEIGHT * d), digit, 3);
    }
    draw_string(0, PROMPT_Y, "Use Cursor or Keyboard to Select Numbers", 1);
    for (;;) {
        get_event();
        if (asks_for_whole_screen())
            return;
        int digit = -1;
        const int16_t x = pointer.x, y = pointer.y;
        if (key_event()) {
            if (pointer.key == SPACE) { // the secondary button too
                whole_screen_anew();
                return;
            }
            if (pointer.key >= '0' && pointer.key <= '9')
                digit = pointer.key - '0';
        } else if (x >= 0 && x < DIGITS_END_X && in_rows(y, WORK_AREA_Y, DIGITS_END_Y)) {
            digit = (y - WORK_AREA_Y) / GRID_CELL_HEIGHT;
        }
        if (digit < 0) {
            // Another key or touch: the list comes back and the menu takes the event.
            clear_rows(WORK_AREA_Y, EXIT_LINE_Y);
            draw_show_list();
            hand_back();
            return;
        }
        if (new_value) {
            show_list.display_time = 0;
            new_value = false;
        }
        show_list.display_time
            = uint16_t((show_list.display_time * 10 + digit) % DISPLAY_TIME_LIMIT);
        draw_display_time();
    }
}

void insert_picture_entry(PanelRecord& button)
{
    mark_entry(&button, 2);
    uint16_t next_start = 0;
    for (;;) {
        draw_string(8, PROMPT_Y, "Use Cursor to Select Picture to Insert", 1);
        next_start = index_page(next_start);
        if (!choose_picture(next_start))
            return;
        clear_rows(WORK_AREA_Y, WORK_AREA_END_Y);
        clear_rows(PROMPT_Y, PROMPT_Y + GRID_CELL_HEIGHT);
        draw_string(0, INSERT_LINE_Y, "Use Cursor to Insert Picture:", 3);
        draw_picture_name(240, INSERT_LINE_Y, show_list_work.chosen, 2);
        uint16_t position = 0;
        const Placing placing = choose_position(position);
        if (placing == Placing::ENDED)
            return;
        clear_rows(INSERT_LINE_Y, INSERT_LINE_Y + GRID_CELL_HEIGHT);
        if (placing == Placing::PLACED) {
            insert_show_name(position);
            redraw_show_list();
        }
        // The user can go on inserting, from the index's first page.
        next_start = 0;
    }
}

void delete_picture_entry(PanelRecord& button)
{
    mark_entry(&button, 2);
    for (;;) {
        draw_string(8, PROMPT_Y, "Use Cursor to Select Picture to Delete", 1);
        get_event();
        if (asks_for_whole_screen())
            return;
        if (key_event()) {
            hand_back();
            return;
        }
        if (const int slot = list_slot_at(pointer.x, pointer.y); slot >= 0) {
            // Only the list changes; the picture stays on the disk.
            if (slot < show_list.count) {
                remove_show_name(uint16_t(slot));
                redraw_show_list();
            }
            continue;
        }
        hand_back();
        return;
    }
}

uint16_t index_page(uint16_t start)
{
    draw_string(140, INDEX_HEADING_Y, "INDEX", 2);
    clear_rows(INDEX_GRID_Y, WORK_AREA_END_Y);
    for (char* slot : show_list_work.index_page_names)
        slot[0] = 0;
    uint16_t found = find_first_file(PICTURE_PATTERN, show_list_work.transfer_area, 0);
    const bool any = found != 0;
    for (uint16_t skipped = 0; skipped < start && found; ++skipped)
        found = find_next_file();
    int n = 0;
    while (found && n < INDEX_PAGE_SLOTS) {
        char* slot = show_list_work.index_page_names[n];
        copy_found_name(show_list_work.transfer_area, slot);
        draw_picture_name(cell_x(n), cell_y(n, INDEX_GRID_Y), slot, 3);
        ++n;
        found = find_next_file();
    }
    if (!any) {
        draw_string(84, 90, NO_PICTURES_TEXT, 2);
        error_tone();
    }
    // An earlier page's "C) Continue" stays on the last page: only rows 70..109 were cleared.
    if (n == INDEX_PAGE_SLOTS && found) {
        draw_string(40, INDEX_HEADING_Y, "C) Continue", 1);
        return uint16_t(start + INDEX_PAGE_SLOTS);
    }
    return 0;
}

void remove_show_name(uint16_t slot)
{
    for (int i = slot + 1; i < SHOW_SLOTS; ++i)
        string_copy(show_list.names[i - 1], show_list.names[i]);
    show_list.names[SHOW_SLOTS - 1][0] = 0;
    --show_list.count;
}

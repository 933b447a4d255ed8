// The storage menu, its entries and the scratch picture keys.
#include "picfile/paint/storage_menu.h"

#include "core/program/program.h"
#include "display/data_segment.h"
#include "display/raster.h"
#include "display/video.h"
#include "input/keyboard.h"
#include "input/pointer.h"
#include "input/tablet.h"
#include "picfile/dos_file.h"
#include "picfile/picture_file.h"
#include "picfile/screen_dump.h"
#include "ui/action_menu.h"
#include "ui/confirmation.h"
#include "ui/strings.h"
#include "ui/text.h"

StorageState storage;
PanelRecord storage_panel[STORAGE_RECORDS];

namespace {

constexpr uint8_t SPACE = 0x20;
constexpr const char* REPLACE_QUESTION = "File already exists. OK to replace?";
constexpr const char* CONTINUE_LINE = "C)   Continue Index";
// The prompt framed by an up arrow (0x18) on both sides: the whole message line.
constexpr const char* INDEX_PROMPT = "\x18 Use Cursor to Select Picture to Load \x18";

// clang-format off
// Screen areas of the actions.
constexpr int16_t CONTINUE_Y = 113;           // the "C)   Continue Index" line, rows 113..120
constexpr int16_t GRID_Y = 128;               // the index grid, rows 128..157
constexpr int16_t GRID_END_Y = 158;
constexpr int16_t GRID_CELL_WIDTH = 79;
constexpr int16_t GRID_CELL_HEIGHT = 10;
constexpr int16_t GRID_COLUMNS = 4;
constexpr int16_t ACTION_AREA_END_Y = 178;    // rows 128..177: prompt, grid and message line
constexpr int16_t MESSAGE_Y = 168;
// clang-format on

// The index's working storage: the DOS transfer area and the name slots, where the
// entry's stack frame holds them below the stack reserve. This layout keeps them well
// above menu_copy, so the index never makes the tool menu be drawn anew.
constexpr uint32_t INDEX_STORAGE_BYTES = TRANSFER_AREA_BYTES + INDEX_SLOTS * NAME_SLOT_BYTES;
constexpr uint32_t INDEX_STORAGE_OFFSET = TOOL_STACK_POSITION - INDEX_STORAGE_BYTES;
static_assert(INDEX_STORAGE_OFFSET >= MENU_COPY_END);

// An action line: the whole width is its touch rectangle, its text at `text_x`.
constexpr PanelRecord action_line(int16_t y0, int16_t y1, int16_t text_x, uint8_t colour,
    const char* keys, const char* label, void (*handler)(PanelRecord&))
{
    return action_entry(0, y0, 319, y1, text_x, colour, keys, label, handler);
}

// clang-format off
constexpr PanelRecord STORAGE_ORIGINAL[STORAGE_RECORDS] = {
    text_line(centred_x(8, 16), 0, TEXT_DOUBLE_SIZE | 3, "Pictavel"),
    text_line(72, 52, TEXT_DOUBLE_WIDTH | 2, "- STORAGE -"),
    action_line(68,  76,  60, 1, "Ll",   "L)   Load Picture",              load_entry),
    action_line(78,  86,  60, 1, "Ss",   "S)   Save Picture",              save_entry),
    action_line(88,  96,  60, 1, "Ii",   "I)   Index Disk Pictures",       index_entry),
    action_line(98,  106, 60, 1, "Dd",   "D)   Delete Disk Pictures",      delete_entry),
    action_line(189, 199, 40, 3, "\x1B", "Press Esc to Return to Picture", leave_entry),
    PANEL_END,
};
// clang-format on
static_assert(panel_is_terminated(STORAGE_ORIGINAL));

uint8_t* index_transfer_area() { return data_at(INDEX_STORAGE_OFFSET); }

char* index_slot(int n)
{
    return reinterpret_cast<char*>(
        data_at(INDEX_STORAGE_OFFSET + TRANSFER_AREA_BYTES + uint32_t(n * NAME_SLOT_BYTES)));
}

// One page of the index from the file the last search found: names into the slots and on
// the grid (without their extensions), the slots behind them emptied. Returns the count;
// `found` tells on return whether more files remain.
int show_index_page(uint16_t& found)
{
    clear_rows(GRID_Y, GRID_END_Y);
    int n = 0;
    while (found && n < INDEX_SLOTS) {
        copy_found_name(index_transfer_area(), index_slot(n));
        draw_picture_name(int16_t(GRID_CELL_WIDTH * (n % GRID_COLUMNS)),
            int16_t(GRID_Y + GRID_CELL_HEIGHT * (n / GRID_COLUMNS)), index_slot(n), 3);
        ++n;
        found = find_next_file();
    }
    for (int empty = n; empty < INDEX_SLOTS; ++empty)
        index_slot(empty)[0] = 0;
    return n;
}

// The name prompt, the index grid and the message line go.
void clear_action_area() { clear_rows(GRID_Y, ACTION_AREA_END_Y); }

} // namespace

void reset_storage_menu()
{
    storage = {};
    copy_panel(storage_panel, STORAGE_ORIGINAL);
}

void show_storage_panel() { show_panel(storage_panel, nullptr); }

void storage_menu(PanelRecord&)
{
    hook_critical_errors();
    show_storage_panel();
    program.resume_picture = 0;
    for (;;) {
        get_event();
        if (action_menu_ends(dispatch_action(storage_panel, clear_action_area)))
            break;
    }
    unhook_critical_errors();
    // Leaving always shows the picture, never the tool menu; Return does not end the program.
    program.exit_request = 0;
    program.menu_stale = 1;
    program.resume_picture = 1;
}

void leave_entry(PanelRecord&) { program.exit_request = 1; }

void load_entry(PanelRecord& button)
{
    program.resume_picture = 0;
    mark_entry(&button, 2);
    if (enter_file_name(storage.file_name) > 0)
        read_picture(storage.file_name);
}

void save_entry(PanelRecord& button)
{
    program.resume_picture = 0;
    mark_entry(&button, 2);
    if (enter_file_name(storage.file_name) <= 0)
        return;
    const uint16_t handle = file_open(storage.file_name, 0);
    if (handle != FILE_FAILED) {
        file_close(handle);
        // A tablet button answers Esc: only Y replaces.
        if (show_file_message(REPLACE_QUESTION, nullptr) != 'Y')
            return;
        clear_rows(MESSAGE_Y, MESSAGE_Y + 8);
    } else if (dos_file.last_dos_error != DOS_FILE_NOT_FOUND) {
        // Only a file that is not there may be written without the question: a disk that
        // failed the test once (not ready, a read fault) may hold the picture all the same,
        // and the save would replace it unasked. The create would meet the same fault.
        show_file_message(nullptr);
        return;
    }
    write_picture(storage.file_name);
}

void delete_entry(PanelRecord& button)
{
    program.resume_picture = 0;
    mark_entry(&button, 2);
    if (enter_file_name(storage.file_name) > 0 && file_delete(storage.file_name) == FILE_FAILED)
        show_file_message(nullptr);
}

void index_entry(PanelRecord& button)
{
    mark_entry(&button, 2);
    uint16_t found = find_first_file(PICTURE_PATTERN, index_transfer_area(), 0);
    if (!found) {
        show_file_message(NO_PICTURES_TEXT, nullptr);
        return;
    }
    for (;;) {
        // A page after the last name shows nothing: the index ends with its grid cleared.
        if (show_index_page(found) == 0)
            return;
        draw_string(60, CONTINUE_Y, CONTINUE_LINE, found ? 1 : 0);
        draw_string(0, MESSAGE_Y, INDEX_PROMPT, 1);
        get_event();
        clear_rows(CONTINUE_Y, CONTINUE_Y + 8);
        clear_rows(MESSAGE_Y, MESSAGE_Y + 8);
        if (pointer.event & EVENT_KEY) {
            if (pointer.key == SPACE || pointer.key == 'C' || pointer.key == 'c')
                continue;
            action_menu.redispatch = 1; // L, S, I, D and Esc work straight from the index
            return;
        }
        const int16_t x = pointer.x, y = pointer.y;
        if (x >= 0 && x <= 315 && y >= GRID_Y && y < GRID_END_Y) {
            const int slot = GRID_COLUMNS * ((y - GRID_Y) / GRID_CELL_HEIGHT) + x / GRID_CELL_WIDTH;
            if (index_slot(slot)[0] != 0) {
                read_picture(index_slot(slot));
                return;
            }
            continue; // an empty cell: the next page
        }
        if (x >= 0 && x <= 318 && y >= CONTINUE_Y && y < ACTION_AREA_END_Y)
            continue;
        action_menu.redispatch = 1;
        return;
    }
}

void save_scratch_picture(PanelRecord&) { write_screen_dump(); }

void load_scratch_picture(PanelRecord&)
{
    select_schedule(schedule_plain);
    enter_picture_display();
    if (read_screen_dump(SCRATCH_PICTURE_NAME)) {
        // No palette comes with a screen dump: picture_palette stays as it is.
        click_sound();
        save_screen();
    } else {
        error_tone(); // picture_copy keeps the previous picture
    }
    program.menu_stale = 1;
    program.resume_picture = 1;
}

// The paint program's storage menu: the full-screen Panel from which the user loads, saves,
// lists and deletes .PIC pictures, one action after another, until the picture is wanted
// again; and the tool menu's two hidden keys that write and read the scratch file PICTURE.
#pragma once

#include <cstdint>

#include "ui/paint/name_entry.h"
#include "ui/panel.h"

constexpr int STORAGE_RECORDS = 8;
constexpr int INDEX_SLOTS = 12; // names on a page of the index: 4 columns of 3 rows

// Rows of storage_panel.
enum StorageRow : uint8_t {
    STORAGE_TITLE,
    STORAGE_HEADING,
    STORAGE_LOAD,
    STORAGE_SAVE,
    STORAGE_INDEX,
    STORAGE_DELETE,
    STORAGE_RETURN,
};

// The marked entry and the re-dispatch flag (the index hands the event that ended it to the
// panel) are the menus' of actions, ui/action_menu.h.
struct StorageState {
    char file_name[NAME_BUFFER_BYTES] = {}; // the name typed for Load, Save and Delete
};
extern StorageState storage;

extern PanelRecord storage_panel[STORAGE_RECORDS];

// The Store button's handler: the menu until the user leaves or a picture is loaded or
// saved; it always ends by asking for the picture.
void storage_menu(PanelRecord& row);
// ">": the picture shown and written to the file PICTURE; a click or the error tone tells.
void save_scratch_picture(PanelRecord& row);
// "<": PICTURE read onto the screen and made the current picture (its palette untouched);
// the error tone when it cannot be read.
void load_scratch_picture(PanelRecord& row);

// Copies storage_panel from its original. reset_paint_program calls it.
void reset_storage_menu();
// Shows the storage Panel: screen cleared, menu palette, every element. The menu does so on
// entry, and a failed read or write shows it again (the paint program's show_menu_screen).
void show_storage_panel();

// Handlers of the entries, called by panel_dispatch with the pressed button.
void load_entry(PanelRecord& button); // a name, then read_picture
void save_entry(
    PanelRecord& button); // a name, "OK to replace?" for an existing file, write_picture
void index_entry(PanelRecord& button); // the pictures twelve at a time; a touch loads one
void delete_entry(PanelRecord& button); // a name, then file_delete; no confirmation
void leave_entry(PanelRecord& button); // Esc: back to the picture

// The show list: the pictures a show runs through, in order, and the display time, kept in
// memory for the program's run. Built from the disk the first time the menu appears, and
// edited by three entries of the show menu on the lower half of its screen: Set Display
// Time, Insert Picture (from the disk's index or as a copy of a listed name) and Delete
// Picture. The show itself is show/run_show.h.
#pragma once

#include <cstdint>

#include "picfile/dos_file.h"
#include "ui/panel.h"

constexpr int SHOW_SLOTS = 16; // names in the list: 4 columns of 4 rows on the screen
constexpr int INDEX_PAGE_SLOTS = 12; // names on a page of the disk index: 4 columns of 3 rows
constexpr uint16_t DISPLAY_TIME_LIMIT = 1'000; // the time keeps its last three digits
constexpr const char* NO_PICTURES_IN_SHOW_TEXT = "No Pictures in Show";

struct ShowList {
    // File names as DOS gave them (KITE.PIC), NUL-terminated; a slot starting with 0 is
    // empty. Slots 0 .. count - 1 hold names: the first empty one ends the list.
    char names[SHOW_SLOTS][NAME_SLOT_BYTES] = {};
    uint16_t count = 0;
    uint16_t display_time = 5; // seconds a picture stays, 0 to 999
    uint8_t initialised = 0; // filled from the disk in this run
};
extern ShowList show_list;

// What the editing entries keep while they run: the DOS transfer area of their directory
// searches, the names of the index page on the screen and the name chosen for inserting.
struct ShowListWork {
    uint8_t transfer_area[TRANSFER_AREA_BYTES] = {};
    char index_page_names[INDEX_PAGE_SLOTS][NAME_SLOT_BYTES] = {};
    char chosen[NAME_SLOT_BYTES] = {};
};
extern ShowListWork show_list_work;

// The list empty and the display time 5 seconds, as at the program's start.
// reset_show_program calls it.
void reset_show_list();
// The list built from the disk: the first 16 pictures (????????.PIC) in the order the
// directory search gives them. The display time stays.
void fill_show_list();
// "PICTURE SHOW LIST" and the grid: slot i's number (colour 2) and name without its
// extension (colour 3) at x = 79 (i mod 4), y = 120 + 10 (i div 4), up to and with the
// number of the first empty slot, where an appended picture goes. Text has no background:
// a caller that changed the list clears rows 110..159 first.
void draw_show_list();
// The display time on its green box at (169, 39)-(196, 47), right-aligned in three cells.
void draw_display_time();
// "Display Time:     seconds" at (60, 40) and the time in it: the menu and the show's
// instruction page.
void draw_display_time_line();

// The entries' handlers (keys S, I, D). Each returns plainly, with resume_picture set (the
// whole menu screen anew) or with the re-dispatch flag set (the event that ended it goes to
// the menu, so another entry starts at once).
// Set Display Time: digits typed or touched in the column at x 156 make the new time, of
// which the last three count; Esc, Space or the Exit line end it.
void set_display_time_entry(PanelRecord& button);
// Insert Picture: a name from the disk's index (C and its heading line page on, twelve
// names a page) or from the list itself, then the slot it goes to; again and again until
// Esc, the Exit line or another entry. Inserting into a full list drops the last name.
void insert_picture_entry(PanelRecord& button);
// Delete Picture: each touched name leaves the list (the file stays on the disk).
void delete_picture_entry(PanelRecord& button);

// The page of the disk index from the `start`-th picture on: "INDEX", up to twelve names in
// rows 70..99 (kept in show_list_work), "No Pictures on Disk" with the error tone when there
// are none. Returns the next page's start, with "C) Continue" drawn, when more remain; 0
// otherwise, so that continuing from the last page shows the first again.
uint16_t index_page(uint16_t start);
// The name of `slot` leaves the list; those behind it move down a slot.
void remove_show_name(uint16_t slot);

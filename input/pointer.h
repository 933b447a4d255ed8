// The pointer that every screen and tool uses: position, event and key, the crosshair drawn
// in exclusive-or at the pointer, the magnified display's relative movement, and the waits
// that all screens are built on. A tool starts with the event that started it, waits with
// tool_wait itself, and returns with the key event that ended it.
#pragma once

#include <cstdint>

struct PointerState {
    int16_t x = 0, y = 0; // where the pointer is, in picture pixels
    int16_t prev_x = 0, prev_y = 0; // where the crosshair was last shown: a freehand line
                                    // runs from here to (x, y)
    uint16_t event = 3; // an EVENT_* code (input/tablet.h); EVENT_UP at start
    uint8_t key = 0; // character of the last EVENT_KEY, 7 bits
    uint8_t crosshair_visible = 0;
    // Drawing modes saved while the crosshair is shown.
    uint8_t saved_xor_mode = 0, saved_brush_on = 0, saved_mirror_active = 0, saved_spray_active = 0;
    // Magnified display: the reference tablet position and the edge-scroll counters.
    int16_t ref_x = 0, ref_y = 0;
    uint16_t edge_step_x = 0, edge_step_y = 0;
};
extern PointerState pointer;

// How tool_wait waits: bits that add up.
constexpr uint16_t WAIT_PRESS = 0; // a primary press only, with the click
constexpr uint16_t WAIT_CHANGE = 1; // every move or change of the buttons, without a click
constexpr uint16_t WAIT_NO_CROSSHAIR = 2; // the crosshair stays off; the caller keeps prev_x,
                                          // prev_y at the position it last showed
constexpr uint16_t WAIT_BETWEEN_CHANGES = 4; // no change of the picture is under way while
                                             // the primary button is up: the desktop's hook
                                             // may take its turn (core/program/program.h)

// One poll: the buttons and keys (poll_buttons), then, unless that gave EVENT_KEY, the
// tablet. In the normal display the position is the tablet's; in the magnified display it
// moves relatively (four tablet units a pixel, scrolling at the tablet's edges) and the view
// follows it. Returns at once.
void poll_input();
// Shows the crosshair (if `show` is non-zero and the event is no secondary press), polls
// until the event or the position changes, takes the crosshair away and returns. So it
// returns at every move and at every change of the event, such as the press, the release,
// a key: the caller reads pointer.event, x, y, prev_x and prev_y.
void track_pointer(uint16_t show);
// The wait of every screen and tool loop, `while (tool_wait(WAIT_PRESS)) { ... }`. Forgets a
// key or secondary press that ended an earlier wait, then repeats track_pointer (the
// crosshair shown unless WAIT_NO_CROSSHAIR is given). Returns 1, with the event in the
// pointer, at a primary press (WAIT_PRESS; the click sounds) or at any move or change of the
// buttons (WAIT_CHANGE). Returns 0 at a key, which stays in the pointer, or at a secondary
// press, delivered as the Space key: the tool then returns with it. With
// WAIT_BETWEEN_CHANGES, while the primary button is up, the desktop's hook is asked before
// each poll and given its turns (core/program/program.h); its turns end no wait.
uint16_t tool_wait(uint16_t how);
// The standard wait of every menu and dialog, tool_wait(WAIT_PRESS): returns on a press of
// the primary button (EVENT_PRESSED, with the click sound), on a key (EVENT_KEY) or on a
// press of the secondary button (made the Space key). Moves, holds and releases only move
// the crosshair.
void get_event();
// The wait between two changes of the picture, for the first press of the next one: the
// main menu's and each tool's. tool_wait(WAIT_PRESS | WAIT_BETWEEN_CHANGES): 1 for a primary
// press, 0 for a key or a secondary press (as Space).
uint16_t wait_press();
// The event becomes EVENT_KEY with the Space key's character, 0x20: how a press of the
// secondary button reaches screens and tools.
void make_space_event();
// 1 if the pointer holds a Space key event (the secondary button gives one too), else 0: the
// way out of every sub-menu and of picture mode.
uint16_t is_space_event();
// Draws the pointer's shape (shape_table entry active_brush: the crosshair, or the brush in
// use) in exclusive-or at (x, y), saving the drawing modes it changes; once shown, moves it
// from (prev_x, prev_y) to (x, y). prev_x and prev_y become x and y.
void crosshair_show();
// Takes the shape away (in the magnified display by drawing the view again) and puts the
// saved drawing modes back. Nothing happens while it is not shown.
void crosshair_hide();
// Recentres the magnified view on the pointer (column 20, row 12 of the 40 x 25 view, except
// near the picture's edges) and redraws all of it from picture_copy.
void zoom_follow();
// Makes the pointer's current tablet position the reference of the relative movement.
// show_picture calls it when the magnified display is built.
void set_zoom_reference();

// The pointer that every screen and tool uses: position, event and key, the crosshair drawn
// in exclusive-or at the pointer, the magnified display's relative movement, and the waits
// that all screens are built on.
#pragma once

#include <cstdint>

struct PointerState {
    int16_t x = 0, y = 0;
    int16_t prev_x = 0, prev_y = 0;   // where the crosshair was last shown
    uint16_t event = 3;               // EVENT_UP: nothing pressed yet
    uint8_t key = 0;                  // character of the last EVENT_KEY, 7 bits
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

void poll_input();
void track_pointer(uint16_t show);
// The wait of every screen and tool loop, `while (tool_wait(WAIT_PRESS)) { ... }`. Forgets a
// key or secondary press that ended an earlier wait, then repeats track_pointer (the
// crosshair shown unless WAIT_NO_CROSSHAIR is given). Returns 1, with the event in the
// pointer, at a primary press (WAIT_PRESS; the click sounds) or at any move or change of the
// buttons (WAIT_CHANGE). Returns 0 at a key, which stays in the pointer, or at a secondary
// press, delivered as the Space key: the tool then returns with it.
uint16_t tool_wait(uint16_t how);
// tool_wait(WAIT_PRESS) for the menus and dialogs: a primary press, a key or a secondary press.
void get_event();
// tool_wait(WAIT_PRESS): 1 for a primary press, 0 for a key or a secondary press (as Space).
uint16_t wait_press();
void make_space_event();
void crosshair_show();
void crosshair_hide();
void zoom_follow();
// Makes the pointer's current tablet position the reference of the relative movement.
void set_zoom_reference();

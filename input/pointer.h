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

void poll_input();
void track_pointer(uint16_t show);
void get_event();
uint16_t wait_press();
void make_space_event();
void crosshair_show();
void crosshair_hide();
void zoom_follow();
// Makes the pointer's current tablet position the reference of the relative movement.
void set_zoom_reference();

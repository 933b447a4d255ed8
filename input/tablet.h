// Tablet reading: the game port's two axes timed with timer channel 2, the self-widening
// calibration, the jump filter and the average; the buttons and typed keys as event codes.
#pragma once

#include <cstdint>

constexpr uint16_t EVENT_UP = 3;
constexpr uint16_t EVENT_PRESSED = 2;
constexpr uint16_t EVENT_HELD = 0;
constexpr uint16_t EVENT_RELEASED = 1;
constexpr uint16_t EVENT_KEY = 8;
constexpr uint16_t SECONDARY_FLAG = 0x10;
constexpr uint16_t EVENT_SECONDARY = SECONDARY_FLAG + 2;

struct AxisCalibration {
    int16_t minimum = 200;
    int16_t maximum = 1'400;
    int16_t margin = 18;
    int16_t span = 1'164;
    int16_t factor = 28;
    int16_t divisor = 0;              // set from max_x or max_y on the first reading
    int16_t last = 0;                 // last scaled reading
    int16_t accepted[3] = {};         // the three last accepted scaled readings, oldest first
};

struct TabletState {
    uint16_t primary_button = 0;
    uint16_t secondary_history = 0;
    uint8_t calibration_set = 0;      // the starting values have been set
    AxisCalibration axis_x, axis_y;
    int16_t tablet_x = 0;
    int16_t tablet_y = 0;
};
extern TabletState tablet;

uint16_t read_axis(uint16_t n);
uint16_t read_button(uint16_t n);
void read_tablet();
void poll_buttons();
uint16_t poll_key();
uint16_t any_button_down();
uint16_t key_or_button();
void learn_primary_button();

// Video mode, video memory and the picture pages: the addressing tables of the 16-colour
// page, the copies of the picture and the menu in the data segment, blanking, and the
// switches between the menu screens, the picture display and the magnified display.
#pragma once

#include <cstdint>

// The addressing tables and pixel-format values that set_video_mode builds for mode 9,
// and the display states. Every drawing routine reads them.
struct VideoState {
    uint16_t row_offset[200] = {};    // start of screen line y in video memory
    uint8_t byte_of_x[320] = {};      // x div 2
    uint8_t pixel_mask[2] = {};       // by x parity: 0xF0, 0x0F
    uint8_t pixel_shift[2] = {};      // by x parity: 4, 0
    uint8_t solid_byte[16] = {};      // colour c in both nibbles
    uint8_t parity_mask = 1;
    uint8_t colour_mask = 15;
    uint8_t pixels_per_byte = 2;
    uint8_t bits_per_pixel = 4;
    uint8_t pixels_per_byte_log2 = 1;
    int16_t max_x = 319;
    int16_t max_y = 199;
    uint16_t screen_bytes = 32'768;
    uint16_t display_segment = 0xB800;
    uint16_t current_video_mode = 0;  // the mode last set through set_video_mode; 0 before
    uint8_t zoom_setting = 0;         // the Zoom command's setting
    uint8_t zoom_shown = 0;           // zoom_setting for which the display was last built
    uint8_t zoom_active = 0;          // the magnified display is on the screen
};
extern VideoState video;

constexpr uint8_t MODE_CONTROL_VALUE = 0x0B;   // mode 9 with the video signal on (bit 3)

// Video memory at display_segment: the displayed page.
uint8_t* screen();

void set_video_mode(uint16_t mode);
void save_screen();
void restore_screen();
void clear_picture_copy();
void fill_screen(uint16_t value);
void save_menu_area();
void restore_menu_area();
void display_off();
void display_on();
void show_picture();
void leave_picture();
void enter_picture_display();
// Text mode 1 with the magnified view on the pointer (built with the pointer layer).
void enter_zoom_display();

// Video mode, video memory and the picture pages: the addressing tables of the 16-colour
// page, the copies of the picture and the menu in the data segment, blanking, and the
// switch from the menu screens to the picture display that both programs use.
#pragma once

#include <cstdint>

#include "machine/pc.h"

// The addressing tables and pixel-format values that set_video_mode builds for mode 9,
// and the display states. Every drawing routine reads them.
struct VideoState {
    uint16_t row_offset[pc::SCREEN_HEIGHT] = {}; // start of screen line y in video memory
    uint8_t byte_of_x[pc::SCREEN_WIDTH] = {}; // x div 2
    uint8_t pixel_mask[2] = {}; // by x parity: 0xF0, 0x0F
    uint8_t pixel_shift[2] = {}; // by x parity: 4, 0
    uint8_t solid_byte[16] = {}; // colour c in both nibbles
    uint8_t parity_mask = 1;
    uint8_t colour_mask = 15;
    uint8_t pixels_per_byte = 2;
    uint8_t bits_per_pixel = 4;
    uint8_t pixels_per_byte_log2 = 1;
    int16_t max_x = pc::SCREEN_WIDTH - 1;
    int16_t max_y = pc::SCREEN_HEIGHT - 1;
    uint16_t screen_bytes = 32'768;
    uint16_t display_segment = 0xB800;
    uint16_t current_video_mode = 0; // the mode last set through set_video_mode; 0 before
    // zoom_setting (tools/settings/tool_settings.h) the display was last built for
    uint8_t zoom_shown = 0;
    uint8_t zoom_active = 0; // the magnified display is on the screen
    uint32_t menu_copy_end = 0; // data-segment offset just past the packed menu area:
                                // the scratch space starts there; 0 before the first pack
};
extern VideoState video;

// Mode control (pc::MODE_CONTROL_PORT, write): mode 9 is 0x0B; bit 3 switches the video
// signal on, and without it the screen shows black while video memory stays as it is.
constexpr uint8_t MODE_CONTROL_VALUE = 0x0B;
constexpr uint8_t MODE_CONTROL_VIDEO_ON = 0x08;

// Video memory at display_segment: the displayed page.
uint8_t* screen();

// Sets a BIOS mode and builds its tables (mode 9). The mode already set is only cleared to
// colour 0: that is how the screens clear. Modes 5, 7, 8 and above 10 are ignored.
void set_video_mode(uint16_t mode);
// The displayed page to picture_copy and back (screen_bytes bytes).
void save_screen();
void restore_screen();
// The picture becomes colour 0 everywhere (picture_copy only; shown at the next picture mode).
void clear_picture_copy();
// Every 16-bit word of the page set to `value` (low byte first).
void fill_screen(uint16_t value);
// Screen lines 10 to 130 packed at 2 bits a pixel into menu_copy, and back. The menu area
// uses colours 0 to 3 only; unpacking leaves the other lines alone.
void save_menu_area();
void restore_menu_area();
// The video signal off (the page stays as it is) and on, through the mode-control register.
// The raster split's palette loads use them too, to blank the one line they take.
void display_off();
void display_on();
// The picture display: mode 9 (the paint program only), the picture palette, picture_copy.
// The paint program's other page switches are display/paint/picture_pages.h and
// display/paint/zoom_display.h.
void enter_picture_display();

// Video mode and pages: the mode-9 addressing tables, the whole-screen copies to and from
// picture_copy, the packed menu area in menu_copy, blanking, and the switch into the
// picture display. Picture mode's own switches are display/paint/picture_pages.cpp.
#include "display/video.h"

#include <cstring>

#include "core/program/program.h"
#include "display/data_segment.h"
#include "display/raster.h"
#include "machine/pc.h"

VideoState video;

namespace {

constexpr uint16_t BANK_BYTES = 0x2000;
constexpr uint16_t LINE_BYTES = 160;
constexpr int MENU_AREA_TOP = 10;
constexpr int MENU_AREA_LINES = 121;
constexpr int PACKED_LINE_BYTES = 80;
static_assert(MENU_AREA_LINES * PACKED_LINE_BYTES == MENU_COPY_BYTES);

// Lines are interleaved over four banks of 0x2000 bytes, so neighbouring lines lie a bank apart.
// For y = 5 the step starts at y = 4 with o = 160, and bank 1 gives 160 + 8,192 = 8,352.
void build_mode_9_tables()
{
    video.screen_bytes = 32'768;
    video.display_segment = pc::VIDEO_SEGMENT;
    video.max_x = pc::SCREEN_WIDTH - 1;
    video.max_y = pc::SCREEN_HEIGHT - 1;
    // Four lines per step, one in each bank.
    for (int y = 0; y < pc::SCREEN_HEIGHT; y += 4) {
        uint16_t o = uint16_t((y / 4) * LINE_BYTES);
        for (int bank = 0; bank < 4; ++bank)
            video.row_offset[y + bank] = uint16_t(o + bank * BANK_BYTES);
    }
    for (int x = 0; x < pc::SCREEN_WIDTH; ++x)
        video.byte_of_x[x] = uint8_t(x / 2);
    // Index 0 is the left pixel of a byte, held in the high four bits; index 1 is the right one.
    video.pixel_mask[0] = 0xF0;
    video.pixel_mask[1] = 0x0F;
    video.pixel_shift[0] = 4;
    video.pixel_shift[1] = 0;
    // Multiplying by 17 puts the colour in both halves of the byte: 5 becomes 0x55.
    for (int c = 0; c < 16; ++c)
        video.solid_byte[c] = uint8_t(c * 17);
    video.parity_mask = 1;
    video.colour_mask = 15;
    video.pixels_per_byte = 2;
    video.bits_per_pixel = 4;
    video.pixels_per_byte_log2 = 1;
}

} // namespace

uint8_t* screen() { return pc::video_memory(); }

void set_video_mode(uint16_t mode)
{
    // Asking for the current mode only clears the screen, without the BIOS call, and leaves the
    // tables as they are.
    if (mode == video.current_video_mode) {
        fill_screen(0);
        return;
    }
    switch (mode) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 6:
        // These modes keep the previous screen_bytes, which the whole-screen copies and
        // fill_screen go by.
        video.display_segment = pc::VIDEO_SEGMENT;
        break;
    case 4:
        video.screen_bytes = 16'384;
        video.display_segment = pc::VIDEO_SEGMENT;
        break;
    case 9:
        build_mode_9_tables();
        break;
    case 10:
        break;
    default:
        return; // 5, 7, 8 and above 10: not a mode these programs set
    }
    pc::Registers r;
    r.ax = uint16_t(mode & 0xFF); // AH = 0: set mode
    pc::interrupt(0x10, r);
    video.current_video_mode = mode;
}

// At most 32,768 bytes are copied, exactly the room picture_copy has, so menu_copy right behind it
// stays intact.
void save_screen() { std::memcpy(picture_copy(), screen(), video.screen_bytes); }

void restore_screen() { std::memcpy(screen(), picture_copy(), video.screen_bytes); }

void clear_picture_copy() { std::memset(picture_copy(), 0, PICTURE_COPY_BYTES); }

void fill_screen(uint16_t value)
{
    uint8_t* s = screen();
    for (uint32_t i = 0; i + 1 < video.screen_bytes; i += 2) {
        s[i] = uint8_t(value & 0xFF);
        s[i + 1] = uint8_t(value >> 8);
    }
}

// Keeps only the low two bits of each pixel, enough for the four menu colours, so four pixels fit
// in one byte. Screen bytes 0x12 and 0x30 hold pixels 1, 2, 3, 0 and pack to 0x6C.
void save_menu_area()
{
    const uint8_t* s = screen();
    uint8_t* packed = menu_copy();
    for (int y = MENU_AREA_TOP; y < MENU_AREA_TOP + MENU_AREA_LINES; ++y) {
        const uint8_t* line = s + video.row_offset[y];
        for (int i = 0; i < PACKED_LINE_BYTES; ++i) {
            uint8_t b0 = line[2 * i];
            uint8_t b1 = line[2 * i + 1];
            *packed++
                = uint8_t(((b0 >> 4) & 3) << 6 | (b0 & 3) << 4 | ((b1 >> 4) & 3) << 2 | (b1 & 3));
        }
    }
    video.menu_copy_end = uint32_t(packed - data_at(0));
}

// Undoes the packing: 0x6C becomes 0x12 and 0x30 again. It relies on the mode 9 row offsets and on
// a menu_copy that no scratch user has overwritten since save_menu_area.
void restore_menu_area()
{
    uint8_t* s = screen();
    const uint8_t* packed = menu_copy();
    for (int y = MENU_AREA_TOP; y < MENU_AREA_TOP + MENU_AREA_LINES; ++y) {
        uint8_t* line = s + video.row_offset[y];
        for (int i = 0; i < PACKED_LINE_BYTES; ++i) {
            uint8_t p = *packed++;
            line[2 * i] = uint8_t((p >> 6) << 4 | ((p >> 4) & 3));
            line[2 * i + 1] = uint8_t(((p >> 2) & 3) << 4 | (p & 3));
        }
    }
}

void display_off()
{
    // Only the video signal bit is cleared; screen memory keeps its contents and can be drawn to
    // meanwhile.
    pc::port_out(pc::MODE_CONTROL_PORT, uint8_t(MODE_CONTROL_VALUE & ~MODE_CONTROL_VIDEO_ON));
}

void display_on() { pc::port_out(pc::MODE_CONTROL_PORT, MODE_CONTROL_VALUE); }

// The picture comes back last because set_video_mode clears the screen, even when the mode is
// already current, and a real mode change also resets the palette. picture_copy must hold the
// picture beforehand.
void enter_picture_display()
{
    // The show program's screen is already in mode 9; the picture simply replaces it.
    if (running_program->picture_display_sets_mode)
        set_video_mode(program.picture_video_mode);
    video.zoom_active = 0;
    write_picture_palette();
    restore_screen();
}

// The pixel core: every pixel the programs draw passes through put_pixel, plot or the
// spans of draw/line, addressed through the tables that set_video_mode builds.
#include "draw/pixel.h"

#include "display/data_segment.h"
#include "display/raster.h"
#include "display/video.h"
#include "draw/brush.h"
#include "draw/line.h"

namespace {

constexpr Pattern solid_pattern(int k)
{
    Pattern p;
    for (auto& b : p.bytes)
        b = uint8_t(k * 0x11);
    return p;
}

constexpr PatternTable make_pattern_table()
{
    // clang-format off
    constexpr uint8_t initial_patterns[16][8] = {
        {0x10, 0x00, 0x00, 0x10, 0x10, 0x00, 0x00, 0x10},
        {0x01, 0x01, 0x10, 0x10, 0x01, 0x01, 0x10, 0x10},
        {0x00, 0x11, 0x00, 0x11, 0x11, 0x00, 0x11, 0x00},
        {0x20, 0x00, 0x00, 0x20, 0x20, 0x00, 0x00, 0x20},
        {0x02, 0x02, 0x20, 0x20, 0x02, 0x02, 0x20, 0x20},
        {0x00, 0x22, 0x00, 0x22, 0x22, 0x00, 0x22, 0x00},
        {0x30, 0x00, 0x00, 0x30, 0x30, 0x00, 0x00, 0x30},
        {0x03, 0x03, 0x30, 0x30, 0x03, 0x03, 0x30, 0x30},
        {0x00, 0x33, 0x00, 0x33, 0x33, 0x00, 0x33, 0x00},
        {0x12, 0x12, 0x21, 0x21, 0x12, 0x12, 0x21, 0x21},
        {0x13, 0x13, 0x31, 0x31, 0x13, 0x13, 0x31, 0x31},
        {0x23, 0x23, 0x32, 0x32, 0x23, 0x23, 0x32, 0x32},
        {0x11, 0x22, 0x11, 0x22, 0x22, 0x11, 0x22, 0x11},
        {0x11, 0x33, 0x11, 0x33, 0x33, 0x11, 0x33, 0x11},
        {0x22, 0x33, 0x22, 0x33, 0x33, 0x22, 0x33, 0x22},
        {0x00, 0x33, 0x33, 0x00, 0x00, 0x33, 0x33, 0x00},
    };
    // clang-format on
    PatternTable table;
    for (int k = 0; k < SOLID_PATTERN_COUNT; ++k)
        table[k] = solid_pattern(k);
    for (int k = 0; k < PATTERN_COUNT - SOLID_PATTERN_COUNT; ++k)
        for (int i = 0; i < 8; ++i)
            table[SOLID_PATTERN_COUNT + k].bytes[i] = initial_patterns[k][i];
    return table;
}

inline uint8_t palette_entry(int k) { return (*current_palette)[k & 15]; }

// The view's cell of picture pixel (x, y), or nullptr when the pixel lies outside the
// window. The differences are taken unsigned, so a pixel left of or above it is outside too.
inline uint8_t* zoom_cell(int x, int y)
{
    unsigned dx = uint16_t(x - draw.zoom_left);
    unsigned dy = uint16_t(y - draw.zoom_top);
    if (dx >= unsigned(ZOOM_COLUMNS) || dy >= unsigned(ZOOM_ROWS))
        return nullptr;
    return screen() + 2 * ZOOM_COLUMNS * dy + 2 * dx;
}

// True when (x, y) lies outside the raster; negative values compare as large unsigned ones.
inline bool outside_raster(int16_t x, int16_t y)
{
    return uint16_t(x) > uint16_t(video.max_x) || uint16_t(y) > uint16_t(video.max_y);
}

// Writes the position and its mirror images with `write`, images in the order horizontal,
// diagonal, vertical; plot and restore_plot share it.
template <void (*write)()> inline void write_with_mirrors()
{
    if (outside_raster(draw.cur_x, draw.cur_y))
        return;
    write();
    uint8_t mirror = draw.mirror_active;
    if (!(mirror & (MIRROR_HORIZONTAL | MIRROR_DIAGONAL | MIRROR_VERTICAL)))
        return;
    int16_t x = draw.cur_x, y = draw.cur_y;
    draw.cur_x = int16_t(video.max_x - x);
    if (mirror & MIRROR_HORIZONTAL)
        write();
    draw.cur_y = int16_t(video.max_y - y);
    if (mirror & MIRROR_DIAGONAL)
        write();
    draw.cur_x = x;
    if (mirror & MIRROR_VERTICAL)
        write();
    draw.cur_y = y;
}

} // namespace

const PatternTable PATTERN_TABLE_ORIGINAL = make_pattern_table();
PatternTable pattern_table = PATTERN_TABLE_ORIGINAL;
DrawState draw;

void reset_drawing()
{
    draw = {};
    pattern_table = PATTERN_TABLE_ORIGINAL;
    line_state = {};
    brush = {};
    build_shape_table();
}

void select_pattern(uint16_t k) { draw.pattern = uint8_t(k); }

uint16_t pixel_offset(int16_t x, int16_t y)
{
    return uint16_t(video.row_offset[uint16_t(y)] + video.byte_of_x[uint16_t(x)]);
}

void put_pixel()
{
    int x = draw.cur_x, y = draw.cur_y;
    uint16_t offset = pixel_offset(draw.cur_x, draw.cur_y);
    int parity = x & video.parity_mask;
    uint8_t mask = video.pixel_mask[parity];

    if (draw.xor_mode) {
        if (!video.zoom_active) {
            screen()[offset] ^= mask; // colour k becomes 15 - k
            return;
        }
        // Only the view shows an inverted pixel; the picture stays as it is.
        int k = ((picture_copy()[offset] & mask) >> video.pixel_shift[parity]) ^ 15;
        if (uint8_t* cell = zoom_cell(x, y)) {
            uint8_t a = palette_entry(k);
            cell[0] = ZOOM_XOR_CHARACTER;
            cell[1] = uint8_t(a | ((uint8_t(~a) << 4) & 0x70)); // background: A's complement
        }
        return;
    }

    if (draw.mark_mode)
        picture_copy()[offset] |= mask;

    if (draw.spray_active) {
        // The generator never runs from 0: a state of 0 counts as 1.
        if (draw.spray_state == 0)
            draw.spray_state = 1;
        draw.spray_state = uint16_t(draw.spray_state * 5 + 3); // wraps modulo 65,536
        if (draw.spray_state >= 0x4CCD) // 19,661 of 65,536 values paint: about 30 %
            return;
    }

    uint8_t value = pattern_byte(x, y) & mask;
    if (!video.zoom_active) {
        uint8_t& b = screen()[offset];
        b = uint8_t((b & ~mask) | value);
        return;
    }
    uint8_t& b = picture_copy()[offset];
    b = uint8_t((b & ~mask) | value);
    if (uint8_t* cell = zoom_cell(x, y)) {
        cell[0] = ZOOM_PIXEL_CHARACTER;
        cell[1] = palette_entry(value >> video.pixel_shift[parity]);
    }
}

void plot() { write_with_mirrors<put_pixel>(); }

void restore_pixel()
{
    uint16_t offset = pixel_offset(draw.cur_x, draw.cur_y);
    uint8_t mask = video.pixel_mask[draw.cur_x & video.parity_mask];
    uint8_t& b = screen()[offset];
    b = uint8_t((b & ~mask) | (picture_copy()[offset] & mask));
}

void restore_plot() { write_with_mirrors<restore_pixel>(); }

uint16_t get_pixel()
{
    int parity = draw.cur_x & video.parity_mask;
    uint8_t b = screen()[pixel_offset(draw.cur_x, draw.cur_y)];
    return uint16_t((b & video.pixel_mask[parity]) >> video.pixel_shift[parity]);
}

void refresh_zoom_view(int16_t left, int16_t top)
{
    uint8_t* cell = screen();
    for (int r = 0; r < ZOOM_ROWS; ++r) {
        for (int c = 0; c < ZOOM_COLUMNS; ++c) {
            int x = left + c;
            int parity = x & video.parity_mask;
            uint8_t b = picture_copy()[pixel_offset(int16_t(x), int16_t(top + r))];
            int k = (b & video.pixel_mask[parity]) >> video.pixel_shift[parity];
            *cell++ = ZOOM_PIXEL_CHARACTER;
            *cell++ = palette_entry(k);
        }
    }
}

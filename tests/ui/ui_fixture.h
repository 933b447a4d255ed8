// A reset paint program on a powered machine in mode 9, with readers of screen pixels and
// a reference rendering of a glyph straight from the character ROM.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include <cstdint>

#include "core/program.h"
#include "display/data_segment.h"
#include "display/video.h"
#include "machine/font.h"
#include "machine/machine.h"

class UiFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        pc::machine_power_on({});
        reset_program_state(PAINT_PROGRAM);
        set_video_mode(9);
    }

    static int byte_offset(int x, int y) { return 8192 * (y % 4) + 160 * (y / 4) + x / 2; }
    static int nibble(const uint8_t* page, int x, int y)
    {
        const uint8_t b = page[byte_offset(x, y)];
        return x % 2 ? b & 0x0F : b >> 4;
    }
    static int screen_pixel(int x, int y) { return nibble(pc::video_memory(), x, y); }
    static void set_pixel(uint8_t* page, int x, int y, int colour)
    {
        uint8_t& b = page[byte_offset(x, y)];
        b = x % 2 ? uint8_t((b & 0xF0) | colour) : uint8_t((b & 0x0F) | (colour << 4));
    }
    static void fill_page(uint8_t* page, int colour)
    {
        for (uint32_t i = 0; i < pc::VIDEO_BYTES; ++i)
            page[i] = uint8_t(colour * 0x11);
    }
    // Whether glyph c's pixel (column, row) of an 8 x 8 cell is set in the ROM.
    static bool glyph_bit(uint8_t c, int column, int row)
    {
        return (pc::graphics_font()[c * 8 + row] >> (7 - column)) & 1;
    }
    static int count_pixels(int x0, int y0, int x1, int y1, int colour)
    {
        int n = 0;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                n += screen_pixel(x, y) == colour;
        return n;
    }
};

// The screen tests' fixture: a reset paint program in mode 9, with a reference rendering of
// a glyph straight from the character ROM.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include <cstdint>

#include "machine/font.h"
#include "machine/machine.h"
#include "tests/paint_fixture.h"

class UiFixture : public PaintFixture {
protected:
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

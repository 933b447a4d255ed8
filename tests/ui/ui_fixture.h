// The screen tests' fixture: a reset paint program in mode 9, with a reference rendering of
// a glyph straight from the character ROM and of the page a list of texts and frames makes.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include <cstdint>

#include "machine/font.h"
#include "machine/machine.h"
#include "tests/paint_fixture.h"

// One element of a screen as the user sees it: a text (flags: colour, 0x10 double width,
// 0x20 double height) or, with a text of nullptr, a frame whose corners are both drawn.
struct Element {
    int x0, y0;
    uint8_t flags;
    const char* text;
    int x1 = 0, y1 = 0;
};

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
    // The screen the elements make on a cleared page, glyphs straight from the font.
    static std::vector<uint8_t> expected_screen(std::span<const Element> elements)
    {
        std::vector<uint8_t> page(pc::VIDEO_BYTES, 0);
        for (const Element& e : elements) {
            const int colour = e.flags & 0x0F;
            if (e.text == nullptr) {
                for (int x = e.x0; x <= e.x1; ++x) {
                    set_pixel(page.data(), x, e.y0, colour);
                    set_pixel(page.data(), x, e.y1, colour);
                }
                for (int y = e.y0; y <= e.y1; ++y) {
                    set_pixel(page.data(), e.x0, y, colour);
                    set_pixel(page.data(), e.x1, y, colour);
                }
                continue;
            }
            const int w = e.flags & 0x10 ? 2 : 1, h = e.flags & 0x20 ? 2 : 1;
            for (int i = 0; e.text[i] != 0; ++i)
                for (int row = 0; row < 8 * h; ++row)
                    for (int column = 0; column < 8 * w; ++column)
                        if (glyph_bit(uint8_t(e.text[i]), column / w, row / h))
                            set_pixel(page.data(), e.x0 + 8 * w * i + column, e.y0 + row, colour);
        }
        return page;
    }
    static std::vector<uint8_t> shown_screen()
    {
        return { pc::video_memory(), pc::video_memory() + pc::VIDEO_BYTES };
    }
    // Where the first difference lies, for the failure message.
    static std::string first_difference(const std::vector<uint8_t>& want)
    {
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 320; ++x)
                if (nibble(want.data(), x, y) != screen_pixel(x, y))
                    return testing::PrintToString(x) + "," + testing::PrintToString(y);
        return "none";
    }
};

// The drawing tests' fixture: a reset paint program in mode 9 and the pixels it drew.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "machine/machine.h"
#include "tests/paint_fixture.h"

class DrawFixture : public PaintFixture {
protected:
    using Pixels = std::vector<std::pair<int, int>>;

    // The painted pixels of a picture in rows of X and . separated by /, placed with its
    // top-left corner at (left, top), row by row.
    static Pixels picture_pixels(const std::string& rows, int left, int top)
    {
        Pixels p;
        int x = left, y = top;
        for (char ch : rows) {
            if (ch == '/') {
                x = left;
                ++y;
            } else if (ch == 'X') {
                p.emplace_back(x++, y);
            } else if (ch == '.') {
                ++x;
            }
        }
        std::sort(p.begin(), p.end(), [](auto a, auto b) {
            return std::pair(a.second, a.first) < std::pair(b.second, b.first);
        });
        return p;
    }
    static void set_screen_pixel(int x, int y, int colour)
    {
        set_pixel(pc::video_memory(), x, y, colour);
    }

    // Every pixel of the picture that is not colour `background`, row by row.
    static std::vector<std::pair<int, int>> pixels_not(int background)
    {
        std::vector<std::pair<int, int>> found;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 320; ++x)
                if (screen_pixel(x, y) != background)
                    found.emplace_back(x, y);
        return found;
    }
};

// The drawing tests' fixture: a reset paint program in mode 9 and the pixels it drew.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "machine/machine.h"
#include "tests/paint_fixture.h"

class DrawFixture : public PaintFixture {
protected:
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

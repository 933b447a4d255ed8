// The three kinds of picture the picture-file benchmarks load and save: one colour, a
// drawing (a sky, a sun, hills and a house: runs of all lengths, some texture) and noise.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include "display/video.h"

enum Kind { ONE_COLOUR, DRAWING, NOISE };

// The picture as a page laid out like video memory (set_video_mode(9) has built the rows).
inline std::vector<uint8_t> page_of(Kind kind)
{
    std::vector<uint8_t> page(32'768, 0);
    std::mt19937 random(1);
    for (int y = 0; y < 200; ++y)
        for (int c = 0; c < 160; ++c) {
            uint8_t v = 0x33;
            if (kind == DRAWING) {
                const int x = 2 * c;
                v = y < 120 ? 0x99 : 0x22;
                if ((x - 250) * (x - 250) + (y - 40) * (y - 40) < 400)
                    v = 0xEE;
                if (y > 100 + (x % 64 < 32 ? x % 32 : 32 - x % 32) / 2 && y < 120)
                    v = 0x2A;
                if (x > 60 && x < 140 && y > 90 && y < 160)
                    v = (x / 8 + y / 6) % 2 ? 0xCC : 0x44;
                if ((x * 7 + y * 13) % 53 == 0)
                    v = 0xF2;
            } else if (kind == NOISE) {
                v = uint8_t(random());
            }
            page[video.row_offset[y] + c] = v;
        }
    return page;
}

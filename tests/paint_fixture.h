// A reset paint program on a powered machine in mode 9, with readers and writers of pixels
// that address a 32 KB page (video memory or picture_copy) the way the page is laid out.
// The draw, ui and tools tests build their fixtures on it. A routine that waits for input the
// test did not give fails the test at once (tests/wait_limit.h).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "core/entry.h"
#include "core/paint/paint_main.h"
#include "core/program/program.h"
#include "display/data_segment.h"
#include "display/video.h"
#include "machine/machine.h"
#include "tests/wait_limit.h"

class PaintFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        pc::machine_power_on({});
        reset_program_state(PAINT_PROGRAM);
        set_video_mode(9);
        limit_waits();
    }
    void TearDown() override { end_wait_limit(); }

    static int byte_offset(int x, int y) { return 8192 * (y % 4) + 160 * (y / 4) + x / 2; }
    static int nibble(const uint8_t* page, int x, int y)
    {
        const uint8_t b = page[byte_offset(x, y)];
        return x % 2 ? b & 0x0F : b >> 4;
    }
    static int screen_pixel(int x, int y) { return nibble(pc::video_memory(), x, y); }
    static int copy_pixel(int x, int y) { return nibble(picture_copy(), x, y); }
    static void set_pixel(uint8_t* page, int x, int y, int colour)
    {
        uint8_t& b = page[byte_offset(x, y)];
        b = x % 2 ? uint8_t((b & 0xF0) | colour) : uint8_t((b & 0x0F) | (colour << 4));
    }
};

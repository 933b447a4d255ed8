// A program for the speaker alone, for the live loop's tests and benchmark with sound: a tone
// through timer channel 2 that changes its pitch every 200 ms of the machine's time, until
// its clock reaches `until_tick`, then silence.
#pragma once

#include <cstdint>

#include "machine/pc.h"

inline void play_tones_until(uint64_t until_tick)
{
    for (uint16_t count = 1'000; pc::now() < until_tick; count = uint16_t(count % 3'000 + 500)) {
        pc::port_out(0x43, 0xB6);
        pc::port_out(0x42, uint8_t(count & 0xFF));
        pc::port_out(0x42, uint8_t(count >> 8));
        pc::port_out(0x61, uint8_t(pc::port_in(0x61) | 3));
        const uint64_t until = pc::now() + pc::TIMER_HZ / 5;
        while (pc::now() < until)
            pc::cpu_delay(100);
    }
    pc::port_out(0x61, uint8_t(pc::port_in(0x61) & ~3));
}

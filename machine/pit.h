// The 8253 programmable interval timer: channel 0 (IRQ 0, the system clock) and channel 2
// (game-port timing and the speaker's square wave). Channel 1 (memory refresh) is not
// modelled. Counts are worked out from the clock when read; nothing runs per tick.
// Entry points for the port table are in devices.h.
//
// Port 0x43, control word:
//   bits 7-6  channel (0 or 2; 1 is ignored, 3 is the read-back command of later chips)
//   bits 5-4  access: 0 latch the count, 1 low byte, 2 high byte, 3 low then high byte
//   bits 3-1  mode: 0, 1, 4, 5 count down once (mode 0); 2, 3 repeat (square wave, mode 3)
//   bit 0     BCD counting (ignored: always binary)
// Ports 0x40 and 0x42: count of channel 0 / 2, written and read as the access mode says.
#pragma once

#include <cstdint>

namespace pc {

// What OUT2 does from a moment on, as long as channel 2 is left alone: the speaker turns
// this into a level at any later tick without asking the timer again.
struct Out2Wave {
    enum Kind : uint8_t {
        CONSTANT, // `level` for good
        STEP, // low until `edge_tick`, high from then on (mode 0 reaching its count)
        SQUARE, // mode 3: high for the first (period + 1) / 2 ticks of every period
    };
    Kind kind = CONSTANT;
    bool level = true;
    uint64_t edge_tick = 0; // STEP: when OUT2 goes high
    uint64_t origin_tick = 0; // SQUARE: start of a period
    uint32_t period_ticks = 0; // SQUARE: the count (65,536 for 0)
};

Out2Wave pit_channel2_wave();

} // namespace pc

// The machine's core, shared by its chips: the clock with its deadlines, the cost of a
// machine call, the interrupt request lines and the vector table. Chips register when
// they next need attention; the core calls them back when the clock gets there.
#pragma once

#include <cstdint>

#include "machine/machine.h"

namespace pc {

// What one machine call costs, in ticks (a fast PC-compatible: about a microsecond for a
// port access). Pure computation in the program costs nothing.
constexpr uint32_t PORT_COST_TICKS = 1;
constexpr uint32_t BIOS_CALL_COST_TICKS = 12;
constexpr uint32_t DOS_CALL_COST_TICKS = 60;

// Chips with a deadline. The core keeps the earliest of them and the run limit, so the
// fast path of a machine call is one addition and one comparison (`advance` below).
enum class Event : uint8_t {
    TIMER, // PIT channel 0 output edge (IRQ 0)
    KEYBOARD, // next key ready for IRQ 1
    FRAME, // end of the current video frame
    VIDEO_WATCH, // the next look at video memory for the host's screen
    COUNT,
};
void event_at(Event e, uint64_t tick); // NEVER clears it

// Ends the program's slice at the present tick, from inside a chip's event: the park hook
// runs as it does at the run limit, and the host gets its turn early.
void request_park();

// Ends the program's slice at the present tick from inside a machine call (DOS waiting for
// the host): the park hook runs there and then, and the call goes on when the host lets the
// program run again.
void park_now();

// The part of the core that every machine call touches: the clock, the earliest tick at
// which a chip or the run limit needs attention, and whether an interrupt may be taken now.
// Reset at power-on; written only by core.cpp.
struct CoreClock {
    uint64_t tick = 0; // ticks since power-on
    uint64_t next_deadline = NEVER; // earliest event or the run limit
    bool interrupt_pending = false; // IF set and a line may be taken now
};
extern CoreClock core_clock;

// The clock, for the chips: what `now()` gives, without a call.
inline uint64_t clock_now() { return core_clock.tick; }

// The part of `advance` that serves deadlines, the run limit and interrupts.
void advance_through_deadlines(uint32_t ticks);

// Advance the clock by a machine call's cost: deadlines, the run limit and due interrupts
// are served on the way. Every machine call goes through here. A program's busy wait makes
// a million calls a virtual second, nearly all of which fall short of the next deadline:
// that case is this inline addition and comparison.
inline void advance(uint32_t ticks)
{
    if (!core_clock.interrupt_pending && core_clock.tick + ticks < core_clock.next_deadline) {
        core_clock.tick += ticks;
        return;
    }
    advance_through_deadlines(ticks);
}

// Interrupt request lines of the 8259. IRQ 0 is the timer, IRQ 1 the keyboard.
void pic_raise(int irq);
void pic_lower(int irq);

} // namespace pc

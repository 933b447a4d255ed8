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
// fast path of a machine call is one addition and one comparison.
enum class Event : uint8_t {
    TIMER,     // PIT channel 0 output edge (IRQ 0)
    KEYBOARD,  // next key ready for IRQ 1
    FRAME,     // end of the current video frame
    COUNT,
};
void event_at(Event e, uint64_t tick);   // NEVER clears it

// Advance the clock by a machine call's cost: deadlines, the run limit and due interrupts
// are served on the way. Every machine call goes through here.
void advance(uint32_t ticks);

// Interrupt request lines of the 8259. IRQ 0 is the timer, IRQ 1 the keyboard.
void pic_raise(int irq);
void pic_lower(int irq);

} // namespace pc

// The host's clock as the machine's BIOS counts the time of day. The machine reads no host
// clock: the window gives it this at power-on, so a desktop run starts at the local time,
// while headless runs and tests start at midnight and give the same answer on every run.
#pragma once

#include <cstdint>

namespace host {

// The local time of day now, in counts of the BIOS's 18.2 Hz timer (65,536 timer ticks each)
// since midnight: 0 to 0x1800AF.
uint32_t local_time_of_day_ticks();

} // namespace host

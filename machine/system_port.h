// Port 0x61, the system control latch: the gate of timer channel 2 and the speaker data
// bit. Reading it gives the latch back with OUT2 in bit 5. Entry points are in devices.h.
//
// Port 0x61:
//   bit 0  timer channel 2 gate (1 = counting)             read back
//   bit 1  speaker data (the speaker sounds OUT2 while 1)  read back
//   bits 2, 3, 6, 7  latched, read back, no effect here
//   bit 4  reads 0
//   bit 5  reads OUT2 of timer channel 2; writes are ignored
#pragma once

namespace pc {

// Bit 1 of the latch: the speaker passes OUT2 only while it is set.
bool system_port_speaker_data();

} // namespace pc

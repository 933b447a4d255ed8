// Entry points of the machine's chips and services, for the port table, the core's
// deadline dispatch and power-on. Each chip lives in its own file pair with a state struct
// at power-on values; this header only wires them together.
#pragma once

#include <cstddef>
#include <cstdint>

#include "machine/machine.h" // MachineConfig for the resets
#include "machine/pc.h"

namespace pc {

// ---- 8259 interrupt controller (core.cpp): ports 0x20, 0x21
uint8_t pic_read(uint16_t port);
void pic_write(uint16_t port, uint8_t value);

// ---- 8253 timer (pit.cpp): ports 0x40 to 0x43
void pit_reset();
uint8_t pit_read(uint16_t port);
void pit_write(uint16_t port, uint8_t value);
void pit_event(); // Event::TIMER fell due
bool pit_channel2_output(); // OUT2 now
void pit_set_channel2_gate(bool high);

// ---- port 0x61 latch: timer 2 gate (bit 0), speaker data (bit 1) (system_port.cpp)
void system_port_reset();
uint8_t system_port_read(uint16_t port);
void system_port_write(uint16_t port, uint8_t value);

// ---- speaker (speaker.cpp): the level is (port 0x61 bit 1) AND OUT2, stamped with time
void speaker_reset();
void speaker_update(); // called whenever port 0x61 or OUT2 may have changed

// ---- keyboard (keyboard.cpp): port 0x60 and the queue of keys the host typed
void keyboard_reset();
uint8_t keyboard_read(uint16_t port);
void keyboard_event(); // Event::KEYBOARD fell due: raise IRQ 1
bool keyboard_take(uint8_t& scan, uint8_t& character); // the BIOS handler takes one key

// ---- game port and tablet (game_port.cpp): port 0x201
void game_port_reset();
uint8_t game_port_read(uint16_t port);
uint64_t game_port_reads(); // since power-on
void game_port_write(uint16_t port, uint8_t value);
// The next end of a one-shot under `mask` after now, or NEVER: until then those bits read as
// they did.
uint64_t game_port_steady_until(uint16_t port, uint8_t mask);

// ---- video gate array, CRT beam, video memory, renderer (video.cpp): 0x3D8, 0x3DA, 0x3DE, 0x3DF
void video_reset();
uint8_t video_read(uint16_t port);
void video_write(uint16_t port, uint8_t value);
// Right after a read of `port`: the first tick at which its bits under `mask` may change.
uint64_t video_steady_until(uint16_t port, uint8_t mask);
void video_frame_event(); // Event::FRAME fell due
void video_watch_event(); // Event::VIDEO_WATCH fell due
void video_set_mode(uint8_t mode); // BIOS mode set: clear memory, power-on palette, mode control
uint8_t video_mode();
// The machine itself has written `bytes` at `at` (DOS reading a file into video memory): a
// frame's end then compares memory, as after the program's own writes.
void video_memory_written(const uint8_t* at, size_t bytes);

// ---- BIOS (bios.cpp): vectors 8, 9, 10h, 11h, 12h, 16h, 1Ah and 44h, time of day
void bios_reset(const MachineConfig& config);
uint32_t bios_time_of_day(); // the 18.2 Hz count since midnight
uint64_t bios_keyboard_calls(); // interrupt 16h since power-on
bool bios_midnight_passed();

// ---- DOS and the disk (dos.cpp, disk.cpp): vectors 20h to 24h, INT 21h
void dos_reset(const MachineConfig& config);
void dos_load_program(); // close every file, restore vectors 22h to 24h, new PSP
void dos_end_session(); // an unfinished file leaves the disk as it was
void console_write(char c); // DOS console output (function 09h), kept for the host

// ---- printer (printer.cpp): INT 17h
void printer_reset(const MachineConfig& config);
void printer_end_session(); // a print without its closing line is written out

} // namespace pc

// The keyboard through the BIOS, and the two speaker signals. Screens and tools see keys as
// pointer events (input/pointer.h), and text entry and the message line wait for one with
// wait_key (input/tablet.h); these are the BIOS's own calls beneath them.
#pragma once

#include <cstdint>

// 0xFFFF if a key waits in the BIOS buffer, else 0. The key stays there. Returns at once.
uint16_t key_waiting();
// Takes the next key from the BIOS buffer, waiting for one if none is there: the character
// code (0 to 255; 0 for keys without one), and its scan code through `scan` unless it is
// null. Only the interrupt handlers run while it waits (the tablet is not polled), so the
// screens call it after key_waiting has found a key.
uint16_t read_key(uint8_t* scan);
// The short click that confirms a press or a file read or written: about 6 ms at about
// 1.4 kHz on the speaker, with interrupts on (a timer step may stretch a cycle). Returns
// when it has sounded.
void click_sound();
// The error tone: about 143 ms at about 1.75 kHz with interrupts held back, so the palette
// split pauses for that moment. Returns when it has sounded.
void error_tone();

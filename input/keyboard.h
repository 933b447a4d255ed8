// The keyboard through the BIOS, the key wait of text entry and the message line, and the
// two speaker signals.
#pragma once

#include <cstdint>

uint16_t key_waiting();
uint16_t read_key(uint8_t* scan);
uint16_t wait_key();
void click_sound();
void error_tone();

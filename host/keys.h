// Keys as the host names them and as a PC/XT keyboard with its BIOS delivers them: a scan
// code and a character. The headless runner's `key` and `type` commands and the window's
// keyboard both turn their keys into these pairs for pc::keyboard_press.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace host {

struct PcKey {
    uint8_t scan = 0;
    uint8_t character = 0; // 0 for keys without one (cursor and function keys)
};

// A printable ASCII character (0x20 to 0x7E), shifted or not, as the US keyboard types
// it: 'a' is (0x1E, 0x61), 'A' is (0x1E, 0x41), '!' is (0x02, 0x21). Nothing for others.
std::optional<PcKey> key_from_character(char c);

// A key by name: one printable character as above, or one of Enter, Esc, Backspace, Tab,
// Space, Up, Down, Left, Right, Home, End, PgUp, PgDn, Ins, Del, F1 to F10 and Ctrl-A to
// Ctrl-Z. Names longer than one character are matched without regard to case.
std::optional<PcKey> key_from_name(std::string_view name);

// The PC character (code page 437) for a Unicode character typed on any keyboard layout,
// with the scan code of its US key where it has one; nothing for characters a PC lacks.
std::optional<PcKey> key_from_unicode(uint32_t code_point);

} // namespace host

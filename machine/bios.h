// The machine's BIOS: the timer and keyboard interrupt handlers (vectors 8 and 9) with the
// time of day and the 16-key buffer they fill, and the services the programs call:
// INT 10h (video mode), 11h (equipment), 12h (memory size), 16h (keyboard) and 1Ah (time
// of day). Vector 0x44 points at the graphics font. Printing (INT 17h) and DOS are in
// their own files. Entry points are in devices.h.
//
// Services, by AH on entry:
//   INT 10h  00h set mode AL (0-4, 6, 9, 10; others ignored)
//            0Fh AL = mode, AH = columns, BH = page 0
//   INT 11h  AX = equipment word
//   INT 12h  AX = memory size in KB
//   INT 16h  00h/10h wait for a key: AH = scan code, AL = character
//            01h/11h ZF clear and AX = the key if one waits (it stays), else ZF set
//   INT 1Ah  00h CX:DX = time of day, AL = midnight flag (cleared by the read)
//            01h time of day = CX:DX
#pragma once

#include <cstdint>

namespace pc {

constexpr uint32_t KEY_BUFFER_KEYS = 16;
// One floppy drive, 80 x 25 colour video at start, a game port and one printer.
constexpr uint16_t EQUIPMENT_WORD = 0x5021;

} // namespace pc

// Keyboard text entry: a one-line editor drawn on the graphics screen, and the "Enter File
// Name" prompt around it that forces the .PIC extension onto the name. The storage menu's
// Load, Save and Delete ask for names with it; the show program never does.
#pragma once

#include <cstdint>

// The caller's name buffer: 14 typed characters and the NUL, or a name cut to 10
// characters with ".PIC" and the NUL.
constexpr int NAME_BUFFER_BYTES = 15;
constexpr int16_t NAME_MAX_TYPED = 14;
constexpr int NAME_MAX_KEPT = 10; // characters before ".PIC"
constexpr const char* PICTURE_EXTENSION = ".PIC";

// Keys of the editor as wait_key gives them (7 bits, lower case made capitals, a tablet
// button as Esc).
constexpr uint8_t KEY_ENTER = 0x0D;
constexpr uint8_t KEY_BACKSPACE = 0x08;
constexpr uint8_t KEY_CTRL_X = 0x18;
constexpr uint8_t KEY_CANCEL = 0x1B;

// Edits a line at (x, y), character i in the 8-pixel cell at x + 8i, drawn in `colour`
// over what the screen shows (erasing draws the same character in colour 0). The pointer
// waits in the next character's cell as the entry cursor (shape 18). Enter ends it with the
// number of characters (0 for an empty line), Esc or a tablet button with -1; Backspace
// takes the last character back, Ctrl-X the whole line; other keys up to Space are
// ignored; a character beyond `max_length` sounds the error tone. `buffer` holds the
// NUL-terminated text in every case.
int16_t edit_line(int16_t x, int16_t y, char* buffer, int16_t max_length, uint16_t colour);
// The "Enter File Name" prompt at rows 138 to 175, once the tablet's buttons are up: up to
// 14 characters between the marks. A name entered gets ".PIC" at its first dot, its end or
// its eleventh character, whichever comes first, and the result is its length + 4; an
// empty entry gives 0, a cancelled one -1. The "Use Keyboard" line is erased afterwards;
// the prompt, the marks and the name stay for the caller to clear.
int16_t enter_file_name(char* buffer);

// Print screen: the whole picture sent to the raster printer on the first parallel port
// through BIOS interrupt 17h. Each pixel becomes 2 x 2 dots in three planes, chosen by the
// hardware colour it shows, so the print follows the picture palette. The Print command of
// tool_menu (print_command) asks first; a key or a tablet button stops the print between
// picture rows.
#pragma once

#include <cstdint>

struct PanelRecord;

// BIOS printer status byte (AH after interrupt 17h):
//   bit 0  time-out   bit 3  I/O error   bit 5  out of paper
constexpr uint8_t PRINTER_STATUS_TIME_OUT = 0x01;
constexpr uint8_t PRINTER_STATUS_IO_ERROR = 0x08;
constexpr uint8_t PRINTER_STATUS_NO_PAPER = 0x20;
// What stops a byte: any of the three. What keeps printing from starting: I/O error or no
// paper (a time-out shows only once bytes are sent).
constexpr uint8_t PRINTER_FAILURE_MASK = 0x29;
constexpr uint8_t PRINTER_NOT_READY_MASK = 0x28;

// One print line per printer raster line: ESC "C" "P", then planes 0, 1 and 2 of 80 bytes.
// In a plane, byte b carries dots 8b to 8b + 7, the leftmost in bit 7: 640 dots.
constexpr int PRINT_COMMAND_BYTES = 3;
constexpr int PRINT_PLANE_COUNT = 3;
constexpr int PRINT_PLANE_BYTES = 80;
constexpr uint16_t PRINT_LINE_BYTES = PRINT_COMMAND_BYTES + PRINT_PLANE_COUNT * PRINT_PLANE_BYTES;
constexpr uint8_t PRINT_COMMAND[PRINT_COMMAND_BYTES] = { 0x1B, 'C', 'P' };

// The dot table, by cell line (0 upper, 1 lower), side (0 left, 1 right) and plane: bit h of
// a mask sets that dot in that plane for a pixel of hardware colour h. Colour 0 sets no dot,
// colour 15 all twelve.
// clang-format off
constexpr uint16_t DOT_TABLE[2][2][PRINT_PLANE_COUNT] = {
    {{0xF8F0, 0xCECE, 0xAAAA},    // upper line, left dot
     {0xF538, 0xFF4C, 0xBF28}},   // upper line, right dot
    {{0xFDF8, 0xFF8C, 0xBFA8},    // lower line, left dot
     {0xF8F0, 0xCECE, 0xAAAA}},   // lower line, right dot
};
// clang-format on

// BIOS interrupt 17h function 2 for printer 0: the status byte.
uint8_t printer_status();
// Sends `count` bytes one by one with interrupt 17h function 0 to printer 0. Stops at the
// first byte whose status AND 0x29 is not 0 and returns that masked status; 0 when every
// byte went out.
uint8_t printer_send(uint16_t count, const uint8_t* bytes);
// Sends the picture on the screen, top row first: two print lines per picture row, then the
// closing line of 243 zero bytes. A key (consumed) or a held tablet button, tested before
// each row, ends it early with the closing line; a printer error sounds the error tone and
// ends it at once, without the closing line. print_command calls it with the picture shown.
void print_picture();
// The handler of the tool menu's Print row (key +): the error tone when the printer is not
// ready, else the confirmation screen, and on YES the picture printed from the screen.
void print_command(PanelRecord& row);

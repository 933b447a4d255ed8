// The printer on the first parallel port, behind BIOS interrupt 17h (printer 0 only).
// It takes raster lines (ESC "C" "P" and three planes of 80 bytes: 640 dots each, the
// leftmost dot in bit 7) until a closing line of 243 zero bytes ends the print. Each print
// is saved as PRINTnnn.PRN, the bytes as they came, in the print folder, and becomes a page
// of 640 x 400 dots (more if more lines came) that the host's picture hook turns into
// PRINTnnn.PNG beside it. A set dot lets its plane's primary show (plane 0 red, 1 green,
// 2 blue; the printer inks the complement where the dot is clear), so all three make white
// paper and none black; lines never printed stay white.
//
// Status byte (AH on return):
//   0x80 not busy   0x20 out of paper   0x10 selected   0x08 I/O error   0x01 time-out
// A ready printer answers 0x90; a faulty one its fault's bit with "selected", busy.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "machine/pc.h"

namespace pc {

constexpr uint8_t PRINTER_TIMEOUT = 0x01;
constexpr uint8_t PRINTER_IO_ERROR = 0x08;
constexpr uint8_t PRINTER_SELECTED = 0x10;
constexpr uint8_t PRINTER_NO_PAPER = 0x20;
constexpr uint8_t PRINTER_NOT_BUSY = 0x80;
constexpr uint8_t PRINTER_READY = PRINTER_NOT_BUSY | PRINTER_SELECTED;

constexpr int PRINT_WIDTH_DOTS = 640;
constexpr int PRINT_PAGE_LINES = 400;
constexpr size_t PRINT_PLANE_BYTES = 80;
constexpr size_t PRINT_LINE_BYTES = 3 + 3 * PRINT_PLANE_BYTES; // 243

// Interrupt 17h: AH 00h sends AL, 01h initialises, 02h reads the status; DX the printer.
void printer_service(Registers& r);

// The host file of a finished print's picture (index 0 the oldest), or of its bytes when it
// has no picture; "" past the last.
std::string printer_print_path(size_t index);

} // namespace pc

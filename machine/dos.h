// DOS: the interrupt 21h service over the disk folder (disk.h), the vectors DOS owns
// (20h to 24h) and its own critical-error handler. Power-on, program load and session end
// are in devices.h; the fault controls in machine.h.
//
// Critical errors: a disk fault calls the routine in vector 24h with
//   AH  bit 7 = 0 (a disk), bits 5-3 set (ignore, retry and fail all allowed),
//       bits 2-1 area (2 directory: create, open, delete, search; 3 data: read, write),
//       bit 0 = 1 for a writing operation
//   AL  drive (0 = A:), DI low byte: the critical code
// and honours its answer in AL: 0 ignore (the operation is carried out as if the disk had
// not failed), 1 retry, 2 abort (the program ends with exit code 0, as DOS's abort leaves
// ERRORLEVEL 0), 3 fail (the call fails with DOS error 83). A routine that sets
// `resume_caller` returns straight to the program's INT 21h call with its `ax` and `carry`.
// DOS's own routine in vector 24h answers fail, so no prompt is ever shown.
#pragma once

#include <cstddef>
#include <cstdint>

#include "machine/pc.h"

namespace pc {

// Handles 0 to 4 are the standard devices; files get 5 to 19, so a program can have 15
// files open at once before DOS answers error 4.
constexpr uint16_t DOS_FIRST_FILE_HANDLE = 5;
constexpr uint16_t DOS_HANDLE_COUNT = 20;

// Byte offsets in the 43-byte transfer area that a search fills (DOS's own layout).
constexpr size_t DTA_ATTRIBUTE = 21;
constexpr size_t DTA_TIME = 22;
constexpr size_t DTA_DATE = 24;
constexpr size_t DTA_SIZE = 26;
constexpr size_t DTA_NAME = 30;
constexpr size_t DTA_BYTES = 43;

// The interrupt 21h routine (vector 21h). Functions 09h, 19h, 1Ah, 25h, 2Ch, 30h, 35h,
// 3Ch to 41h, 4Ch, 4Eh and 4Fh; any other answers error 1 with the carry set.
void dos_service(Registers& r);

// DOS's own critical-error routine, in vector 24h from program load on: answers fail.
void dos_default_critical_handler(Registers& r);

// How many files the running program has open (for tests and the host's checks).
int dos_open_files();

} // namespace pc

// The thin layer over DOS interrupt 21h through which both programs reach the disk: files,
// the directory search, the critical-error handler that turns a disk fault into an ordinary
// failed call, and the message line that tells the user what went wrong.
#pragma once

#include <cstdint>

#include "machine/pc.h"

// A failed operation answers FILE_FAILED (-1) and leaves its cause in last_dos_error: a
// DOS error code (2, 3, 5, 15, ...) or CRITICAL_ERROR_BASE + the critical-error code.
constexpr uint16_t FILE_FAILED = 0xFFFF;
constexpr uint16_t CRITICAL_ERROR_BASE = 0x80;
constexpr uint16_t DOS_FILE_NOT_FOUND = 2;
constexpr uint16_t DATA_SEGMENT = 0; // the buffer segment argument for our own memory
constexpr int TRANSFER_AREA_BYTES = 43;
constexpr int FOUND_NAME_OFFSET = 30; // a found file's name in the transfer area
constexpr int NAME_SLOT_BYTES = 13; // a found name with its extension and NUL
constexpr const char* PICTURE_PATTERN = "????????.PIC"; // every picture of the directory
constexpr const char* NO_PICTURES_TEXT = "No Pictures on Disk";
constexpr uint8_t CRITICAL_ERROR_VECTOR = 0x24;
constexpr uint8_t KEY_ESC = 0x1B;

struct DosFileState {
    uint16_t last_dos_error = 0;
    pc::InterruptVector saved_critical_vector = {}; // DOS's handler while ours is in place
};
extern DosFileState dos_file;

// Create (3Ch) and open (3Dh): a handle, or FILE_FAILED.
uint16_t file_create(const char* name, uint16_t attribute);
uint16_t file_open(const char* name, uint8_t access);
// Close (3Eh) and delete (41h): 0, or FILE_FAILED.
uint16_t file_close(uint16_t handle);
uint16_t file_delete(const char* name);
// Read (3Fh) and write (40h) `count` bytes at `offset` of `segment`: DATA_SEGMENT is the
// program's data segment, any other value that segment (video memory at 0xB800). The
// result is the count moved, which may be short, or FILE_FAILED. last_dos_error is 0 before
// the call, so a short transfer without a DOS error leaves 0: the end of the file when
// reading, a full disk when writing.
uint16_t file_read(uint16_t handle, uint16_t offset, uint16_t count, uint16_t segment);
uint16_t file_write(uint16_t handle, uint16_t offset, uint16_t count, uint16_t segment);
// The same for a buffer of the caller's own, such as a header on the stack.
uint16_t file_read(uint16_t handle, uint8_t* buffer, uint16_t count);
uint16_t file_write(uint16_t handle, const uint8_t* buffer, uint16_t count);
// Sets the transfer area (1Ah) and searches (4Eh): 0xFFFF when a file was found, its name
// at byte 30 of the area; 0 when none. last_dos_error is not touched.
uint16_t find_first_file(const char* pattern, uint8_t* transfer_area, uint16_t attribute);
uint16_t find_next_file();
// The name the last search found (at byte 30 of `transfer_area`) into `slot`, at most 12
// characters and a NUL: the slots of the indexes and of the show list.
void copy_found_name(const uint8_t* transfer_area, char* slot);
// A file name as the lists show it, without its extension: the characters before the first
// '.' at (x, y) in `colour`.
void draw_picture_name(int16_t x, int16_t y, const char* name, uint16_t colour);

// The critical-error handler of vector 24h: the interrupted DOS call fails with carry set
// and AX = 0x80 + the critical code, and the program goes on; DOS shows no prompt.
void critical_error_handler(pc::Registers& r);
// Saves vector 24h (35h) and puts critical_error_handler there (25h); the unhook puts the
// saved vector back. Never nested.
void hook_critical_errors();
void unhook_critical_errors();

// Text for a failure code from the message table ("Unknown Error" for codes without a row).
const char* file_message_text(uint16_t code);
// Draws on the message line (y = running_program->message_row, from x = 0, colour 2):
// with a null `first`, last_dos_error as "<code> - <text>"; otherwise `first` and the
// strings after it up to a null. Then the error tone and a wait: a tablet button gives Esc,
// a key its 7-bit code with lower case made upper case.
uint16_t show_file_message(const char* first, ...);

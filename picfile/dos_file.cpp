// The DOS file layer, its critical-error handler and the message line.
#include "picfile/dos_file.h"

#include <cstdarg>

#include "core/program/program.h"
#include "display/data_segment.h"
#include "display/video.h"
#include "draw/pixel.h"
#include "input/keyboard.h"
#include "input/tablet.h"
#include "ui/strings.h"
#include "ui/text.h"

// Wraps DOS interrupt 21h for files and the directory search, and shows failures on the message
// line. File calls load a register set and end in one runner, which turns carry into FILE_FAILED
// and keeps the code in the shared dos_file; the directory search only tests carry and leaves that
// code alone. While the critical-error handler is hooked, a disk fault comes back through the same
// carry path with a code from 0x80 up. The message functions later turn the stored code into text,
// so it must be shown before another failing call or any transfer replaces it.
DosFileState dos_file;

namespace {

// DOS function numbers (AH).
constexpr uint8_t DOS_CURRENT_DRIVE = 0x19;
constexpr uint8_t DOS_SET_TRANSFER_AREA = 0x1A;
constexpr uint8_t DOS_SET_VECTOR = 0x25;
constexpr uint8_t DOS_GET_VECTOR = 0x35;
constexpr uint8_t DOS_CREATE = 0x3C;
constexpr uint8_t DOS_OPEN = 0x3D;
constexpr uint8_t DOS_CLOSE = 0x3E;
constexpr uint8_t DOS_READ = 0x3F;
constexpr uint8_t DOS_WRITE = 0x40;
constexpr uint8_t DOS_DELETE = 0x41;
constexpr uint8_t DOS_FIND_FIRST = 0x4E;
constexpr uint8_t DOS_FIND_NEXT = 0x4F;

// clang-format off
struct FileMessage {
    uint16_t code;
    const char* text;
};
// The lookup has no length to go by: it stops at code 0, so that row must stay last and new rows
// go above it. Codes from 128 up are CRITICAL_ERROR_BASE plus a critical code.
constexpr FileMessage FILE_MESSAGES[] = {
    {2,   "Picture Not Found. Check Spelling"},
    {3,   "Directory Not Found. Check Spelling"},
    {5,   "Can't Access Picture"},
    {15,  "Invalid Drive"},
    {128, "Disk is Write Protected"},
    {130, "Drive is Not Ready"},
    {132, "CRC Error"},
    {134, "Seek Error"},
    {135, "Media Error"},
    {136, "Sector Not Found"},
    {138, "Write Fault"},
    {139, "Read Fault"},
    {0,   "Unknown Error"},   // the catch-all: every code without a row of its own
};
// clang-format on

pc::Registers dos_call(uint8_t function)
{
    pc::Registers r;
    r.set_ah(function);
    return r;
}

// Runs the call; on carry the code in AX goes to last_dos_error and the answer is -1.
uint16_t run_file_call(pc::Registers& r)
{
    pc::interrupt(0x21, r);
    if (r.carry) {
        dos_file.last_dos_error = r.ax;
        return FILE_FAILED;
    }
    return r.ax;
}

// Takes the registers by value, so the caller first fills in what its function needs, such as CX
// or AL, and this adds AH and the name. last_dos_error is not cleared here: after a success it may
// still hold an older code.
uint16_t run_named_call(uint8_t function, const char* name, pc::Registers r)
{
    r.set_ah(function);
    r.pointer = reinterpret_cast<uint8_t*>(const_cast<char*>(name));
    return run_file_call(r);
}

uint8_t* segment_memory(uint16_t segment, uint16_t offset)
{
    // The segment number only chooses between two memories: 0 is the data segment, and every other
    // value lands in video memory.
    if (segment == DATA_SEGMENT)
        return data_at(offset);
    return pc::video_memory() + offset;
}

uint16_t transfer(uint8_t function, uint16_t handle, uint8_t* buffer, uint16_t count)
{
    pc::Registers r = dos_call(function);
    r.bx = handle;
    r.cx = count;
    r.pointer = buffer;
    dos_file.last_dos_error = 0;
    return run_file_call(r);
}

} // namespace

uint16_t file_create(const char* name, uint16_t attribute)
{
    pc::Registers r;
    r.cx = attribute;
    return run_named_call(DOS_CREATE, name, r);
}

uint16_t file_open(const char* name, uint8_t access)
{
    pc::Registers r;
    r.set_al(access);
    return run_named_call(DOS_OPEN, name, r);
}

uint16_t file_close(uint16_t handle)
{
    pc::Registers r = dos_call(DOS_CLOSE);
    r.bx = handle;
    // A successful close has no result of its own in AX, so success is reduced to a plain 0.
    return run_file_call(r) == FILE_FAILED ? FILE_FAILED : 0;
}

uint16_t file_delete(const char* name)
{
    return run_named_call(DOS_DELETE, name, {}) == FILE_FAILED ? FILE_FAILED : 0;
}

uint16_t file_read(uint16_t handle, uint16_t offset, uint16_t count, uint16_t segment)
{
    return transfer(DOS_READ, handle, segment_memory(segment, offset), count);
}

uint16_t file_write(uint16_t handle, uint16_t offset, uint16_t count, uint16_t segment)
{
    return transfer(DOS_WRITE, handle, segment_memory(segment, offset), count);
}

uint16_t file_read(uint16_t handle, uint8_t* buffer, uint16_t count)
{
    return transfer(DOS_READ, handle, buffer, count);
}

uint16_t file_write(uint16_t handle, const uint8_t* buffer, uint16_t count)
{
    // DOS only reads the buffer of a write.
    return transfer(DOS_WRITE, handle, const_cast<uint8_t*>(buffer), count);
}

// The answer runs opposite to the file calls: 0xFFFF means found here, not FILE_FAILED. DOS keeps
// the transfer area address and its search state in that buffer, so the buffer must stay alive and
// unchanged until the last find_next_file.
uint16_t find_first_file(const char* pattern, uint8_t* transfer_area, uint16_t attribute)
{
    pc::Registers area = dos_call(DOS_SET_TRANSFER_AREA);
    area.pointer = transfer_area;
    pc::interrupt(0x21, area);
    pc::Registers r = dos_call(DOS_FIND_FIRST);
    r.cx = attribute;
    r.pointer = reinterpret_cast<uint8_t*>(const_cast<char*>(pattern));
    pc::interrupt(0x21, r);
    return r.carry ? 0 : 0xFFFF;
}

uint16_t find_next_file()
{
    pc::Registers r = dos_call(DOS_FIND_NEXT);
    pc::interrupt(0x21, r);
    return r.carry ? 0 : 0xFFFF;
}

void copy_found_name(const uint8_t* transfer_area, char* slot)
{
    const uint8_t* name = transfer_area + FOUND_NAME_OFFSET;
    int i = 0;
    // At most 12 characters are copied, leaving the 13th byte for the NUL: "PICTURE1.PIC" fills
    // the slot exactly.
    for (; i < NAME_SLOT_BYTES - 1 && name[i] != 0; ++i)
        slot[i] = char(name[i]);
    slot[i] = 0;
}

void draw_picture_name(int16_t x, int16_t y, const char* name, uint16_t colour)
{
    char shown[NAME_SLOT_BYTES];
    int i = 0;
    for (; i < NAME_SLOT_BYTES - 1 && name[i] != 0 && name[i] != '.'; ++i)
        shown[i] = name[i];
    shown[i] = 0;
    draw_string(x, y, shown, colour);
}

void critical_error_handler(pc::Registers& r)
{
    // Only the low byte of DI carries the critical code. Code 2 gives 0x80 + 2 = 130, which the
    // message table shows as "Drive is Not Ready".
    const uint16_t result = uint16_t(CRITICAL_ERROR_BASE + (r.di & 0xFF));
    // DOS is left in a consistent state by one harmless call before the program goes on;
    // its answer is not used.
    pc::Registers drive = dos_call(DOS_CURRENT_DRIVE);
    pc::interrupt(0x21, drive);
    // Straight back to the program's own INT 21h call, which fails with this code.
    r.ax = result;
    r.carry = true;
    r.resume_caller = true;
}

void hook_critical_errors()
{
    pc::Registers get = dos_call(DOS_GET_VECTOR);
    get.set_al(CRITICAL_ERROR_VECTOR);
    pc::interrupt(0x21, get);
    // Saved before the new vector is set. A second hook without an unhook would save our own
    // handler here, and DOS's would be lost.
    dos_file.saved_critical_vector = get.vector;

    pc::Registers set = dos_call(DOS_SET_VECTOR);
    set.set_al(CRITICAL_ERROR_VECTOR);
    set.vector = { .routine = critical_error_handler };
    pc::interrupt(0x21, set);
}

// Needs an earlier hook, since otherwise the saved vector is still the empty default.
void unhook_critical_errors()
{
    pc::Registers set = dos_call(DOS_SET_VECTOR);
    set.set_al(CRITICAL_ERROR_VECTOR);
    set.vector = dos_file.saved_critical_vector;
    pc::interrupt(0x21, set);
}

const char* file_message_text(uint16_t code)
{
    const FileMessage* m = FILE_MESSAGES;
    // Testing for 0 first ends the search at the catch-all row, so code 4, which has no row, gives
    // "Unknown Error".
    while (m->code != 0 && m->code != code)
        ++m;
    return m->text;
}

uint16_t show_file_message(const char* first, ...)
{
    const int16_t row = running_program->message_row;
    if (first == nullptr) {
        // Room for the largest 16-bit code, 65535: five digits and the NUL.
        char number[6];
        number_to_text(dos_file.last_dos_error, number);
        draw_string(0, row, number, 2);
        draw_string(draw.cur_x, row, " - ", 2);
        draw_string(draw.cur_x, row, file_message_text(dos_file.last_dos_error), 2);
    } else {
        // Each string continues where the previous one ended.
        draw_string(0, row, first, 2);
        va_list rest;
        va_start(rest, first);
        // Arguments are read as pointers until a null one, so a call with a non-null first string
        // must end its list with a null pointer, even when no more strings follow.
        for (const char* s = va_arg(rest, const char*); s != nullptr; s = va_arg(rest, const char*))
            draw_string(draw.cur_x, row, s, 2);
        va_end(rest);
    }
    error_tone();
    return wait_key();
}

// The disk: one host folder standing for drive A:. DOS names (8.3, case-insensitive) are
// mapped onto the folder's regular files; host files whose names do not fit are not seen.
// Names given by a program are parsed here and can never reach outside the folder. The
// faults the user or a test asks for (critical codes, a full disk) are kept here too; DOS
// (dos.cpp) decides when to consult them and talks to the program.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace pc {

// DOS error codes as interrupt 21h returns them in AX with the carry flag set.
constexpr uint16_t DOS_INVALID_FUNCTION = 1;
constexpr uint16_t DOS_FILE_NOT_FOUND = 2;
constexpr uint16_t DOS_PATH_NOT_FOUND = 3;
constexpr uint16_t DOS_TOO_MANY_OPEN_FILES = 4;
constexpr uint16_t DOS_ACCESS_DENIED = 5;
constexpr uint16_t DOS_INVALID_HANDLE = 6;
constexpr uint16_t DOS_INVALID_ACCESS = 12;
constexpr uint16_t DOS_INVALID_DRIVE = 15;
constexpr uint16_t DOS_NO_MORE_FILES = 18;
constexpr uint16_t DOS_FAIL_ON_CRITICAL = 83; // a critical error answered with "fail"

// Critical-error codes passed to the interrupt 24h handler in the low byte of DI.
constexpr uint8_t CRITICAL_WRITE_PROTECTED = 0;
constexpr uint8_t CRITICAL_NOT_READY = 2;
constexpr uint8_t CRITICAL_CRC = 4;
constexpr uint8_t CRITICAL_SEEK = 6;
constexpr uint8_t CRITICAL_UNKNOWN_MEDIA = 7;
constexpr uint8_t CRITICAL_SECTOR_NOT_FOUND = 8;
constexpr uint8_t CRITICAL_WRITE_FAULT = 10;
constexpr uint8_t CRITICAL_READ_FAULT = 11;
constexpr uint8_t CRITICAL_GENERAL_FAILURE = 12;

// A name in the form DOS keeps it in a directory entry: 8 characters of name and 3 of
// extension, upper case, padded with spaces. A search pattern has '?' where any
// character (or the padding) matches.
struct DosName {
    std::array<char, 11> fcb = { ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ' };
    bool operator==(const DosName&) const = default;
    auto operator<=>(const DosName&) const = default;
};

// Parses a NUL-terminated name from a program ("A:picture.pic", "????????.PIC") as DOS
// does: an optional drive A:, a name truncated to 8.3, upper case. Returns 0 or the DOS
// error: 15 for another drive, 3 for separators, "." and "..", bad characters or
// (without `wildcards`) '?' and '*', 2 for an empty name, 5 for a device name (CON, PRN,
// AUX, NUL, COM1-4, LPT1-3, CLOCK$, whatever the extension). At most `max_bytes` are looked at.
uint16_t dos_parse_name(const uint8_t* text, size_t max_bytes, bool wildcards, DosName& out);

// The name of a host file as DOS sees it, or false when it is not a valid 8.3 name as it
// stands (too long, two dots, characters DOS refuses, a device name).
bool dos_name_of_host_file(std::string_view host_name, DosName& out);

// "NAME.EXT" (or "NAME" without an extension), as DOS writes it into a search result.
std::string dos_name_text(const DosName& name);

// DOS wildcard matching in directory form: '?' matches any character, padding included.
bool dos_name_matches(const DosName& pattern, const DosName& name);

// One file of the disk as a directory search reports it.
struct DiskEntry {
    DosName name;
    std::filesystem::path path; // the host file
    uint32_t size_bytes = 0;
    uint16_t time = 0; // DOS packed time: hours 15-11, minutes 10-5, seconds/2 4-0
    uint16_t date = 0; // DOS packed date: year-1980 15-9, month 8-5, day 4-0
    bool read_only = false; // the host file may not be written, or shares its DOS name
};

// The regular files of `dir` that DOS can see, ordered by name. When two host files give
// the same DOS name ("UPPER.PIC" and "upper.pic"), the one whose host name sorts first
// (the name in capitals, where there is one) stands for it, read-only: a DOS name stands
// for one host file, and deleting or replacing it would let the next one take its place.
// Symbolic links and folders are not seen.
std::vector<DiskEntry> disk_list(const std::filesystem::path& dir);

// The file of `dir` with that DOS name; false when there is none.
bool disk_find(const std::filesystem::path& dir, const DosName& name, DiskEntry& out);

// True when something that is not a file DOS may see (a folder, a link) has exactly that
// name in `dir`, case aside: creating a file of that name is refused.
bool disk_name_taken_by_other(const std::filesystem::path& dir, const DosName& name);

// ---- faults on demand --------------------------------------------------------------------

// What a disk operation meets: a critical code to raise (-1: none), or a DOS error to
// answer at once (0: none).
struct DiskFault {
    int critical = -1;
    uint16_t dos_error = 0;
};

// Called by DOS once for each disk operation: what it meets. A fault set to begin `after`
// operations waits for them to go through; a write-protected disk fails only writing
// operations (create, write, the close of a written file, delete); a fault with a count is
// used up by the operations it fails.
DiskFault disk_take_fault(bool writing);

// How many of `want_bytes` fit on the disk before it is full; the room shrinks by that much.
uint64_t disk_take_room(uint64_t want_bytes);

// Power-on: no faults, room without end.
void disk_reset();

} // namespace pc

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
    bool operator<(const DosName& other) const { return fcb < other.fcb; } // directory order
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

// ---- the folder's listing ----------------------------------------------------------------

// One DOS name of the folder, with the host file that stands for it.
struct ListedFile {
    DosName name;
    std::string host_name;
    bool shared = false; // other host files have this DOS name too: it may only be read
};

// The folder as DOS sees it, taken in one pass over its names: the regular files DOS can
// see, ordered by name, and the names that something else (a folder, a link) holds, which
// no file may take. When two host files give the same DOS name ("UPPER.PIC" and
// "upper.pic"), the one whose host name sorts first (the name in capitals, where there is
// one) stands for it, read-only: deleting or replacing it would let the next one take its
// place. Symbolic links and folders are not files to DOS.
struct DiskListing {
    std::vector<ListedFile> files;
    std::vector<DosName> others; // in name order
    uint32_t generation = 0; // a new number each time the folder is taken anew
};

// When the listing of the disk folder may be kept from an earlier call. The folder is
// watched for changes (an inotify watch where the host has one) and its own status is
// compared: a change made by the machine or from outside is seen at the next call.
//   FRESH      taken anew unless the watch shows that nothing has changed since: a
//              search's start and every lookup of a name
//   GOING_ON   kept unless the watch or the folder's status shows a change: a search going
//              on, which may miss a file added in the same instant, as a host directory
//              read may
enum class ListingUse : uint8_t { FRESH, GOING_ON };

// The listing of the disk folder, kept between calls as `use` allows.
const DiskListing& disk_listing(ListingUse use);

// The first file of the listing whose name comes after `name`: where a search that last
// reported `name` goes on.
size_t disk_listing_after(const DiskListing& listing, const DosName& name);

// What a search reports for file `index` of the disk folder's listing: its host path, size,
// time and whether it is read-only, read from the host once per listing. False when the
// file has gone, or is no longer a plain file.
bool disk_listed_entry(size_t index, DiskEntry& out);

// The file of `dir` with that DOS name; false when there is none. The disk folder's lookups
// go through its listing; any other folder (the read-only fallback) is read afresh.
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

// Power-on with `folder` as the disk: no faults, room without end, no listing kept yet.
void disk_reset(const std::filesystem::path& folder);

} // namespace pc

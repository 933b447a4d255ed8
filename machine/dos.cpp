// DOS's interrupt 21h over the disk folder. A file a program creates (or opens for
// writing) is written to a temporary file in the disk folder, under a name DOS cannot
// see, and renamed over its target only when it is closed after writes that all went
// through: a failed or short write, or a program that ends with the file open, leaves
// the earlier file as it was. The temporary file is locked (flock) while it is open, so
// that a second machine powering on in the same folder tells it from one whose owner died.
#include "machine/dos.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>

#include "machine/core.h"
#include "machine/devices.h"
#include "machine/disk.h"
#include "machine/output_file.h"

namespace pc {

namespace {

    namespace fs = std::filesystem;

    constexpr size_t NAME_MAX_BYTES = 128; // DOS's longest path, terminator included
    constexpr size_t CONSOLE_TEXT_MAX_BYTES = 4'096;
    constexpr uint32_t BYTES_PER_COST_TICK = 64; // a 32 KB transfer takes about 0.5 ms
    constexpr uint32_t DISK_WAIT_TICKS = TIMER_HZ / 1'000; // between asks of the host's folder
    constexpr uint16_t DOS_VERSION = 0x1E03; // 3.30: AL major, AH minor

    // Temporary files: a leading dot and two dots make names DOS cannot see.
    constexpr std::string_view TEMP_PREFIX = ".pictavel-save-";
    constexpr std::string_view TEMP_SUFFIX = ".tmp";

    // Areas of the disk in the critical-error handler's AH (bits 2-1).
    constexpr uint8_t AREA_DIRECTORY = 2;
    constexpr uint8_t AREA_DATA = 3;
    constexpr uint8_t CRITICAL_ALLOWED = 0x38; // fail, retry and ignore are all allowed

    // Answers of the critical-error handler in AL.
    constexpr uint8_t ANSWER_IGNORE = 0;
    constexpr uint8_t ANSWER_RETRY = 1;
    constexpr uint8_t ANSWER_ABORT = 2;
    constexpr uint8_t ANSWER_FAIL = 3;

    // The search's own bytes at the start of the transfer area, as DOS keeps them there:
    //   0      drive (1 = A:), 0 when no search has been started in this area
    //   1-11   the pattern in directory form
    //   12     the search attribute
    //   13-14  the position in the folder's listing to go on from
    //   15-18  the generation of the listing that position is in (0: none)
    //   19     1 once the search has reported a name: the one it left at byte 30
    constexpr size_t DTA_SEARCH_DRIVE = 0;
    constexpr size_t DTA_SEARCH_PATTERN = 1;
    constexpr size_t DTA_SEARCH_ATTRIBUTE = 12;
    constexpr size_t DTA_SEARCH_POSITION = 13;
    constexpr size_t DTA_SEARCH_GENERATION = 15;
    constexpr size_t DTA_SEARCH_REPORTED = 19;
    constexpr size_t POSITION_MAX = 0xFFFF;

    struct DosFile {
        bool open = false;
        bool can_read = false;
        bool can_write = false;
        bool created = false; // by 3Ch: complete at close even without a write
        bool written = false;
        bool spoiled = false; // a write failed or stopped short: never replaces the target
        std::FILE* stream = nullptr;
        fs::path target; // the file replaced at close
        fs::path temp; // empty: the stream reads the file itself
    };

    struct DosState {
        std::array<DosFile, DOS_HANDLE_COUNT> files = {};
        uint8_t* transfer_area = nullptr;
        fs::path disk_dir;
        fs::path fallback_dir;
        bool (*put_away_deleted)(const std::string& host_path) = nullptr;
        bool (*disk_up_to_date)() = nullptr;
        uint32_t temp_serial = 0;
        uint32_t temp_salt = 0;
    };

    DosState dos;

    void succeed(Registers& r, uint16_t ax)
    {
        r.ax = ax;
        r.carry = false;
    }

    void fail(Registers& r, uint16_t error)
    {
        r.ax = error;
        r.carry = true;
    }

    // Closes a file without touching its target: the temporary file goes away, before the
    // close gives up its lock.
    void discard(DosFile& f)
    {
        if (!f.temp.empty()) {
            std::error_code ec;
            fs::remove(f.temp, ec);
        }
        if (f.stream)
            std::fclose(f.stream);
        f = {};
    }

    void discard_all_files()
    {
        for (DosFile& f : dos.files)
            discard(f);
    }

    bool is_temp_name(const std::string& name)
    {
        return name.size() > TEMP_PREFIX.size() + TEMP_SUFFIX.size()
            && name.compare(0, TEMP_PREFIX.size(), TEMP_PREFIX) == 0
            && name.compare(name.size() - TEMP_SUFFIX.size(), TEMP_SUFFIX.size(), TEMP_SUFFIX) == 0;
    }

    // Temporaries left by a run that was killed before it could clean up: those that no
    // process holds locked. A machine still writing one (another run on the same folder)
    // holds its lock until it is done, and the kernel lets go of a dead process's locks.
    void remove_stale_temps()
    {
        std::error_code ec;
        for (fs::directory_iterator it(dos.disk_dir, ec), end; !ec && it != end; it.increment(ec)) {
            if (is_temp_name(it->path().filename().string()))
                remove_if_unlocked(it->path().string());
        }
    }

    // A fresh temporary file in the disk folder, opened for reading and writing and locked.
    std::FILE* make_temp(fs::path& path)
    {
        for (int attempt = 0; attempt < 100; ++attempt) {
            path = dos.disk_dir
                / (std::string(TEMP_PREFIX) + std::to_string(dos.temp_salt) + "-"
                    + std::to_string(++dos.temp_serial) + std::string(TEMP_SUFFIX));
            // O_EXCL: never open something that appeared under this name in the meantime.
            const int fd
                = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
            if (fd < 0) {
                if (errno == EEXIST)
                    continue;
                break;
            }
            // A machine powering on between the create and the lock may have found the file
            // unlocked and removed it: the lock waits for it to be done, and a file that lost
            // its name is given up for a new one. Where the folder knows no locks, no power-on
            // removes anything either.
            if (::flock(fd, LOCK_EX) == 0 && !names_open_file(path.string(), fd)) {
                ::close(fd);
                continue;
            }
            if (std::FILE* f = ::fdopen(fd, "w+b"))
                return f;
            ::close(fd);
            ::unlink(path.c_str());
            break;
        }
        path.clear();
        return nullptr;
    }

    int free_handle()
    {
        for (int h = DOS_FIRST_FILE_HANDLE; h < DOS_HANDLE_COUNT; ++h)
            if (!dos.files[h].open)
                return h;
        return -1;
    }

    DosFile* open_file(uint16_t handle)
    {
        if (handle < DOS_FIRST_FILE_HANDLE || handle >= DOS_HANDLE_COUNT || !dos.files[handle].open)
            return nullptr;
        return &dos.files[handle];
    }

    // Asks the disk whether this operation fails and, if it does, asks the program's
    // critical-error routine what to do. True: go on with the operation; false: the call has
    // its result in `r` already.
    bool disk_operation(Registers& r, bool writing, uint8_t area)
    {
        for (;;) {
            const DiskFault fault = disk_take_fault(writing);
            if (fault.dos_error != 0) {
                fail(r, fault.dos_error);
                return false;
            }
            const int code = fault.critical;
            if (code < 0)
                return true;
            Registers h;
            h.set_ah(uint8_t(CRITICAL_ALLOWED | (area << 1) | (writing ? 1 : 0)));
            h.set_al(0); // drive A:
            h.di = uint16_t(code);
            uint8_t answer = ANSWER_FAIL;
            if (get_vector(0x24).routine) {
                interrupt(0x24, h);
                if (h.resume_caller) {
                    // The routine has unwound DOS: the program's call returns with its registers.
                    r.ax = h.ax;
                    r.carry = h.carry;
                    return false;
                }
                answer = h.al();
            }
            switch (answer) {
            case ANSWER_IGNORE:
                return true;
            case ANSWER_RETRY:
                continue;
            case ANSWER_ABORT:
                throw ProgramExit { 0 };
            default:
                fail(r, DOS_FAIL_ON_CRITICAL);
                return false;
            }
        }
    }

    void charge_transfer(uint32_t bytes) { advance(bytes / BYTES_PER_COST_TICK); }

    // The folder brought up to date by the host (which keeps it elsewhere too) before DOS
    // looks at it afresh, ahead of the operation's count, so that what the call changes
    // falls in the slice that counts it. Each answer of "not yet" costs the call a
    // millisecond of the machine's time, as a drive's seek would, and ends the program's
    // slice there: the host has its turn to finish, and the machine waits with the program
    // instead of running on without it.
    void wait_for_disk_up_to_date()
    {
        if (!dos.disk_up_to_date)
            return;
        while (!dos.disk_up_to_date()) {
            advance(DISK_WAIT_TICKS);
            park_now();
        }
    }

    // ---- the functions -----------------------------------------------------------------------

    void dos_create(Registers& r)
    {
        DosName name;
        if (uint16_t error = dos_parse_name(r.pointer, NAME_MAX_BYTES, false, name))
            return fail(r, error);
        if (r.cx & 0x18)
            return fail(r, DOS_ACCESS_DENIED); // a volume label or a directory: not a file
        int handle = free_handle();
        if (handle < 0)
            return fail(r, DOS_TOO_MANY_OPEN_FILES);
        wait_for_disk_up_to_date();
        if (!disk_operation(r, true, AREA_DIRECTORY))
            return;
        DosFile f;
        DiskEntry existing;
        if (disk_find(dos.disk_dir, name, existing)) {
            if (existing.read_only)
                return fail(r, DOS_ACCESS_DENIED);
            f.target = existing.path;
        } else {
            if (disk_name_taken_by_other(dos.disk_dir, name))
                return fail(r, DOS_ACCESS_DENIED);
            f.target = dos.disk_dir / dos_name_text(name);
        }
        f.stream = make_temp(f.temp);
        if (!f.stream)
            return fail(r, DOS_ACCESS_DENIED);
        f.open = f.can_read = f.can_write = f.created = true;
        dos.files[handle] = std::move(f);
        succeed(r, uint16_t(handle));
    }

    void dos_open(Registers& r)
    {
        uint8_t access = r.al() & 0x07; // bits 4-6, the sharing mode, mean nothing without SHARE
        if (access > 2)
            return fail(r, DOS_INVALID_ACCESS);
        DosName name;
        if (uint16_t error = dos_parse_name(r.pointer, NAME_MAX_BYTES, false, name))
            return fail(r, error);
        int handle = free_handle();
        if (handle < 0)
            return fail(r, DOS_TOO_MANY_OPEN_FILES);
        wait_for_disk_up_to_date();
        if (!disk_operation(r, false, AREA_DIRECTORY))
            return;
        DosFile f;
        DiskEntry e;
        if (disk_find(dos.disk_dir, name, e)) {
            if (access == 0) {
                f.stream = std::fopen(e.path.c_str(), "rb");
            } else {
                if (e.read_only)
                    return fail(r, DOS_ACCESS_DENIED);
                // Changes go to a copy that replaces the file only when it is closed.
                f.target = e.path;
                f.stream = make_temp(f.temp);
                std::error_code ec;
                if (f.stream
                    && !fs::copy_file(e.path, f.temp, fs::copy_options::overwrite_existing, ec)) {
                    discard(f);
                    return fail(r, DOS_ACCESS_DENIED);
                }
            }
        } else if (access == 0 && !dos.fallback_dir.empty()
            && disk_find(dos.fallback_dir, name, e)) {
            f.stream = std::fopen(e.path.c_str(), "rb");
        } else {
            return fail(r, DOS_FILE_NOT_FOUND);
        }
        if (!f.stream) {
            discard(f);
            return fail(r, DOS_ACCESS_DENIED);
        }
        f.open = true;
        f.can_read = access != 1;
        f.can_write = access != 0;
        dos.files[handle] = std::move(f);
        succeed(r, uint16_t(handle));
    }

    void dos_close(Registers& r)
    {
        if (r.bx < DOS_FIRST_FILE_HANDLE)
            return succeed(r, 0); // the standard devices stay with DOS
        DosFile* f = open_file(r.bx);
        if (!f)
            return fail(r, DOS_INVALID_HANDLE);
        bool complete = !f->temp.empty() && !f->spoiled && (f->created || f->written);
        // Closing a file that was written writes its directory entry: a disk operation,
        // which can fail like the writes before it. The file is closed all the same, and
        // the one it was to replace stays as it was.
        if (complete && !disk_operation(r, true, AREA_DIRECTORY)) {
            discard(*f);
            return;
        }
        if (complete) {
            // On the disk itself before it takes the target's name, and renamed while still
            // open and locked, so that no power-on elsewhere takes it for a stale one.
            bool flushed = std::fflush(f->stream) == 0 && ::fsync(::fileno(f->stream)) == 0;
            std::error_code ec;
            if (flushed)
                fs::rename(f->temp, f->target, ec);
            if (!flushed || ec) {
                discard(*f);
                return fail(r, DOS_ACCESS_DENIED);
            }
            f->temp.clear();
        }
        discard(*f);
        succeed(r, 0);
    }

    void dos_read(Registers& r)
    {
        if (r.bx < DOS_FIRST_FILE_HANDLE)
            return succeed(r, 0); // no input waits on the standard devices
        DosFile* f = open_file(r.bx);
        if (!f)
            return fail(r, DOS_INVALID_HANDLE);
        if (!f->can_read || (!r.pointer && r.cx))
            return fail(r, DOS_ACCESS_DENIED);
        if (!disk_operation(r, false, AREA_DATA))
            return;
        charge_transfer(r.cx);
        size_t n = r.cx ? std::fread(r.pointer, 1, r.cx, f->stream) : 0;
        video_memory_written(r.pointer, n);
        succeed(r, uint16_t(n));
    }

    void dos_write(Registers& r)
    {
        if (r.bx < DOS_FIRST_FILE_HANDLE) {
            if ((r.bx == 1 || r.bx == 2) && r.pointer)
                for (uint16_t i = 0; i < r.cx; ++i)
                    console_write(char(r.pointer[i]));
            return succeed(r, r.cx);
        }
        DosFile* f = open_file(r.bx);
        if (!f)
            return fail(r, DOS_INVALID_HANDLE);
        if (!f->can_write || (!r.pointer && r.cx))
            return fail(r, DOS_ACCESS_DENIED);
        if (!disk_operation(r, true, AREA_DATA)) {
            f->spoiled = true;
            return;
        }
        charge_transfer(r.cx);
        f->written = true;
        if (r.cx == 0) {
            // A write of nothing cuts the file off where it stands.
            std::fflush(f->stream);
            long position = std::ftell(f->stream);
            std::error_code ec;
            if (position < 0 || (fs::resize_file(f->temp, uint64_t(position), ec), ec))
                f->spoiled = true;
            return succeed(r, 0);
        }
        size_t room = size_t(disk_take_room(r.cx));
        size_t n = room ? std::fwrite(r.pointer, 1, room, f->stream) : 0;
        if (std::fflush(f->stream) != 0)
            n = 0; // the host's own disk is full: DOS would report the same short write
        if (n < r.cx)
            f->spoiled = true;
        succeed(r, uint16_t(n));
    }

    void dos_delete(Registers& r)
    {
        DosName name;
        if (uint16_t error = dos_parse_name(r.pointer, NAME_MAX_BYTES, false, name))
            return fail(r, error);
        wait_for_disk_up_to_date();
        if (!disk_operation(r, true, AREA_DIRECTORY))
            return;
        DiskEntry e;
        if (!disk_find(dos.disk_dir, name, e))
            return fail(r, DOS_FILE_NOT_FOUND);
        if (e.read_only)
            return fail(r, DOS_ACCESS_DENIED);
        if (dos.put_away_deleted && dos.put_away_deleted(e.path.string()))
            return succeed(r, 0);
        std::error_code ec;
        if (!fs::remove(e.path, ec))
            return fail(r, DOS_ACCESS_DENIED);
        succeed(r, 0);
    }

    void put_u16(uint8_t* p, uint16_t v)
    {
        p[0] = uint8_t(v & 0xFF);
        p[1] = uint8_t(v >> 8);
    }
    uint16_t get_u16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
    void put_u32(uint8_t* p, uint32_t v)
    {
        put_u16(p, uint16_t(v & 0xFFFF));
        put_u16(p + 2, uint16_t(v >> 16));
    }
    uint32_t get_u32(const uint8_t* p) { return get_u16(p) | (uint32_t(get_u16(p + 2)) << 16); }

    // Where the search kept in `area` goes on in `listing`. A listing read anew since the
    // search's last call holds the folder as it is now: the search goes on after the name it
    // reported last, so that no name is given twice or skipped, whatever came or went.
    size_t search_position(const uint8_t* area, const DiskListing& listing)
    {
        const size_t position = get_u16(area + DTA_SEARCH_POSITION);
        if (get_u32(area + DTA_SEARCH_GENERATION) == listing.generation)
            return position;
        if (!area[DTA_SEARCH_REPORTED])
            return 0; // nothing reported: nothing before it matched either
        DosName last;
        if (dos_parse_name(area + DTA_NAME, DTA_BYTES - DTA_NAME, false, last) == 0)
            return disk_listing_after(listing, last);
        return std::min(position, listing.files.size()); // the program wrote over the name
    }

    // Remembers where the search goes on. A position the field cannot hold leaves no
    // generation, so that the next call finds its place by the name reported.
    void keep_position(uint8_t* area, const DiskListing& listing, size_t position)
    {
        const bool fits = position <= POSITION_MAX;
        put_u16(area + DTA_SEARCH_POSITION, uint16_t(std::min(position, POSITION_MAX)));
        put_u32(area + DTA_SEARCH_GENERATION, fits ? listing.generation : 0);
    }

    // Goes on with the search kept in the transfer area: the next file of the listing that
    // matches its pattern and is still there.
    void find_from_area(Registers& r, ListingUse use)
    {
        uint8_t* area = dos.transfer_area;
        DosName pattern;
        for (size_t i = 0; i < 11; ++i)
            pattern.fcb[i] = char(area[DTA_SEARCH_PATTERN + i]);
        const DiskListing& listing = disk_listing(use);
        for (size_t i = search_position(area, listing); i < listing.files.size(); ++i) {
            DiskEntry e;
            if (!dos_name_matches(pattern, listing.files[i].name) || !disk_listed_entry(i, e))
                continue;
            keep_position(area, listing, i + 1);
            area[DTA_SEARCH_REPORTED] = 1;
            area[DTA_ATTRIBUTE] = e.read_only ? 0x21 : 0x20; // archive, and read-only
            put_u16(area + DTA_TIME, e.time);
            put_u16(area + DTA_DATE, e.date);
            put_u32(area + DTA_SIZE, e.size_bytes);
            std::string text = dos_name_text(e.name);
            for (size_t j = 0; j < DTA_BYTES - DTA_NAME; ++j)
                area[DTA_NAME + j] = j < text.size() ? uint8_t(text[j]) : 0;
            return succeed(r, 0);
        }
        keep_position(area, listing, listing.files.size());
        fail(r, DOS_NO_MORE_FILES);
    }

    // Function 4Eh: a search from the first name of the folder as it is now.
    void dos_find_first(Registers& r)
    {
        DosName pattern;
        if (uint16_t error = dos_parse_name(r.pointer, NAME_MAX_BYTES, true, pattern))
            return fail(r, error);
        if (!dos.transfer_area)
            return fail(r, DOS_NO_MORE_FILES);
        wait_for_disk_up_to_date();
        if (!disk_operation(r, false, AREA_DIRECTORY))
            return;
        uint8_t* area = dos.transfer_area;
        area[DTA_SEARCH_DRIVE] = 1;
        for (size_t i = 0; i < 11; ++i)
            area[DTA_SEARCH_PATTERN + i] = uint8_t(pattern.fcb[i]);
        area[DTA_SEARCH_ATTRIBUTE] = uint8_t(r.cx);
        put_u16(area + DTA_SEARCH_POSITION, 0);
        put_u32(area + DTA_SEARCH_GENERATION, 0);
        area[DTA_SEARCH_REPORTED] = 0;
        find_from_area(r, ListingUse::FRESH);
    }

    // Function 4Fh: the search in the transfer area goes on.
    void dos_find_next(Registers& r)
    {
        if (!dos.transfer_area || dos.transfer_area[DTA_SEARCH_DRIVE] != 1)
            return fail(r, DOS_NO_MORE_FILES);
        if (!disk_operation(r, false, AREA_DIRECTORY))
            return;
        find_from_area(r, ListingUse::GOING_ON);
    }

    // Function 2Ch: the BIOS count of 18.2 Hz ticks since midnight as a time of day.
    void dos_get_time(Registers& r)
    {
        // One count is 65,536 timer ticks.
        uint64_t hundredths = uint64_t(bios_time_of_day()) * 65'536 * 100 / TIMER_HZ;
        uint64_t seconds = hundredths / 100;
        r.cx = uint16_t(((seconds / 3'600 % 24) << 8) | (seconds / 60 % 60));
        r.dx = uint16_t(((seconds % 60) << 8) | (hundredths % 100));
        r.set_al(0);
        r.carry = false;
    }

    void dos_print_string(Registers& r)
    {
        if (!r.pointer)
            return;
        for (size_t i = 0; i < CONSOLE_TEXT_MAX_BYTES && r.pointer[i] != '$'; ++i)
            console_write(char(r.pointer[i]));
    }

    void dos_terminate_service(Registers&) { throw ProgramExit { 0 }; }

    void dos_break_service(Registers&) { }

    void install_program_vectors()
    {
        set_vector(0x22, {});
        set_vector(0x23, { .routine = dos_break_service });
        set_vector(0x24, { .routine = dos_default_critical_handler });
    }

} // namespace

void dos_service(Registers& r)
{
    advance(DOS_CALL_COST_TICKS);
    switch (r.ah()) {
    case 0x00:
        throw ProgramExit { 0 };
    case 0x09:
        dos_print_string(r);
        break;
    case 0x19:
        r.set_al(0);
        break; // current drive: A:
    case 0x1A:
        dos.transfer_area = r.pointer;
        break;
    case 0x25:
        set_vector(r.al(), r.vector);
        break;
    case 0x2C:
        dos_get_time(r);
        break;
    case 0x30:
        r.ax = DOS_VERSION;
        r.bx = 0;
        r.cx = 0;
        break;
    case 0x35:
        r.vector = get_vector(r.al());
        r.es = r.vector.segment;
        r.bx = r.vector.offset;
        break;
    case 0x3C:
        dos_create(r);
        break;
    case 0x3D:
        dos_open(r);
        break;
    case 0x3E:
        dos_close(r);
        break;
    case 0x3F:
        dos_read(r);
        break;
    case 0x40:
        dos_write(r);
        break;
    case 0x41:
        dos_delete(r);
        break;
    case 0x4C:
        throw ProgramExit { r.al() };
    case 0x4E:
        dos_find_first(r);
        break;
    case 0x4F:
        dos_find_next(r);
        break;
    default:
        fail(r, DOS_INVALID_FUNCTION);
        break;
    }
}

void dos_default_critical_handler(Registers& r) { r.set_al(ANSWER_FAIL); }

int dos_open_files()
{
    int n = 0;
    for (const DosFile& f : dos.files)
        n += f.open ? 1 : 0;
    return n;
}

// ---- devices.h ---------------------------------------------------------------------------

void dos_reset(const MachineConfig& config)
{
    discard_all_files();
    dos = {};
    dos.disk_dir = config.disk_dir.empty() ? fs::path(".") : fs::path(config.disk_dir);
    dos.fallback_dir = config.fallback_dir;
    dos.put_away_deleted = config.put_away_deleted;
    dos.disk_up_to_date = config.disk_up_to_date;
    // Two machines writing into one folder must not pick each other's temporary names.
    dos.temp_salt = std::random_device {}();
    disk_reset(dos.disk_dir);
    remove_stale_temps();
    set_vector(0x20, { .routine = dos_terminate_service });
    set_vector(0x21, { .routine = dos_service });
    install_program_vectors();
}

void dos_load_program()
{
    discard_all_files();
    install_program_vectors();
    // DOS points the transfer area at the program segment prefix's command tail.
    dos.transfer_area = program_segment_prefix() + 0x80;
}

void dos_end_session()
{
    discard_all_files();
    dos.transfer_area = nullptr;
}

} // namespace pc

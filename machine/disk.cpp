// The disk folder as DOS sees it: name parsing, the directory in name order, and the
// faults on demand.
#include "machine/disk.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#if defined(__linux__)
#include <sys/inotify.h>
#endif

#include <algorithm>
#include <chrono>
#include <system_error>

#include "machine/machine.h"

namespace pc {

namespace {

    // A critical code or a DOS error for every disk operation (count -1) or for the next
    // `count` ones once `after` operations have gone through, the room left before the disk
    // is full, and the operations made since power-on.
    struct DiskFaultState {
        int critical = -1;
        uint16_t dos_error = 0;
        int32_t count = -1;
        uint32_t after = 0;
        uint64_t room_bytes = UINT64_MAX;
        uint64_t operations = 0;
    };

    DiskFaultState disk_faults;

    // clang-format off
constexpr std::string_view DEVICE_NAMES[] = {
    "CON", "PRN", "AUX", "NUL", "COM1", "COM2", "COM3", "COM4", "LPT1", "LPT2", "LPT3", "CLOCK$",
};
    // clang-format on

    constexpr std::string_view NAME_PUNCTUATION = "!#$%&'()-@^_`{}~";

    char upper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

    bool is_name_character(char c)
    {
        // DOS would take the bytes from 0x80 up too, but host names are UTF-8: a name that
        // the disk folder could not show back is refused.
        if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
            return true;
        return NAME_PUNCTUATION.find(c) != std::string_view::npos;
    }

    // One field (name or extension) into its padded place. '*' fills the rest of the field
    // with '?' and DOS ignores what follows it in that field; characters past the field's
    // width are dropped, as DOS truncates long names.
    bool fill_field(std::string_view text, char* field, size_t width, bool wildcards)
    {
        for (size_t i = 0; i < text.size(); ++i) {
            char c = upper(text[i]);
            if (wildcards && c == '*') {
                for (size_t j = i; j < width; ++j)
                    field[j] = '?';
                return true;
            }
            if (!(wildcards && c == '?') && !is_name_character(c))
                return false;
            if (i < width)
                field[i] = c;
        }
        return true;
    }

    bool is_device(const DosName& name)
    {
        // DOS finds its devices by the name part alone: "CON.PIC" is the console too.
        std::string_view base(name.fcb.data(), 8);
        base = base.substr(0, base.find(' '));
        return std::find(std::begin(DEVICE_NAMES), std::end(DEVICE_NAMES), base)
            != std::end(DEVICE_NAMES);
    }

    // DOS packed date and time of a host file's last change (UTC; DOS dates start in 1980).
    void pack_time(std::chrono::sys_seconds seconds, uint16_t& time, uint16_t& date)
    {
        using namespace std::chrono;
        auto day = floor<days>(seconds);
        year_month_day ymd { day };
        int year = int(ymd.year());
        if (year < 1980 || year > 2107) {
            time = 0;
            date = uint16_t((1 << 5) | 1); // 1 January 1980
            return;
        }
        hh_mm_ss clock { seconds - day };
        time = uint16_t((clock.hours().count() << 11) | (clock.minutes().count() << 5)
            | (clock.seconds().count() / 2));
        date = uint16_t(((year - 1980) << 9) | (unsigned(ymd.month()) << 5) | unsigned(ymd.day()));
    }

    // What a search reports of a listed file besides its name, read from the host the first
    // time the file is reported or looked up in a listing.
    struct FileDetails {
        bool known = false;
        bool gone = false; // no longer there, or no longer a plain file
        uint32_t size_bytes = 0;
        uint16_t time = 0, date = 0;
        bool read_only = false;
    };

    // The folder's status as far as a change of its names shows in it: a file added, removed
    // or renamed changes its modification and change times (to the file system's clock
    // tick), a folder put in its place its inode.
    struct FolderStatus {
        bool found = false;
        dev_t device = 0;
        ino_t inode = 0;
        int64_t modified_s = 0, modified_ns = 0, changed_s = 0, changed_ns = 0;
        int64_t size_bytes = 0;
        bool operator==(const FolderStatus&) const = default;
    };

    // The disk folder's listing with the details read so far, and the watch that tells when
    // it has to be taken anew: an inotify watch on the folder (where the host has one)
    // reports every change of a name, a file's contents or its permissions as it happens.
    struct DiskFolder {
        std::filesystem::path dir;
        bool taken = false; // `listing` holds the folder as it was at `status`
        DiskListing listing;
        std::vector<FileDetails> details; // one for each of listing.files
        FolderStatus status;
        uint32_t generation = 0;
        int watch_fd = -1;
        bool watching = false; // the watch is on `dir` and no event has been lost
    };

    constexpr size_t WATCH_FROM_FILES = 64;

    DiskFolder folder;
    bool watch_allowed = true; // for tests: the unwatched way (machine.h)

    FolderStatus folder_status(const std::filesystem::path& dir)
    {
        struct stat st;
        if (::stat(dir.c_str(), &st) != 0)
            return {};
        return { true, st.st_dev, st.st_ino, int64_t(st.st_mtim.tv_sec),
            int64_t(st.st_mtim.tv_nsec), int64_t(st.st_ctim.tv_sec), int64_t(st.st_ctim.tv_nsec),
            int64_t(st.st_size) };
    }

    // Reads every event the watch has queued. True when there was one: something in the
    // folder has changed since the last call. An event that ends the watch (the folder
    // deleted or moved away) or a queue that overflowed leaves the folder unwatched until
    // its next listing sets the watch again.
    bool watch_events()
    {
#if defined(__linux__)
        if (folder.watch_fd < 0)
            return false;
        bool any = false;
        alignas(inotify_event) char buffer[4'096];
        for (;;) {
            const ssize_t n = ::read(folder.watch_fd, buffer, sizeof buffer);
            if (n <= 0)
                return any;
            any = true;
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if (event->mask & (IN_IGNORED | IN_Q_OVERFLOW | IN_DELETE_SELF | IN_MOVE_SELF))
                    folder.watching = false;
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
#else
        return false;
#endif
    }

    // Puts the watch on the folder unless it is there. A host without inotify, or out of
    // watches, leaves the folder unwatched: then every fresh listing reads it anew.
    void watch_folder()
    {
#if defined(__linux__)
        if (folder.watching || !watch_allowed)
            return;
        if (folder.watch_fd < 0)
            folder.watch_fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (folder.watch_fd < 0)
            return;
        constexpr uint32_t CHANGES = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_MODIFY
            | IN_CLOSE_WRITE | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
        folder.watching = ::inotify_add_watch(folder.watch_fd, folder.dir.c_str(), CHANGES) >= 0;
#endif
    }

    void end_watch()
    {
        if (folder.watch_fd >= 0)
            ::close(folder.watch_fd);
        folder.watch_fd = -1;
        folder.watching = false;
    }

    // One pass over the names of `dir`. A name whose entry does not say what it is (some file
    // systems leave that to a status call) is asked once; no file's details are read.
    DiskListing read_listing(const std::filesystem::path& dir)
    {
        struct Found {
            DosName name;
            std::string host_name;
            bool file = false;
        };
        std::vector<Found> found;
        if (DIR* d = ::opendir(dir.c_str())) {
            while (const dirent* entry = ::readdir(d)) {
                Found f { {}, entry->d_name, false };
                if (!dos_name_of_host_file(f.host_name, f.name))
                    continue;
                if (entry->d_type == DT_UNKNOWN) {
                    struct stat st;
                    if (::fstatat(::dirfd(d), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
                        continue;
                    f.file = S_ISREG(st.st_mode);
                } else {
                    f.file = entry->d_type == DT_REG;
                }
                found.push_back(std::move(f));
            }
            ::closedir(d);
        }
        std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
            return a.name != b.name ? a.name < b.name : a.host_name < b.host_name;
        });
        DiskListing listing;
        for (Found& f : found) {
            if (!f.file) {
                listing.others.push_back(f.name);
            } else if (!listing.files.empty() && listing.files.back().name == f.name) {
                // Another host file for the same DOS name: the name stays with the first, which
                // can then only be read, so that no delete or save lets this one take its place.
                listing.files.back().shared = true;
            } else {
                listing.files.push_back({ f.name, std::move(f.host_name), false });
            }
        }
        return listing;
    }

    // The watch first, then the folder's status, then its names: a change in between shows
    // at the next call, never goes unseen. A folder of a few names is read anew quicker than
    // a watch is set up and let go (the kernel takes milliseconds to end one): it is
    // watched once it has been seen to hold many.
    void take_listing()
    {
        if (folder.listing.files.size() >= WATCH_FROM_FILES)
            watch_folder();
        watch_events();
        folder.status = folder_status(folder.dir);
        folder.listing = read_listing(folder.dir);
        folder.listing.generation = ++folder.generation;
        folder.details.assign(folder.listing.files.size(), FileDetails {});
        folder.taken = true;
    }

    FileDetails read_details(const std::filesystem::path& dir, const ListedFile& file)
    {
        struct stat st;
        if (::lstat((dir / file.host_name).c_str(), &st) != 0 || !S_ISREG(st.st_mode))
            return { .known = true, .gone = true };
        FileDetails d { .known = true };
        d.size_bytes = uint32_t(std::min<uint64_t>(uint64_t(st.st_size), UINT32_MAX));
        pack_time(
            std::chrono::sys_seconds(std::chrono::seconds(st.st_mtim.tv_sec)), d.time, d.date);
        d.read_only = file.shared || (st.st_mode & S_IWUSR) == 0;
        return d;
    }

    // What a search or a lookup reports of a listed file; false when it has gone.
    bool entry_of(const std::filesystem::path& dir, const ListedFile& file, const FileDetails& d,
        DiskEntry& out)
    {
        if (d.gone)
            return false;
        out = { file.name, dir / file.host_name, d.size_bytes, d.time, d.date, d.read_only };
        return true;
    }

    // The file of `listing` with that DOS name, or the end of its files.
    size_t listed_index(const DiskListing& listing, const DosName& name)
    {
        auto it = std::lower_bound(listing.files.begin(), listing.files.end(), name,
            [](const ListedFile& f, const DosName& n) { return f.name < n; });
        return it != listing.files.end() && it->name == name ? size_t(it - listing.files.begin())
                                                             : listing.files.size();
    }

} // namespace

uint16_t dos_parse_name(const uint8_t* text, size_t max_bytes, bool wildcards, DosName& out)
{
    out = {};
    if (!text)
        return DOS_PATH_NOT_FOUND;
    size_t length = 0;
    while (length < max_bytes && text[length] != 0)
        ++length;
    if (length == max_bytes)
        return DOS_PATH_NOT_FOUND; // no terminator within reach: no name DOS could take
    std::string_view s(reinterpret_cast<const char*>(text), length);
    if (s.size() >= 2 && s[1] == ':') {
        // Drive A: is the disk folder and the current drive; there are no others.
        if (upper(s[0]) != 'A')
            return DOS_INVALID_DRIVE;
        s.remove_prefix(2);
    }
    if (s.empty())
        return DOS_FILE_NOT_FOUND;
    // The disk has one directory, its root: any path is one DOS cannot find. That covers
    // "\NAME", "..\NAME", "SUB/NAME", "." and "..".
    if (s.find_first_of("\\/") != std::string_view::npos || s[0] == '.')
        return DOS_PATH_NOT_FOUND;
    size_t dot = s.find('.');
    std::string_view base = s.substr(0, dot);
    std::string_view ext = dot == std::string_view::npos ? std::string_view() : s.substr(dot + 1);
    if (ext.find('.') != std::string_view::npos)
        return DOS_PATH_NOT_FOUND;
    if (!fill_field(base, out.fcb.data(), 8, wildcards)
        || !fill_field(ext, out.fcb.data() + 8, 3, wildcards))
        return DOS_PATH_NOT_FOUND;
    if (is_device(out))
        return DOS_ACCESS_DENIED;
    return 0;
}

bool dos_name_of_host_file(std::string_view host_name, DosName& out)
{
    out = {};
    size_t dot = host_name.find('.');
    std::string_view base = host_name.substr(0, dot);
    std::string_view ext
        = dot == std::string_view::npos ? std::string_view() : host_name.substr(dot + 1);
    if (base.empty() || base.size() > 8 || ext.size() > 3)
        return false;
    if (dot != std::string_view::npos && ext.empty())
        return false; // "NAME." is not how DOS would have named it
    for (char c : host_name)
        if (uint8_t(c) >= 0x80)
            return false; // host names are UTF-8; DOS names are plain ASCII here
    if (ext.find('.') != std::string_view::npos)
        return false;
    if (!fill_field(base, out.fcb.data(), 8, false)
        || !fill_field(ext, out.fcb.data() + 8, 3, false))
        return false;
    return !is_device(out);
}

std::string dos_name_text(const DosName& name)
{
    std::string text;
    for (size_t i = 0; i < 8 && name.fcb[i] != ' '; ++i)
        text.push_back(name.fcb[i]);
    if (name.fcb[8] != ' ') {
        text.push_back('.');
        for (size_t i = 8; i < 11 && name.fcb[i] != ' '; ++i)
            text.push_back(name.fcb[i]);
    }
    return text;
}

bool dos_name_matches(const DosName& pattern, const DosName& name)
{
    for (size_t i = 0; i < 11; ++i)
        if (pattern.fcb[i] != '?' && pattern.fcb[i] != name.fcb[i])
            return false;
    return true;
}

const DiskListing& disk_listing(ListingUse use)
{
    if (folder.taken) {
        // A watched folder tells every change made on this host; its status is asked too at
        // a search's start and a lookup, for a folder shared over a network, which another
        // host can change without an event here.
        const bool watched = folder.watching;
        const bool events = watch_events();
        if (!events && watched && use == ListingUse::GOING_ON)
            return folder.listing;
        if (!events && (watched || use == ListingUse::GOING_ON)
            && folder_status(folder.dir) == folder.status)
            return folder.listing;
    }
    take_listing();
    return folder.listing;
}

size_t disk_listing_after(const DiskListing& listing, const DosName& name)
{
    auto it = std::upper_bound(listing.files.begin(), listing.files.end(), name,
        [](const DosName& n, const ListedFile& f) { return n < f.name; });
    return size_t(it - listing.files.begin());
}

bool disk_listed_entry(size_t index, DiskEntry& out)
{
    if (index >= folder.listing.files.size())
        return false;
    FileDetails& d = folder.details[index];
    if (!d.known)
        d = read_details(folder.dir, folder.listing.files[index]);
    return entry_of(folder.dir, folder.listing.files[index], d, out);
}

bool disk_find(const std::filesystem::path& dir, const DosName& name, DiskEntry& out)
{
    if (dir == folder.dir)
        return disk_listed_entry(listed_index(disk_listing(ListingUse::FRESH), name), out);
    const DiskListing listing = read_listing(dir);
    const size_t index = listed_index(listing, name);
    if (index == listing.files.size())
        return false;
    return entry_of(dir, listing.files[index], read_details(dir, listing.files[index]), out);
}

bool disk_name_taken_by_other(const std::filesystem::path& dir, const DosName& name)
{
    auto taken = [&](const DiskListing& listing) {
        return std::binary_search(listing.others.begin(), listing.others.end(), name);
    };
    return dir == folder.dir ? taken(disk_listing(ListingUse::FRESH)) : taken(read_listing(dir));
}

DiskFault disk_take_fault(bool writing)
{
    ++disk_faults.operations;
    if (disk_faults.critical < 0 && disk_faults.dos_error == 0)
        return {};
    if (disk_faults.after > 0) {
        --disk_faults.after;
        return {};
    }
    if (disk_faults.critical == CRITICAL_WRITE_PROTECTED && !writing)
        return {}; // a write-protected disk still reads
    DiskFault fault { disk_faults.critical, disk_faults.dos_error };
    if (disk_faults.count > 0 && --disk_faults.count == 0) {
        disk_faults.critical = -1;
        disk_faults.dos_error = 0;
    }
    return fault;
}

uint64_t disk_take_room(uint64_t want_bytes)
{
    uint64_t n = std::min(want_bytes, disk_faults.room_bytes);
    if (disk_faults.room_bytes != UINT64_MAX)
        disk_faults.room_bytes -= n;
    return n;
}

void disk_reset(const std::filesystem::path& dir)
{
    disk_faults = {};
    end_watch();
    folder = {};
    folder.dir = dir;
}

namespace {

    void set_fault(int critical, uint16_t dos_error, int32_t count, uint32_t after)
    {
        disk_faults.critical = -1;
        disk_faults.dos_error = 0;
        if (count == 0)
            return;
        disk_faults.critical = critical;
        disk_faults.dos_error = dos_error;
        disk_faults.count = count < 0 ? -1 : count;
        disk_faults.after = after;
    }

} // namespace

// ---- machine.h ---------------------------------------------------------------------------

void disk_set_fault(uint8_t critical_code, int32_t count, uint32_t after)
{
    set_fault(critical_code, 0, count, after);
}

void disk_set_error(uint16_t dos_error, int32_t count, uint32_t after)
{
    set_fault(-1, dos_error, count, after);
}

uint64_t disk_operations() { return disk_faults.operations; }

void disk_watch_folder(bool on)
{
    watch_allowed = on;
    end_watch();
    folder.taken = false;
}

void disk_set_full_after(uint64_t bytes) { disk_faults.room_bytes = bytes; }

void disk_set_ok()
{
    const uint64_t operations = disk_faults.operations;
    disk_faults = {};
    disk_faults.operations = operations;
}

} // namespace pc

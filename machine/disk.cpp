// The disk folder as DOS sees it: name parsing, the directory in name order, and the
// faults on demand.
#include "machine/disk.h"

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
    void pack_time(std::filesystem::file_time_type when, uint16_t& time, uint16_t& date)
    {
        using namespace std::chrono;
        auto seconds = floor<std::chrono::seconds>(file_clock::to_sys(when));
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

    // A directory entry DOS may see: a regular file, not a link to one.
    bool is_plain_file(const std::filesystem::directory_entry& entry)
    {
        std::error_code ec;
        return entry.symlink_status(ec).type() == std::filesystem::file_type::regular;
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

std::vector<DiskEntry> disk_list(const std::filesystem::path& dir)
{
    struct Found {
        DosName name;
        std::string host_name;
        std::filesystem::directory_entry entry;
    };
    std::vector<Found> found;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        if (!is_plain_file(*it))
            continue;
        Found f { {}, it->path().filename().string(), *it };
        if (dos_name_of_host_file(f.host_name, f.name))
            found.push_back(std::move(f));
    }
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
        return a.name != b.name ? a.name < b.name : a.host_name < b.host_name;
    });
    std::vector<DiskEntry> entries;
    for (const Found& f : found) {
        if (!entries.empty() && entries.back().name == f.name) {
            // Another host file for the same DOS name: the name stays with the first, which
            // can then only be read, so that no delete or save lets this one take its place.
            entries.back().read_only = true;
            continue;
        }
        DiskEntry e;
        e.name = f.name;
        e.path = f.entry.path();
        uint64_t size = f.entry.file_size(ec);
        e.size_bytes = ec ? 0 : uint32_t(std::min<uint64_t>(size, UINT32_MAX));
        auto when = f.entry.last_write_time(ec);
        if (!ec)
            pack_time(when, e.time, e.date);
        auto perms = f.entry.status(ec).permissions();
        e.read_only
            = !ec && (perms & std::filesystem::perms::owner_write) == std::filesystem::perms::none;
        entries.push_back(std::move(e));
    }
    return entries;
}

bool disk_find(const std::filesystem::path& dir, const DosName& name, DiskEntry& out)
{
    for (DiskEntry& e : disk_list(dir))
        if (e.name == name) {
            out = std::move(e);
            return true;
        }
    return false;
}

bool disk_name_taken_by_other(const std::filesystem::path& dir, const DosName& name)
{
    std::error_code ec;
    for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        if (is_plain_file(*it))
            continue;
        DosName other;
        if (dos_name_of_host_file(it->path().filename().string(), other) && other == name)
            return true;
    }
    return false;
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

void disk_reset() { disk_faults = {}; }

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

void disk_set_full_after(uint64_t bytes) { disk_faults.room_bytes = bytes; }

void disk_set_ok()
{
    const uint64_t operations = disk_faults.operations;
    disk_faults = {};
    disk_faults.operations = operations;
}

} // namespace pc

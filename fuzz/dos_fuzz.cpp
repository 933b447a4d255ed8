// Runs one fuzz input as a program's DOS calls; see dos_fuzz.h.
#include "fuzz/dos_fuzz.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <string_view>

#include "machine/devices.h"
#include "machine/disk.h"
#include "machine/dos.h"
#include "machine/machine.h"
#include "machine/pc.h"

namespace {

namespace fs = std::filesystem;

constexpr std::string_view OUTSIDE_TEXT = "a file beside the disk folder";
constexpr int MAX_CALLS = 300;
constexpr size_t BUFFER_BYTES = 4'096;

// Pieces of names that have broken path handling elsewhere, and the names of what a
// disk folder may hold before the program starts.
constexpr std::string_view NAME_PIECES[] = {
    "..",
    "\\",
    "/",
    "A:",
    "B:",
    "c:",
    "CON",
    "nul",
    "LPT1",
    "CLOCK$",
    ".",
    "*",
    "?",
    "PIC",
    "PICTURE",
    "outside.txt",
    "disk",
    "..\\outside.txt",
    "\\\\",
    ":",
    " ",
    "~",
    "UPPER.PIC",
    "upper",
    "Upper.Pic",
    "lower.pic",
    "LINK.PIC",
    "UP",
    "DANGLE",
    "LOOP.PIC",
    "KEEP",
    "FOLDER.PIC",
    "SUB",
    "INSIDE.PIC",
    "LOCKED.PIC",
    "TWO.DOTS",
    ".PIC",
};

// What a disk folder holds before the program starts, in groups the first byte of an input
// picks (bit 0 the first group, and so on): names that differ only in case, links, folders,
// and files DOS sees or cannot name. An entry that must stay is left exactly as it was by
// anything a program does; the others are files the program may replace or delete.
enum class Planted : uint8_t { FILE, READ_ONLY_FILE, LINK, FOLDER };
struct PlantedEntry {
    int group;
    Planted kind;
    std::string_view name;
    std::string_view what; // a file's text, a link's target, or the one file inside a folder
    bool must_stay;
};
// clang-format off
constexpr PlantedEntry PLANTED[] = {
    // One DOS name, three host files: the name in capitals stands for it, read-only.
    {0, Planted::FILE,           "UPPER.PIC",       "in capitals",            true},
    {0, Planted::FILE,           "upper.pic",       "in small letters",       true},
    {0, Planted::FILE,           "Upper.Pic",       "in mixed case",          true},
    {0, Planted::FILE,           "lower.pic",       "only in small letters",  false},
    // Links out of the folder, into it, to nothing and to themselves: none is seen.
    {1, Planted::LINK,           "LINK.PIC",        "../outside.txt",         true},
    {1, Planted::LINK,           "UP",              "..",                     true},
    {1, Planted::LINK,           "DANGLE.PIC",      "../gone.pic",            true},
    {1, Planted::LINK,           "LOOP.PIC",        "LOOP.PIC",               true},
    {1, Planted::LINK,           "KEEP.LNK",        "KEEP.PIC",               true},
    // Folders with DOS names, a file in each.
    {2, Planted::FOLDER,         "FOLDER.PIC",      "INSIDE.PIC",             true},
    {2, Planted::FOLDER,         "SUB",             "INNER.PIC",              true},
    // Plain files: two a program may change, one read-only, three no DOS name can reach.
    {3, Planted::FILE,           "KEEP.PIC",        "a picture",              false},
    {3, Planted::FILE,           "PICTURE",         "a scratch picture",      false},
    {3, Planted::READ_ONLY_FILE, "LOCKED.PIC",      "read-only",              true},
    {3, Planted::FILE,           "long name.pic",   "a name with a space",    true},
    {3, Planted::FILE,           "TOOLONGNAME.PIC", "a name too long",        true},
    {3, Planted::FILE,           "TWO.DOTS.PIC",    "a name with two dots",   true},
};
// clang-format on
constexpr std::string_view INSIDE_TEXT = "a file inside a folder";

struct FuzzRun {
    fs::path root;
    fs::path disk;
    uint8_t groups = 0; // the groups of PLANTED this input started with
    uint8_t answer = 3; // what the critical-error routine answers
    bool resume = false; // or: straight back to the caller, as the programs do
    int retries = 0;
    std::array<uint8_t, BUFFER_BYTES> buffer = {};
    std::array<uint8_t, pc::DTA_BYTES> areas[2] = {};
};

FuzzRun run;

struct Input {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    uint8_t byte() { return at < size ? data[at++] : 0; }
    bool done() const { return at >= size; }
};

void check(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "dos fuzz: %s\n", what);
        std::abort();
    }
}

void critical_routine(pc::Registers& r)
{
    if (run.resume) {
        pc::Registers drive;
        drive.set_ah(0x19);
        pc::interrupt(0x21, drive);
        r.ax = uint16_t(0x80 + (r.di & 0xFF));
        r.carry = true;
        r.resume_caller = true;
        return;
    }
    uint8_t answer = run.answer;
    if (answer == 1 && ++run.retries > 3)
        answer = 3; // a user gives up retrying some time
    r.set_al(answer);
}

void remove_folders()
{
    std::error_code ec;
    fs::remove_all(run.root, ec);
}

void plant(const PlantedEntry& p)
{
    const fs::path path = run.disk / p.name;
    switch (p.kind) {
    case Planted::FILE:
    case Planted::READ_ONLY_FILE:
        std::ofstream(path, std::ios::binary) << p.what;
        if (p.kind == Planted::READ_ONLY_FILE)
            fs::permissions(
                path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        break;
    case Planted::LINK:
        fs::create_symlink(std::string(p.what), path);
        break;
    case Planted::FOLDER:
        fs::create_directory(path);
        std::ofstream(path / p.what, std::ios::binary) << INSIDE_TEXT;
        break;
    }
}

bool planted_now(uint8_t groups, std::string_view name)
{
    for (const PlantedEntry& p : PLANTED)
        if ((groups >> p.group) & 1 && p.name == name)
            return true;
    return false;
}

void prepare_folders(uint8_t groups)
{
    if (run.root.empty()) {
        run.root = fs::temp_directory_path()
            / ("pictavel-dos-fuzz-" + std::to_string(std::random_device {}()));
        run.disk = run.root / "disk";
        // Gone when the run ends, as the replay and libFuzzer both end through exit(); an
        // input that broke a check aborts instead, and its folders stay to be looked at.
        std::atexit(remove_folders);
    }
    std::error_code ec;
    fs::remove_all(run.root, ec);
    fs::create_directories(run.disk);
    std::ofstream(run.root / "outside.txt", std::ios::binary) << OUTSIDE_TEXT;
    run.groups = groups;
    for (const PlantedEntry& p : PLANTED)
        if ((groups >> p.group) & 1)
            plant(p);
}

std::string text_of(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), {} };
}

// A planted entry that must stay is there as it was planted.
void check_planted(const PlantedEntry& p)
{
    const fs::path path = run.disk / p.name;
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(path, ec);
    const std::string what = "a planted entry changed: " + std::string(p.name);
    switch (p.kind) {
    case Planted::FILE:
    case Planted::READ_ONLY_FILE:
        check(status.type() == fs::file_type::regular && text_of(path) == p.what, what.c_str());
        if (p.kind == Planted::READ_ONLY_FILE)
            check((status.permissions() & fs::perms::owner_write) == fs::perms::none, what.c_str());
        break;
    case Planted::LINK:
        check(status.type() == fs::file_type::symlink && fs::read_symlink(path, ec) == p.what,
            what.c_str());
        break;
    case Planted::FOLDER: {
        check(status.type() == fs::file_type::directory, what.c_str());
        int entries = 0;
        for (const auto& e : fs::directory_iterator(path, ec)) {
            check(e.path().filename() == p.what && text_of(e.path()) == INSIDE_TEXT, what.c_str());
            ++entries;
        }
        check(entries == 1, what.c_str());
        break;
    }
    }
}

std::string make_name(Input& in)
{
    std::string name;
    int pieces = in.byte() % 6;
    for (int i = 0; i < pieces; ++i) {
        uint8_t b = in.byte();
        if (b & 0x80)
            name += NAME_PIECES[b % std::size(NAME_PIECES)];
        else
            name.push_back(char(in.byte()));
    }
    return name;
}

pc::Registers dos_call(uint8_t function)
{
    pc::Registers r;
    r.set_ah(function);
    return r;
}

void named_call(uint8_t function, Input& in, uint8_t al = 0)
{
    std::string name = make_name(in);
    pc::Registers r = dos_call(function);
    r.set_al(al);
    r.cx = in.byte() & 0x21;
    r.pointer = reinterpret_cast<uint8_t*>(name.data());
    pc::interrupt(0x21, r);
}

void one_call(Input& in)
{
    switch (in.byte() % 16) {
    case 0:
        named_call(0x3C, in);
        break;
    case 1:
        named_call(0x3D, in, in.byte() % 4);
        break;
    case 2: {
        pc::Registers r = dos_call(0x3E);
        r.bx = in.byte() % 24;
        pc::interrupt(0x21, r);
        break;
    }
    case 3:
    case 4: {
        pc::Registers r = dos_call(in.byte() & 1 ? 0x40 : 0x3F);
        r.bx = in.byte() % 24;
        r.cx = uint16_t((in.byte() * 16) % BUFFER_BYTES);
        for (size_t i = 0; i < 8; ++i)
            run.buffer[i] = in.byte();
        r.pointer = run.buffer.data();
        pc::interrupt(0x21, r);
        break;
    }
    case 5:
        named_call(0x41, in);
        break;
    case 6:
        named_call(0x4E, in);
        break;
    case 7: {
        pc::Registers r = dos_call(0x4F);
        pc::interrupt(0x21, r);
        break;
    }
    case 8: {
        pc::Registers r = dos_call(0x1A);
        uint8_t which = in.byte() % 3;
        r.pointer = which < 2 ? run.areas[which].data() : nullptr;
        pc::interrupt(0x21, r);
        break;
    }
    case 9:
        pc::disk_set_fault(in.byte() % 13, int8_t(in.byte()) % 4);
        break;
    case 10:
        pc::disk_set_full_after(in.byte() * 16u);
        break;
    case 11:
        pc::disk_set_ok();
        break;
    case 12:
        pc::dos_end_session();
        break;
    case 13:
        pc::machine_load_program();
        break;
    case 14: {
        uint8_t b = in.byte();
        run.answer = b % 4;
        run.resume = b & 0x10;
        run.retries = 0;
        pc::Registers r = dos_call(0x25);
        r.set_al(0x24);
        r.vector = { .routine = (b & 0x20) ? nullptr : critical_routine };
        pc::interrupt(0x21, r);
        break;
    }
    default: {
        // The printer: status and initialise, and now and then a byte. A byte printed makes a
        // page that the session's end renders to a PNG picture, which costs more than all
        // the rest of an input; the byte comes once in 16 printer calls, so that most
        // inputs spend their time on the disk.
        const uint8_t b = in.byte();
        const uint8_t function = b % 3 == 0 && (b & 0xF0) != 0xF0 ? 2 : b % 3;
        pc::Registers r = dos_call(function);
        r.set_al(in.byte());
        pc::interrupt(0x17, r);
        break;
    }
    }
}

// What must hold after any input: nothing beside the disk folder changed, what was planted
// to stay is as it was, and the folder holds besides only files a program could have named
// (or planted files it may change), no new folders or links and no temporaries.
void check_folders()
{
    for (const auto& e : fs::directory_iterator(run.root)) {
        std::string name = e.path().filename().string();
        check(
            name == "disk" || name == "outside.txt", "a new entry appeared beside the disk folder");
    }
    std::ifstream outside(run.root / "outside.txt", std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(outside)), {});
    check(text == OUTSIDE_TEXT, "the file beside the disk folder changed");
    for (const PlantedEntry& p : PLANTED)
        if ((run.groups >> p.group) & 1 && p.must_stay)
            check_planted(p);
    for (const auto& e : fs::directory_iterator(run.disk)) {
        std::string name = e.path().filename().string();
        const bool planted = planted_now(run.groups, name);
        if (planted && e.symlink_status().type() != fs::file_type::regular)
            continue; // a link or a folder, checked above
        check(e.symlink_status().type() == fs::file_type::regular,
            "not a plain file in the disk folder");
        if (planted)
            continue; // a file of its own name, which a program may have replaced
        pc::DosName dos_name;
        check(pc::dos_name_of_host_file(name, dos_name) && pc::dos_name_text(dos_name) == name,
            ("a file left that is no DOS name in upper case: " + name).c_str());
    }
}

} // namespace

uint8_t dos_fuzz_name_piece(std::string_view piece)
{
    for (size_t i = 0; i < std::size(NAME_PIECES); ++i)
        if (NAME_PIECES[i] == piece)
            for (unsigned b = 0x80; b < 0x100; ++b)
                if (b % std::size(NAME_PIECES) == i)
                    return uint8_t(b);
    return 0;
}

void dos_fuzz_one(const uint8_t* data, size_t size)
{
    Input in { data, size };
    prepare_folders(in.byte());
    run.answer = 3;
    run.resume = false;
    pc::machine_power_on({ .time_of_day_ticks = 0,
        .disk_dir = run.disk.string(),
        .print_dir = (run.root / "prints").string() });
    for (int calls = 0; calls < MAX_CALLS && !in.done(); ++calls) {
        try {
            one_call(in);
        } catch (const pc::ProgramExit&) {
            // An abort answered to a critical error: the next program starts.
            pc::dos_end_session();
            pc::machine_load_program();
        }
    }
    pc::dos_end_session();
    pc::printer_end_session();
    std::error_code ec;
    fs::remove_all(run.root / "prints", ec); // the printer's own folder, the one allowed guest
    check_folders();
}

// Runs one screen-dump input against the reader over DOS; see dump_fuzz.h.
#include "fuzz/dump_fuzz.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "core/entry.h"
#include "core/paint/paint_main.h"
#include "core/program/program.h"
#include "display/data_segment.h"
#include "display/raster.h"
#include "display/video.h"
#include "machine/disk.h"
#include "machine/dos.h"
#include "machine/machine.h"
#include "picfile/dos_file.h"
#include "picfile/screen_dump.h"

namespace {

namespace fs = std::filesystem;

using Bytes = std::vector<uint8_t>;

// A byte still equal to this after the read counts as not written, so a file byte that is itself
// 0xA5 passes either way.
constexpr uint8_t UNTOUCHED = 0xA5; // video memory before the read
// This leaves out the end marker: the writer's file is one byte longer, and a file without that
// byte must still load.
constexpr size_t WHOLE_FILE_BYTES = SCREEN_DUMP_HEADER_BYTES + pc::VIDEO_BYTES;
constexpr const char* FILE_NAME = "DUMP";

// The first byte of an input, the fault the read meets:
//   bits 7-6  0 none, 1 a critical code once, 2 a DOS error once, 3 a critical code on every
//             operation
//   bits 5-4  the operations that go through first (open, header read, body read, close)
//   bits 3-0  the critical code (mod 13) or the index into DOS_ERRORS
constexpr uint16_t DOS_ERRORS[] = { 2, 3, 4, 5, 6, 12, 15, 18, 83, 1, 31, 255 };

// Shared by all inputs of a process: the folder is made once, and each input overwrites the one
// file in it.
struct FuzzDisk {
    fs::path disk;
    bool ready = false;
};
FuzzDisk fuzz_disk;

// Aborting is what reports a finding to the fuzzer. It also skips the exit handlers, so after a
// failure the folder with the offending DUMP stays on the disk.
void fail(const char* what)
{
    std::fprintf(stderr, "dump fuzz: %s\n", what);
    std::abort();
}

// Runs at exit, where a thrown exception would end in terminate, hence the overload that takes an
// error code.
void remove_disk()
{
    std::error_code ec;
    fs::remove_all(fuzz_disk.disk, ec);
}

// Does its work on the first call only. The random number in the folder's name keeps fuzzers
// running side by side out of each other's files, and the folder must exist before the machine is
// powered on with it as its disk.
void make_ready()
{
    if (fuzz_disk.ready)
        return;
    fuzz_disk.disk = fs::temp_directory_path()
        / ("pictavel-dump-fuzz-" + std::to_string(std::random_device {}()));
    fs::create_directories(fuzz_disk.disk);
    std::atexit(remove_disk);
    pc::MachineConfig config;
    config.disk_dir = fuzz_disk.disk.string();
    pc::machine_power_on(config);
    reset_program_state(PAINT_PROGRAM);
    set_video_mode(9);
    fuzz_disk.ready = true;
}

// A path that cannot be opened gives no bytes rather than an error.
Bytes file_bytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

// Turns the fault byte into a disk setting. 0x54 is kind 1, after 1, code 4: the open goes through
// and the header read meets critical code 4, once. 0xA4 is kind 2, after 2, index 4: the body read
// gets DOS error 6. Kind 0 sets nothing, so it relies on the previous input having cleared its
// fault.
void set_fault(uint8_t choice)
{
    const uint32_t after = (choice >> 4) & 3;
    const uint8_t code = uint8_t((choice & 0x0F) % 13);
    switch (choice >> 6) {
    case 1:
        pc::disk_set_fault(code, 1, after);
        break;
    case 2:
        pc::disk_set_error(DOS_ERRORS[(choice & 0x0F) % std::size(DOS_ERRORS)], 1, after);
        break;
    case 3:
        pc::disk_set_fault(code, -1, after);
        break;
    default:
        break;
    }
}

} // namespace

// Puts the input's file on the disk, arms the fault, lets read_screen_dump read it, and then
// checks the answer, video memory, the critical-error vector, the open files and the folder
// against what was noted before the read.
void dump_fuzz_one(const uint8_t* data, size_t size)
{
    make_ready();
    const uint8_t choice = size > 0 ? data[0] : 0;
    // An empty input becomes an empty file with no fault; the min keeps the start from passing the
    // end.
    const Bytes file(data + std::min<size_t>(size, 1), data + size);
    {
        // The block closes the stream, so that the bytes are on the disk before the reader opens
        // the file. Truncating drops the tail of a longer earlier input.
        std::ofstream out(fuzz_disk.disk / FILE_NAME, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    }
    uint8_t* screen = pc::video_memory();
    std::memset(screen, UNTOUCHED, pc::VIDEO_BYTES);
    const pc::InterruptRoutine before = pc::get_vector(CRITICAL_ERROR_VECTOR).routine;
    const uint64_t operations = pc::disk_operations();

    set_fault(choice);
    const uint16_t result = read_screen_dump(FILE_NAME);
    // A fault counts only if the read got as far as it: with 2 operations let through, at least 3
    // must have happened. The write-protect code is left out because a read has to succeed in
    // spite of it; for kind 2 the low bits choose a DOS error instead, so that exception does not
    // apply.
    const bool fault_met = (choice >> 6) != 0
        && pc::disk_operations() - operations > ((choice >> 4) & 3)
        && !((choice & 0x0F) % 13 == pc::CRITICAL_WRITE_PROTECTED && (choice >> 6) != 2);
    // Cleared before any check, so that the next input starts with a working disk.
    pc::disk_set_ok();

    if (result > 1)
        fail("an answer that is neither 1 nor 0");
    if (result == 1 && file.size() < WHOLE_FILE_BYTES)
        fail("a file too short for a picture read as one");
    if (result == 1 && fault_met)
        fail("a read that met a disk fault succeeded");
    if (result == 0 && file.size() >= WHOLE_FILE_BYTES && !fault_met)
        fail("a whole picture refused on a working disk");
    // Each byte of video memory holds what the file holds there, or what it held before.
    for (size_t i = 0; i < pc::VIDEO_BYTES; ++i) {
        const size_t at = SCREEN_DUMP_HEADER_BYTES + i;
        // The size test comes first and keeps the index inside the file when the file is short.
        if (screen[i] != UNTOUCHED && (at >= file.size() || screen[i] != file[at]))
            fail("video memory holds a byte the file does not");
        // Needs no size test: an answer of 1 for a file shorter than a whole picture has already
        // aborted above.
        if (result == 1 && screen[i] != file[at])
            fail("a picture read whole is not on the screen whole");
    }
    if (pc::get_vector(CRITICAL_ERROR_VECTOR).routine != before)
        fail("the critical-error vector was not put back");
    if (pc::dos_open_files() != 0)
        fail("a file was left open");
    if (file_bytes(fuzz_disk.disk / FILE_NAME) != file)
        fail("reading changed the file");
    // The one entry allowed is DUMP itself.
    if (std::distance(fs::directory_iterator(fuzz_disk.disk), {}) != 1)
        fail("reading left something on the disk");
}

// Each seed file is the fault byte followed by the dump, the layout dump_fuzz_one takes apart. The
// count returned takes in only files whose stream was still good after the writes.
int write_dump_corpus(const std::string& dir, const std::string& title)
{
    make_ready();
    struct Seed {
        std::string name;
        Bytes file; // behind the fault byte
        uint8_t fault = 0;
    };
    std::vector<Seed> seeds;
    // A picture as ">" writes it.
    uint8_t* screen = pc::video_memory();
    // The shifted term makes bytes 256 apart differ: offset 0 gives 0 and offset 256 gives 1, so a
    // block put in the wrong place shows.
    for (size_t i = 0; i < pc::VIDEO_BYTES; ++i)
        screen[i] = uint8_t((i * 31) ^ (i >> 8));
    std::copy(screen, screen + pc::VIDEO_BYTES, picture_copy());
    // The writer waits for the frames the timer handler counts, and sounds its click.
    install_interrupts();
    pc::enable_interrupts();
    write_screen_dump();
    remove_interrupts();
    const Bytes picture = file_bytes(fuzz_disk.disk / SCRATCH_PICTURE_NAME);
    // Removed because dump_fuzz_one, which uses the same folder, accepts no entry there but its
    // own.
    fs::remove(fuzz_disk.disk / SCRATCH_PICTURE_NAME);
    if (picture.size() != WHOLE_FILE_BYTES + 1)
        fail("write_screen_dump wrote no whole PICTURE");
    seeds.push_back({ "PICTURE", picture });
    seeds.push_back({ "PVTITLE", file_bytes(title) });
    seeds.push_back({ "NOENDMARK", Bytes(picture.begin(), picture.end() - 1) });
    // Two bytes off the end take the marker and the last picture byte, which makes this the
    // longest file that must be refused.
    seeds.push_back({ "ONESHORT", Bytes(picture.begin(), picture.end() - 2) });
    seeds.push_back({ "HUNDRED", Bytes(picture.begin(), picture.begin() + 100) });
    seeds.push_back({ "HEADER", Bytes(picture.begin(), picture.begin() + 7) });
    seeds.push_back({ "SIX", Bytes(picture.begin(), picture.begin() + 6) });
    seeds.push_back({ "EMPTY", {} });
    // The faults, on a small file: at the open, the header read, the body read, the close.
    const Bytes small(picture.begin(), picture.begin() + 200);
    seeds.push_back({ "OPENNOTREADY", small, 0x40 | 2 });
    seeds.push_back({ "HEADERCRC", small, 0x50 | 4 });
    seeds.push_back({ "BODYREAD", small, 0x60 | 11 });
    seeds.push_back({ "ALLSECTOR", small, 0xC0 | 8 });
    seeds.push_back({ "OPENDENIED", small, 0x80 | 3 });
    seeds.push_back({ "BODYHANDLE", small, 0xA0 | 4 });
    int n = 0;
    for (const Seed& s : seeds) {
        std::ofstream out(dir + "/" + s.name, std::ios::binary);
        out.put(char(s.fault));
        out.write(reinterpret_cast<const char*>(s.file.data()), std::streamsize(s.file.size()));
        n += out.good() ? 1 : 0;
    }
    return n;
}

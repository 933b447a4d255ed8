// DOS over the disk folder as a program sees it: results, error codes, directory search,
// refused names, critical errors through vector 24h, the full disk and no lost files.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "machine/devices.h"
#include "machine/disk.h"
#include "machine/dos.h"
#include "machine/machine.h"
#include "machine/pc.h"
#include "tests/host_files.h"

namespace {

namespace fs = std::filesystem;

// Every file and folder under `root`, with its contents, so a test can see that nothing
// changed and nothing appeared.
std::map<std::string, std::string> snapshot(const fs::path& root)
{
    // Paths are stored relative to `root`, so two snapshots compare equal whenever the tree is the
    // same. Folders get the entry "<dir>", so a new empty folder shows up in a comparison just as
    // a new file does.
    std::map<std::string, std::string> all;
    for (const auto& e : fs::recursive_directory_iterator(root))
        all[fs::relative(e.path(), root).string()]
            = e.is_regular_file() ? read_host(e.path()) : "<dir>";
    return all;
}

// The two registers a program looks at after int 21h. With `carry` set, `ax` is the error code;
// with it clear, `ax` is the answer, such as a handle or a byte count, so `ax` means nothing until
// `carry` is known.
struct Result {
    uint16_t ax = 0;
    bool carry = false;
};

// A disk folder inside a temporary folder that also holds neighbour files, which no
// name a program gives may ever reach.
class DosTest : public ::testing::Test {
protected:
    // `root` is the temporary folder of one test and `disk` the folder inside it that the machine
    // is given. Tests put what lies outside the disk, such as shipped files or a folder for
    // deleted ones, beside `disk` under `root`, where TearDown removes it too.
    fs::path root;
    fs::path disk;

    // The neighbours lie one level above the disk, so a name such as "..\NEIGHBOUR.PIC" would hit
    // a real file if DOS let it climb out.
    void SetUp() override
    {
        // The random number keeps test processes that run side by side out of each other's
        // folders.
        root = fs::temp_directory_path()
            / ("pictavel-dos-" + std::to_string(std::random_device {}()));
        disk = root / "disk";
        fs::create_directories(disk);
        write_host(root / "neighbour.txt", "next door");
        write_host(root / "NEIGHBOUR.PIC", "next door picture");
        power_on();
    }

    void TearDown() override
    {
        // The session ends before the folder goes, so that files a test left open are finished
        // with while their folder still exists. The error code overload keeps a failed removal
        // from throwing out of the tear-down.
        pc::dos_end_session();
        std::error_code ec;
        fs::remove_all(root, ec);
    }

    // SetUp calls this once; a test calls it again to play the next run on the same folder, or to
    // give a folder of shipped files in `fallback`. An empty `fallback` means there are none.
    void power_on(const std::string& fallback = "")
    {
        pc::machine_power_on(
            { .time_of_day_ticks = 0, .disk_dir = disk.string(), .fallback_dir = fallback });
    }

    // The wrappers below all end here. `r` is changed in place, so a caller that needs more than
    // `ax` and carry reads it afterwards. A call that ends the program does not return:
    // pc::ProgramExit passes through to the test.
    static Result call(pc::Registers& r)
    {
        pc::interrupt(0x21, r);
        return { r.ax, r.carry };
    }
    // For the functions that take a name: create, open, delete and the start of a search. The
    // registers hold only a pointer into `name`, which stays alive until the call returns, even
    // when the caller passed a temporary. `al` matters to open, where it is the access code.
    static Result named(uint8_t function, const std::string& name, uint8_t al = 0)
    {
        pc::Registers r;
        r.set_ah(function);
        r.set_al(al);
        r.pointer = reinterpret_cast<uint8_t*>(const_cast<char*>(name.c_str()));
        return call(r);
    }
    static Result create(const std::string& name) { return named(0x3C, name); }
    // Access 0 opens for reading, 1 for writing and 2 for both; 3 is refused with error 12.
    static Result open(const std::string& name, uint8_t access = 0)
    {
        return named(0x3D, name, access);
    }
    static Result remove(const std::string& name) { return named(0x41, name); }
    static Result close(uint16_t handle)
    {
        pc::Registers r;
        r.set_ah(0x3E);
        r.bx = handle;
        return call(r);
    }
    // Read (3Fh) and write (40h) take the same registers: handle in bx, count in cx and the
    // buffer's address. `buffer` must have room for `count` bytes when reading.
    static Result transfer(uint8_t function, uint16_t handle, uint8_t* buffer, uint16_t count)
    {
        pc::Registers r;
        r.set_ah(function);
        r.bx = handle;
        r.cx = count;
        r.pointer = buffer;
        return call(r);
    }
    // `bytes` is a copy because the registers want a pointer to bytes that may be changed. The
    // count has 16 bits, so a string must stay below 65,536 bytes: one of exactly that length
    // would become a count of 0, which cuts the file off instead of writing.
    static Result write(uint16_t handle, std::string bytes)
    {
        return transfer(
            0x40, handle, reinterpret_cast<uint8_t*>(bytes.data()), uint16_t(bytes.size()));
    }
    // Returns just the bytes that arrived. After an error `ax` is a code and not a count, so the
    // text is emptied: error 5 would otherwise look like five zero bytes. Pass `result` to tell an
    // error from the end of the file.
    static std::string read(uint16_t handle, uint16_t count, Result* result = nullptr)
    {
        std::string buffer(count, '\0');
        Result r = transfer(0x3F, handle, reinterpret_cast<uint8_t*>(buffer.data()), count);
        if (result)
            *result = r;
        buffer.resize(r.carry ? 0 : r.ax);
        return buffer;
    }

    // All names a search for `pattern` reports, then the error that ended it.
    std::vector<std::string> search(const std::string& pattern, uint16_t* end_error = nullptr)
    {
        // DOS is told first where to put what it finds (1Ah). Each find then overwrites this area,
        // which is why the loop copies the name out before it asks for the next one.
        pc::Registers area;
        area.set_ah(0x1A);
        area.pointer = transfer_area.data();
        call(area);
        std::vector<std::string> names;
        // 4Eh takes the pattern and finds the first name; 4Fh, called without a pattern, goes on
        // from there. A pattern that matches nothing sets carry at once, and the list stays empty.
        Result r = named(0x4E, pattern);
        while (!r.carry) {
            names.emplace_back(reinterpret_cast<const char*>(transfer_area.data() + pc::DTA_NAME));
            pc::Registers next;
            next.set_ah(0x4F);
            r = call(next);
        }
        // The loop is left only with carry set, so `ax` is an error code here, 18 when the names
        // have simply run out.
        if (end_error)
            *end_error = r.ax;
        return names;
    }
    // A member and not a local of `search`, because DOS goes on using the address after the call
    // that set it, and because tests read the size and attribute of the last file found from it.
    std::array<uint8_t, pc::DTA_BYTES> transfer_area = {};
};

// ---- files -------------------------------------------------------------------------------

TEST_F(DosTest, CreateWriteCloseAndReadBack)
{
    // The name is created in mixed case here and opened below in another mix, so the test covers
    // both the name stored on the host and the lookup that ignores case.
    Result h = create("Pic1.pic");
    ASSERT_FALSE(h.carry);
    EXPECT_EQ(h.ax, 5) << "the first file handle after the five standard devices";
    Result w = write(h.ax, "hello, disk");
    EXPECT_FALSE(w.carry);
    EXPECT_EQ(w.ax, 11);
    EXPECT_FALSE(close(h.ax).carry);
    EXPECT_EQ(read_host(disk / "PIC1.PIC"), "hello, disk") << "DOS stores names in upper case";

    Result o = open("pic1.PIC");
    ASSERT_FALSE(o.carry);
    Result r;
    // 100 bytes are asked for and 11 are there, so DOS gives the 11 and stops at the end of the
    // file. The second read starts at that end and gives 0.
    EXPECT_EQ(read(o.ax, 100, &r), "hello, disk");
    EXPECT_EQ(r.ax, 11) << "a short read at the end of the file";
    EXPECT_EQ(read(o.ax, 100, &r), "");
    EXPECT_FALSE(r.carry) << "reading at the end gives 0 bytes, not an error";
    EXPECT_FALSE(close(o.ax).carry);
}

// Two handles on one file, one for each direction, let the table check that the access code given
// at open is kept for each handle and not for the file.
TEST_F(DosTest, HandleAndAccessErrors)
{
    write_host(disk / "DATA.BIN", "0123456789");
    Result reading = open("DATA.BIN", 0);
    Result writing = open("DATA.BIN", 1);
    ASSERT_FALSE(reading.carry);
    ASSERT_FALSE(writing.carry);

    struct Case {
        const char* what;
        Result got;
        uint16_t error;
    };
    uint8_t byte = 0;
    // The calls run while this table is being built, from top to bottom; the loop below only
    // compares what they returned. An entry must therefore not rely on anything done in the loop.
    const Case cases[] = {
        { "write to a handle opened for reading", write(reading.ax, "x"), 5 },
        { "read from a handle opened for writing", transfer(0x3F, writing.ax, &byte, 1), 5 },
        { "open with access code 3", open("DATA.BIN", 3), 12 },
        { "open a missing file", open("MISSING.PIC"), 2 },
        { "read from a handle never opened", transfer(0x3F, 12, &byte, 1), 6 },
        { "close a handle never opened", close(12), 6 },
        { "close the handle of a failed create", close(0xFFFF), 6 },
        { "delete a missing file", remove("MISSING.PIC"), 2 },
        { "an unknown function", named(0x77, ""), 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(c.got.carry);
        EXPECT_EQ(c.got.ax, c.error);
    }
    EXPECT_FALSE(close(reading.ax).carry);
    EXPECT_TRUE(close(reading.ax).carry) << "a handle is closed only once";
    EXPECT_FALSE(close(writing.ax).carry);
    EXPECT_EQ(read_host(disk / "DATA.BIN"), "0123456789");
}

// A program has 20 handles. The standard devices hold 0 to 4, which leaves 5 to 19 for files, and
// the sixteenth open fails with error 4. The set would come out smaller than 15 if a handle were
// given out twice.
TEST_F(DosTest, FifteenFilesOpenAtOnceThenTooManyOpenFiles)
{
    write_host(disk / "A.PIC", "a");
    std::set<uint16_t> handles;
    for (int i = 0; i < 15; ++i) {
        Result h = open("A.PIC");
        ASSERT_FALSE(h.carry) << i;
        handles.insert(h.ax);
    }
    EXPECT_EQ(*handles.begin(), 5);
    EXPECT_EQ(*handles.rbegin(), 19);
    EXPECT_EQ(handles.size(), 15u);
    Result more = open("A.PIC");
    EXPECT_TRUE(more.carry);
    EXPECT_EQ(more.ax, 4);
    // Handle 9 lies in the middle of the range, so the next open must look for the free place and
    // cannot just count on from the last handle.
    close(9);
    EXPECT_EQ(open("A.PIC").ax, 9) << "the freed handle is given out again";
}

TEST_F(DosTest, DeleteRemovesTheFile)
{
    // The host file has small letters and the program asks in capitals: the delete has to find the
    // host's own spelling before it can remove anything.
    write_host(disk / "old.pic", "x");
    Result r = remove("OLD.PIC");
    EXPECT_FALSE(r.carry);
    EXPECT_FALSE(fs::exists(disk / "old.pic"));
    EXPECT_EQ(remove("OLD.PIC").ax, 2);
}

// What the host's routine for deleted files was given, and where it put them.
struct PutAwayLog {
    // Host paths in the order they were handed over. The tests compare the whole list, so a file
    // offered twice would be noticed as well.
    std::vector<std::string> given;
    fs::path into; // empty: answers false, so that DOS removes the file
};
// The routine gets a path and nothing else, so a test tells it what to do, and learns what it saw,
// through this global. Each test that uses it must set it first and clear it at the end.
PutAwayLog put_away_log;

// The answer true means the file is dealt with and DOS has nothing left to remove. The path is
// recorded before the decision, so a refusal is logged too.
bool put_away_for_test(const std::string& host_path)
{
    put_away_log.given.push_back(host_path);
    if (put_away_log.into.empty())
        return false;
    fs::rename(host_path, put_away_log.into / fs::path(host_path).filename());
    return true;
}

TEST_F(DosTest, DeleteHandsTheFileToTheHostsRoutineFirst)
{
    const fs::path kept = root / "kept";
    fs::create_directories(kept);
    struct Case {
        const char* what;
        fs::path into;
        bool in_kept;
    };
    const Case cases[] = {
        { "the routine takes the file", kept, true },
        { "the routine declines: DOS removes it", "", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Assigning a whole new log also empties `given`, which the comparison further down needs:
        // it expects exactly one path for each case.
        put_away_log = { .into = c.into };
        pc::machine_power_on({ .disk_dir = disk.string(), .put_away_deleted = put_away_for_test });
        write_host(disk / "OLD.PIC", "old picture");
        // This search runs before the delete so that the one after it shows a change: a listing
        // kept from this first search would still contain OLD.PIC.
        EXPECT_EQ(search("*.PIC"), std::vector<std::string> { "OLD.PIC" });
        const Result r = remove("old.pic");
        EXPECT_FALSE(r.carry);
        EXPECT_TRUE(search("*.PIC").empty()) << "a search no longer finds it";
        EXPECT_FALSE(fs::exists(disk / "OLD.PIC"));
        EXPECT_EQ(fs::exists(kept / "OLD.PIC"), c.in_kept);
        EXPECT_EQ(put_away_log.given, std::vector<std::string> { (disk / "OLD.PIC").string() });
        EXPECT_EQ(remove("OLD.PIC").ax, 2) << "gone from the disk either way";
        // Both cases use the same file name. Left in `kept`, the file from the first case would
        // make the second look as if the routine had taken it.
        fs::remove(kept / "OLD.PIC");
    }

    // A file DOS may not delete never reaches the routine, nor does a missing one.
    put_away_log = { .into = kept };
    // Two host files that differ only in case are one read-only name to DOS, so the delete is
    // refused with error 5 before the routine is asked. The missing name ends with error 2 in the
    // same way.
    write_host(disk / "TWIN.PIC", "capitals");
    write_host(disk / "twin.pic", "small letters");
    EXPECT_EQ(remove("TWIN.PIC").ax, 5);
    EXPECT_EQ(remove("NONE.PIC").ax, 2);
    EXPECT_TRUE(put_away_log.given.empty());
    EXPECT_EQ(read_host(disk / "TWIN.PIC"), "capitals");
    put_away_log = {};
}

// A host that brings the disk folder up to date from elsewhere (the browser's storage): it
// answers "not yet" `waits` times, then makes the change it found there and answers yes.
struct HostFolder {
    fs::path folder;
    // Counts down with each answer of "not yet", while `asked` counts every question. With 2 waits
    // the answers are no, no, yes, so `asked` ends at 3.
    int waits = 0;
    int asked = 0;
    int parks = 0; // slices ended
    std::string add; // a file the host brings into the folder
    std::string take; // a file it takes out
};
HostFolder host_folder;

void park_for_test() { ++host_folder.parks; }

// The folder changes only in the call that answers yes. A lookup that went ahead after an earlier
// "not yet" would therefore see the old folder and fail its case.
bool disk_up_to_date_for_test()
{
    ++host_folder.asked;
    if (host_folder.waits > 0) {
        --host_folder.waits;
        return false;
    }
    if (!host_folder.add.empty())
        write_host(host_folder.folder / host_folder.add, "from elsewhere");
    if (!host_folder.take.empty())
        fs::remove(host_folder.folder / host_folder.take);
    // The change is forgotten once made, so a further question answers yes without writing or
    // removing the file again.
    host_folder.add.clear();
    host_folder.take.clear();
    return true;
}

TEST_F(DosTest, LookupsAndSearchesWaitForTheHostToBringTheFolderUpToDate)
{
    pc::machine_power_on(
        { .disk_dir = disk.string(), .disk_up_to_date = disk_up_to_date_for_test });
    pc::set_park_hook(park_for_test);
    pc::set_run_limit(pc::NEVER);
    write_host(disk / "KEPT.PIC", "kept");
    write_host(disk / "GONE.PIC", "gone elsewhere");
    struct Case {
        const char* what;
        std::string add, take;
        std::function<std::string()> act;
        std::string expected;
    };
    // Unlike a table of results, this one holds functions: each must run inside the loop, after
    // `host_folder` is set for it. The cases build on each other, as files brought or taken by one
    // stay so for the next.
    const Case cases[] = {
        { "a search's start finds the file the host brought", "NEW.PIC", "",
            [&] {
                std::string names;
                for (const std::string& n : search("*.PIC"))
                    names += n + " ";
                return names;
            },
            "GONE.PIC KEPT.PIC NEW.PIC " },
        { "an open reads the file as the host brought it", "OTHER.PIC", "",
            [&] {
                const Result h = open("OTHER.PIC");
                return h.carry ? "error " + std::to_string(h.ax) : read(h.ax, 100);
            },
            "from elsewhere" },
        { "a delete finds the file the host took away gone", "", "GONE.PIC",
            [&] { return std::to_string(remove("GONE.PIC").ax); }, "2" },
        { "a create looks the name up in the folder brought up to date", "", "",
            [&] {
                const Result h = create("MADE.PIC");
                return h.carry ? "error" : std::to_string(close(h.ax).carry);
            },
            "0" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new HostFolder also sets `asked` and `parks` back to 0, so the counts below belong to
        // this case alone.
        host_folder = { .folder = disk, .waits = 2, .add = c.add, .take = c.take };
        const uint64_t before = pc::now();
        EXPECT_EQ(c.act(), c.expected);
        // Three questions cover everything the case does, not only its first call: the reads, the
        // closes and the later steps of a search add none.
        EXPECT_EQ(host_folder.asked, 3) << "asked until it answered, once a call";
        EXPECT_EQ(host_folder.parks, 2) << "the host's turn after each answer of not yet";
        EXPECT_GE(pc::now() - before, 2 * pc::TIMER_HZ / 1'000)
            << "a millisecond of the machine's time waited for each answer of not yet";
    }
    // The hook and the folder are global and outlive the fixture, so they are put back for the
    // tests that follow.
    pc::set_park_hook(nullptr);
    host_folder = {};
}

// In DOS a write with a count of 0 sets the file's length to the current position. Reading 4 bytes
// first puts the position at 4, so "0123" stays and the other 6 bytes go. Access 2 is needed
// because the one handle both reads and writes.
TEST_F(DosTest, WriteOfNothingCutsTheFileOff)
{
    write_host(disk / "LONG.BIN", "0123456789");
    Result h = open("LONG.BIN", 2);
    ASSERT_FALSE(h.carry);
    EXPECT_EQ(read(h.ax, 4), "0123");
    EXPECT_FALSE(write(h.ax, "").carry);
    close(h.ax);
    EXPECT_EQ(read_host(disk / "LONG.BIN"), "0123");
}

// ---- search ------------------------------------------------------------------------------

TEST_F(DosTest, SearchReportsFilesByNameThenNoMoreFiles)
{
    std::vector<std::string> expected;
    std::mt19937 shuffle(7);
    // 7 and 20 have no common factor, so i * 7 % 20 meets each number from 0 to 19 once: 0, 7, 14,
    // 1, 8 and so on. That makes 20 different names.
    for (int i = 0; i < 20; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "P%02d.PIC", (i * 7) % 20);
        expected.push_back(name);
    }
    std::vector<std::string> order = expected;
    // The files are created in shuffled order, so a search that reported them in order of creation
    // would not pass. The fixed seed gives the same order on each run.
    std::shuffle(order.begin(), order.end(), shuffle);
    for (const std::string& n : order)
        write_host(disk / n, std::string(n.size() * 100, 'x'));
    std::sort(expected.begin(), expected.end());

    uint16_t end_error = 0;
    EXPECT_EQ(search("????????.PIC", &end_error), expected);
    EXPECT_EQ(end_error, 18);

    // The last name found stays in the transfer area with its size and attribute.
    EXPECT_STREQ(reinterpret_cast<const char*>(transfer_area.data() + pc::DTA_NAME), "P19.PIC");
    // The size lies in four bytes, lowest first. Each name has 7 letters and each file 100 bytes a
    // letter, so P19.PIC has 700 bytes: 188 in the first byte and 2 in the second, as 188 + 2 *
    // 256 = 700.
    uint32_t size = transfer_area[26] | transfer_area[27] << 8 | transfer_area[28] << 16
        | transfer_area[29] << 24;
    EXPECT_EQ(size, 700u);
    // The archive bit (20h) may be set or not; any other bit, such as read-only or directory,
    // would fail.
    EXPECT_EQ(transfer_area[21] & ~0x20, 0) << "a plain file";
}

TEST_F(DosTest, PatternMatchesOnlyDosNamesOfThatExtension)
{
    // A host name shows only if it is a valid DOS name as it stands. Left out are long_name.pic
    // (nine letters before the dot), a.pic.bak (two dots), y.pics (four letters after the dot),
    // .hidden.pic, the device name con.pic and the name with a space.
    for (const char* host : { "long_name.pic", "a.pic.bak", "UPPER.PIC", "lower.pic", "noext",
             "x.pi", "y.pics", ".hidden.pic", "con.pic", "space name.pic", "Mixed.Pic", "pic" })
        write_host(disk / host, "x");
    // The folder and the link both have names that would match *.PIC, so only their kind can keep
    // them out of the results.
    fs::create_directories(disk / "FOLDER.PIC");
    fs::create_symlink(root / "NEIGHBOUR.PIC", disk / "LINK.PIC");

    struct Case {
        const char* pattern;
        std::vector<std::string> names;
    };
    // A pattern without a dot asks for names without an extension, so "*" finds NOEXT and PIC
    // only, while "*.*" finds these and the rest. Matching ignores case in the pattern as well as
    // in the host's name.
    const Case cases[] = {
        { "????????.PIC", { "LOWER.PIC", "MIXED.PIC", "UPPER.PIC" } },
        { "*.pic", { "LOWER.PIC", "MIXED.PIC", "UPPER.PIC" } },
        { "*.*", { "LOWER.PIC", "MIXED.PIC", "NOEXT", "PIC", "UPPER.PIC", "X.PI" } },
        { "*", { "NOEXT", "PIC" } },
        { "?.PI", { "X.PI" } },
        { "U*.P?C", { "UPPER.PIC" } },
        { "lower.pic", { "LOWER.PIC" } },
        { "*.BAK", {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        uint16_t end_error = 0;
        EXPECT_EQ(search(c.pattern, &end_error), c.names);
        EXPECT_EQ(end_error, 18)
            << "DOS 3.3 ends every search, and a search without a match, with 18";
    }
    EXPECT_EQ(open("long_name.pic").ax, 2) << "DOS truncates to LONG_NAM.PIC, which is not there";
    EXPECT_EQ(open("FOLDER.PIC").ax, 2) << "a folder is no file";
    EXPECT_EQ(open("LINK.PIC").ax, 2) << "a link could lead out of the folder";
}

// Host files whose names differ in case only are one name to DOS: the one in capitals
// stands for it, and only to be read, since deleting or replacing it would let the next one
// come back under its name. Every one of them stays as it was.
TEST_F(DosTest, HostNamesDifferingInCaseAreOneReadOnlyFileToDos)
{
    const std::map<std::string, std::string> twins
        = { { "PIC.PIC", "capitals" }, { "Pic.Pic", "mixed" }, { "pic.pic", "small" } };
    for (const auto& [name, bytes] : twins)
        write_host(disk / name, bytes);
    write_host(disk / "ONE.PIC", "alone");

    EXPECT_EQ(search("*.PIC"), (std::vector<std::string> { "ONE.PIC", "PIC.PIC" }));
    // 20h for archive plus 01h for read-only. The area still describes the last file found, which
    // is PIC.PIC since ONE.PIC sorts before it.
    EXPECT_EQ(transfer_area[pc::DTA_ATTRIBUTE], 0x21) << "archive and read-only";
    for (const char* asked : { "PIC.PIC", "pic.pic", "pIC.pic" }) {
        SCOPED_TRACE(asked);
        Result h = open(asked);
        ASSERT_FALSE(h.carry);
        EXPECT_EQ(read(h.ax, 20), "capitals");
        close(h.ax);
    }
    // Three attempts, one for each host file behind the name. If a delete did remove one of them,
    // the next search or read would bring up another twin under the same name.
    for (int attempt = 0; attempt < 3; ++attempt) {
        SCOPED_TRACE(attempt);
        Result deleted = remove("PIC.PIC");
        EXPECT_TRUE(deleted.carry);
        EXPECT_EQ(deleted.ax, 5) << "access denied";
        EXPECT_EQ(search("PIC.*"), std::vector<std::string> { "PIC.PIC" });
        Result h = open("PIC.PIC");
        EXPECT_EQ(read(h.ax, 20), "capitals") << "no other file takes the name";
        close(h.ax);
    }
    EXPECT_EQ(create("PIC.PIC").ax, 5);
    // Plain reading of the same name worked above; access 2 asks to write as well, and that is
    // what is refused.
    EXPECT_EQ(open("PIC.PIC", 2).ax, 5);
    for (const auto& [name, bytes] : twins)
        EXPECT_EQ(read_host(disk / name), bytes) << name;

    EXPECT_FALSE(remove("ONE.PIC").carry) << "a name of its own is deleted as ever";
    EXPECT_FALSE(fs::exists(disk / "ONE.PIC"));
}

// ---- a search while the folder changes ---------------------------------------------------

// Random changes from outside between the calls of searches: pictures added, removed and
// renamed (under names in any case), rewritten to other sizes, and files of another
// extension coming and going. Every search reports names in order, none twice, none that
// is gone, each with its size as it is; none that is there from the search's start to its
// end is missed; and each search's start sees every change made before it. A watched folder
// is seen as it stands at every call; unwatched (as in the browser) a search going on may
// miss a name added in the same instant, as a host's own directory read may.
TEST_F(DosTest, SearchStaysRightWhileTheFolderChangesFromOutside)
{
    // The destructor turns watching back on even when an ASSERT leaves the test early. The setting
    // is global and would otherwise reach later tests.
    struct Unwatched {
        ~Unwatched() { pc::disk_watch_folder(true); }
    } restore;
    for (const bool watched : { true, false }) {
        SCOPED_TRACE(watched ? "watched" : "unwatched");
        fs::remove_all(disk);
        fs::create_directories(disk);
        pc::disk_watch_folder(watched);
        // Fixed seeds, one for each pass, make a failure come back with the same changes in the
        // same order.
        std::mt19937 random(watched ? 11 : 12);
        auto chance = [&](int percent) { return int(random() % 100) < percent; };

        // The pictures as DOS names with their host names and sizes.
        struct HostFile {
            std::string host_name;
            uint32_t size = 0;
        };
        // The test's own record of what the folder holds. The keys are DOS names in a sorted map,
        // so its order is the order in which a search has to report them; the checks below rely on
        // that.
        std::map<std::string, HostFile> pictures;
        // Picks one of the 160 names F100.PIC to F259.PIC that is, or is not, in the folder now.
        // The answer is empty when no such name is left, so callers have to check for that.
        auto pool_name = [&](bool present) {
            std::vector<std::string> names;
            for (int i = 0; i < 160; ++i) {
                const std::string name = "F" + std::to_string(100 + i) + ".PIC";
                if (pictures.count(name) == (present ? 1u : 0u))
                    names.push_back(name);
            }
            return names.empty() ? std::string() : names[random() % names.size()];
        };
        auto any_case = [&](std::string name) {
            for (char& c : name)
                if (chance(50))
                    c = char(std::tolower(c));
            return name;
        };
        // Adds a picture or rewrites one. An existing picture keeps its host name: a new mix of
        // case could create a second host file under the same DOS name, which is then a read-only
        // pair and no longer one picture.
        auto write_picture = [&](const std::string& name) {
            HostFile& f = pictures[name];
            if (f.host_name.empty())
                f.host_name = any_case(name);
            f.size = uint32_t(1 + random() % 500);
            write_host(disk / f.host_name, std::string(f.size, 'p'));
        };
        std::set<std::string> touched; // names that came or went during the search
        // Makes one change and keeps `pictures` in step with the folder. A kind that is not
        // possible at the moment, such as removing when no picture is left, falls through to the
        // last branch, which adds or removes a file that *.PIC does not match.
        auto change_from_outside = [&] {
            const int what = int(random() % 5);
            const std::string present = pool_name(true), absent = pool_name(false);
            if (what == 0 && !absent.empty()) {
                write_picture(absent);
                touched.insert(absent);
            } else if (what == 1 && !present.empty()) {
                fs::remove(disk / pictures[present].host_name);
                pictures.erase(present);
                touched.insert(present);
            } else if (what == 2 && !present.empty() && !absent.empty()) {
                // The entry is copied before it is erased, because the rename still needs the old
                // host name and the size goes on under the new one.
                HostFile f = pictures[present];
                pictures.erase(present);
                pictures[absent] = { any_case(absent), f.size };
                fs::rename(disk / f.host_name, disk / pictures[absent].host_name);
                touched.insert(present);
                touched.insert(absent);
            } else if (what == 3 && !present.empty()) {
                // Not entered in `touched`: a rewritten picture was there throughout, so a search
                // may not miss it.
                write_picture(present);
            } else {
                const fs::path other = disk / (chance(50) ? "notes.txt" : "F300.TXT");
                if (fs::exists(other))
                    fs::remove(other);
                else
                    write_host(other, "not a picture");
            }
        };
        // Enough pictures for the folder to be watched (a few are read anew each time).
        for (int i = 0; i < 100; ++i)
            write_picture(pool_name(false));

        // Set once for the whole pass. The test steps through each search by hand instead of
        // calling `search`, because it has to change the folder between the steps.
        pc::Registers set_area;
        set_area.set_ah(0x1A);
        set_area.pointer = transfer_area.data();
        call(set_area);
        auto reported_size = [&] {
            return uint32_t(transfer_area[26] | transfer_area[27] << 8 | transfer_area[28] << 16
                | transfer_area[29] << 24);
        };
        for (int round = 0; round < 40; ++round) {
            SCOPED_TRACE("search " + std::to_string(round));
            // Two searches in four run with no change while they run, each after a picture
            // alone was rewritten: a change that leaves the folder's own status as it was,
            // to a picture the search before reported.
            const bool quiet = round % 4 < 2;
            if (quiet && !pictures.empty())
                write_picture(pool_name(true));
            for (int n = quiet ? 0 : int(random() % 4); n > 0; --n)
                change_from_outside();
            // Cleared after the changes above, since those came before the search began and it has
            // to know about them. From here on `touched` holds only names that came or went while
            // the search was running.
            touched.clear();
            const std::map<std::string, HostFile> at_start = pictures;
            std::vector<std::string> names;
            Result r = named(0x4E, "*.PIC");
            while (!r.carry) {
                const std::string name(
                    reinterpret_cast<const char*>(transfer_area.data() + pc::DTA_NAME));
                SCOPED_TRACE(name);
                // `pictures` has had every change made so far, so this check and the size check
                // compare with the folder as it stands at this call, not with `at_start`.
                ASSERT_TRUE(pictures.count(name)) << "a name that is not there";
                EXPECT_EQ(reported_size(), pictures[name].size);
                if (!names.empty()) {
                    ASSERT_LT(names.back(), name) << "names in order, none twice";
                }
                // Unwatched, only the first name is held to this, as the search starts with that
                // call and must see every earlier change. Later names may then lag behind the
                // folder.
                if (watched || names.empty()) {
                    // Looks for the first name after the last one reported, which works even if
                    // that one has been removed since. If F120.PIC was reported and then deleted,
                    // F121.PIC is next when it exists.
                    auto next
                        = names.empty() ? pictures.begin() : pictures.upper_bound(names.back());
                    ASSERT_NE(next, pictures.end());
                    EXPECT_EQ(name, next->first) << "the next name as the folder stands";
                }
                names.push_back(name);
                // The changes come after the checks and before the next call, so they can hit the
                // name just reported, the one due next, or names already passed.
                if (!quiet)
                    for (int n = int(random() % 3); n > 0; --n)
                        change_from_outside();
                pc::Registers next;
                next.set_ah(0x4F);
                r = call(next);
            }
            EXPECT_EQ(r.ax, 18);
            if (pictures.empty())
                continue;
            if (watched || quiet) {
                EXPECT_GE(names.size() ? names.back() : "", pictures.rbegin()->first)
                    << "no name after the last one reported";
            }
            for (const auto& [name, file] : at_start) {
                // Only a name that was there at the start, never came or went, and is still there
                // must have been reported. One removed and added again is in `touched` and may be
                // missed.
                if (!touched.count(name) && pictures.count(name)) {
                    EXPECT_TRUE(std::find(names.begin(), names.end(), name) != names.end())
                        << name << " was there all along";
                }
            }
            if (quiet) {
                std::vector<std::string> all;
                for (const auto& [name, file] : pictures)
                    all.push_back(name);
                EXPECT_EQ(names, all);
            }
        }
    }
}

// ---- names that must not reach outside the disk ------------------------------------------

TEST_F(DosTest, UnsafeNamesAreRefusedAndNothingOutsideIsTouched)
{
    write_host(disk / "INSIDE.PIC", "inside");
    const auto before = snapshot(root);
    // The errors follow the kind of name. A path or a character DOS does not allow in a name gives
    // 3, a drive other than A: gives 15, and a device name gives 5, also with an extension as in
    // "AUX.PIC". Nothing left after the drive gives 2.
    struct Case {
        const char* name;
        uint16_t error;
    };
    // clang-format off
    const Case cases[] = {
        {"..\\neighbour.txt", 3}, {"../neighbour.txt", 3}, {"..", 3},        {".", 3},
        {"\\NEIGHBOUR.PIC", 3},   {"/tmp/x.pic", 3},       {"sub/x.pic", 3}, {"A:..\\NEIGHBOUR.PIC", 3},
        {"B:INSIDE.PIC", 15},     {"c:\\x.pic", 15},       {"Z:x", 15},
        {"CON", 5},   {"prn", 5},   {"AUX.PIC", 5}, {"NUL", 5},  {"COM1", 5}, {"com4.txt", 5},
        {"LPT1", 5},  {"LPT3", 5},  {"CLOCK$", 5},
        {"", 2},      {"A:", 2},
        {"a*b.pic", 3}, {"a?.pic", 3}, {"x|y.pic", 3}, {"a.b.c", 3}, {"new file", 3}, {".PIC", 3}, {"caf\xC3\xA9.pic", 3},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("name \"") + c.name + "\"");
        // Create, open and delete each look a name up, so each must refuse it with the same code.
        // Open asks for access 2, which would let a program change a neighbour it reached.
        for (uint8_t function : { uint8_t(0x3C), uint8_t(0x3D), uint8_t(0x41) }) {
            SCOPED_TRACE(function);
            Result r = named(function, c.name, function == 0x3D ? 2 : 0);
            EXPECT_TRUE(r.carry);
            EXPECT_EQ(r.ax, c.error);
        }
    }
    // Ending the session first lets anything still held open reach the folder, so the comparison
    // covers that as well.
    pc::dos_end_session();
    EXPECT_EQ(snapshot(root), before);

    // The counterpart to the refusals: a name with the right drive letter works and reaches the
    // file inside the disk.
    Result h = create("A:INSIDE.PIC");
    ASSERT_FALSE(h.carry) << "drive A: is the disk";
    write(h.ax, "changed");
    close(h.ax);
    EXPECT_EQ(read_host(disk / "INSIDE.PIC"), "changed");
    EXPECT_EQ(read_host(root / "NEIGHBOUR.PIC"), "next door picture");
}

// ---- critical errors ---------------------------------------------------------------------

struct CriticalCall {
    // FFh marks that nothing was recorded. It cannot be 0, as 0 is both a real error code and
    // drive A:.
    uint8_t code = 0xFF;
    uint8_t ah = 0;
    uint8_t drive = 0xFF;
    int calls = 0;
    // The handler's answer in al: 1 tries again, 2 ends the program and 3 fails the call. It is
    // used only when neither a retry nor `resume` comes first.
    uint8_t answer = 3;
    bool resume = false;
    int retries_left = 0;
};
CriticalCall critical;

// Records what DOS passed; answers as the test says. Resuming is how the programs' own
// handler works: it asks DOS for the drive and goes straight back to the program.
void recording_handler(pc::Registers& r)
{
    critical.code = uint8_t(r.di & 0xFF);
    critical.ah = r.ah();
    critical.drive = r.al();
    ++critical.calls;
    // Retries are used up before anything else, so one test can have the handler try again some
    // times and then give its final answer.
    if (critical.retries_left > 0) {
        --critical.retries_left;
        r.set_al(1);
        return;
    }
    // The registers set here are what the program finds after its own int 21h call. Error 2 comes
    // back as 82h, a value that shows it was the handler that answered and not DOS.
    if (critical.resume) {
        pc::Registers drive;
        drive.set_ah(0x19);
        pc::interrupt(0x21, drive);
        r.ax = uint16_t(0x80 + critical.code);
        r.carry = true;
        r.resume_caller = true;
        return;
    }
    r.set_al(critical.answer);
}

class DosCriticalTest : public DosTest {
protected:
    // The handler is installed after the base class has powered the machine on. Function 25h takes
    // the vector's number, here 24h, in al.
    void SetUp() override
    {
        DosTest::SetUp();
        critical = {};
        write_host(disk / "THERE.PIC", "original");
        pc::Registers set;
        set.set_ah(0x25);
        set.set_al(0x24);
        set.vector = { .routine = recording_handler };
        call(set);
    }
};

TEST_F(DosCriticalTest, EachCodeReachesTheHandlerAndFailsTheCall)
{
    struct Case {
        uint8_t code;
        const char* operation;
        bool writing;
    };
    // clang-format off
    const Case cases[] = {
        {0, "create", true},  {0, "write", true}, {0, "delete", true},
        {2, "open", false},   {2, "read", false}, {2, "search", false},
        {4, "read", false},   {6, "open", false}, {7, "open", false},  {8, "read", false},
        {10, "write", true},  {11, "read", false}, {12, "create", true},
    };
    // clang-format on
    for (bool resume : { true, false }) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.operation) + " with code " + std::to_string(c.code)
                + (resume ? ", handler resumes the caller" : ", handler answers fail"));
            // Opened while the disk still works: the read and write cases need a handle, and this
            // open must not be the call that fails.
            Result h = open("THERE.PIC", 2);
            ASSERT_FALSE(h.carry);
            critical = { .resume = resume };
            // Without a count the fault stays until disk_set_ok. One handler call is still
            // expected for each case, since neither answer used here tries again.
            pc::disk_set_fault(c.code);
            std::string name = c.operation == std::string("create") ? "NEW.PIC" : "THERE.PIC";
            uint8_t byte = 0;
            Result r;
            if (c.operation == std::string("create"))
                r = create(name);
            else if (c.operation == std::string("open"))
                r = open(name);
            else if (c.operation == std::string("delete"))
                r = remove(name);
            else if (c.operation == std::string("read"))
                r = transfer(0x3F, h.ax, &byte, 1);
            else if (c.operation == std::string("write"))
                r = write(h.ax, "changed");
            else {
                uint16_t end_error = 0;
                EXPECT_TRUE(search("*.PIC", &end_error).empty());
                r = { end_error, true };
            }
            // The disk is put right before the close, so that the close cannot meet the fault and
            // call the handler a second time.
            pc::disk_set_ok();
            close(h.ax);
            EXPECT_EQ(critical.calls, 1);
            EXPECT_EQ(critical.code, c.code);
            EXPECT_EQ(critical.drive, 0) << "drive A:";
            EXPECT_EQ(critical.ah & 0x80, 0) << "a disk error";
            // Bit 0 of ah tells the handler whether DOS was writing. Create and delete count as
            // writing, since both change the disk.
            EXPECT_EQ(critical.ah & 0x01, c.writing ? 1 : 0);
            EXPECT_TRUE(r.carry);
            // When the handler resumes, the program sees the handler's own value, for example 84h
            // for code 4. When it answers fail, DOS returns 83 whatever the code was.
            EXPECT_EQ(r.ax, resume ? 0x80 + c.code : 83);
            EXPECT_EQ(read_host(disk / "THERE.PIC"), "original");
            EXPECT_FALSE(fs::exists(disk / "NEW.PIC"));
        }
    }
}

// Fault 0 meets only operations that write. Opening for reading, reading and searching go through,
// and the handler is never called.
TEST_F(DosCriticalTest, WriteProtectedDiskStillReads)
{
    pc::disk_set_fault(0);
    Result h = open("THERE.PIC");
    ASSERT_FALSE(h.carry);
    EXPECT_EQ(read(h.ax, 20), "original");
    EXPECT_EQ(search("*.PIC"), std::vector<std::string> { "THERE.PIC" });
    EXPECT_EQ(critical.calls, 0);
}

TEST_F(DosCriticalTest, CountedFaultsEndAndRetryIsHonoured)
{
    pc::disk_set_fault(2, 2);
    EXPECT_EQ(open("THERE.PIC").ax, 83);
    EXPECT_EQ(open("THERE.PIC").ax, 83);
    Result third = open("THERE.PIC");
    EXPECT_FALSE(third.carry) << "the fault was for the next two operations only";
    EXPECT_EQ(critical.calls, 2);

    // The first try uses up the single fault and the handler asks for another. The second try
    // succeeds, so the program gets its bytes and never learns of the error.
    critical = { .retries_left = 1 };
    pc::disk_set_fault(11, 1);
    EXPECT_EQ(read(third.ax, 20), "original") << "the retry finds the disk working again";
    EXPECT_EQ(critical.calls, 1);
}

// A fault can wait for a number of operations, can be a DOS error that no handler sees, and
// meets the close of a written file too, which then replaces nothing.
TEST_F(DosCriticalTest, FaultsWaitTheirTurnDosErrorsSkipTheHandlerAndClosesCanFail)
{
    const uint64_t before = pc::disk_operations();
    Result h = open("THERE.PIC");
    EXPECT_EQ(read(h.ax, 3), "ori");
    EXPECT_FALSE(close(h.ax).carry);
    EXPECT_EQ(pc::disk_operations() - before, 2u) << "open and read; closing a read file is none";

    // One fault after two operations that pass: the open and the first read go through and the
    // next read fails. The failed read leaves the position at 3, so the read after it goes on with
    // "ginal".
    pc::disk_set_error(pc::DOS_ACCESS_DENIED, 1, 2);
    h = open("THERE.PIC");
    EXPECT_EQ(read(h.ax, 3), "ori");
    Result third;
    read(h.ax, 3, &third);
    EXPECT_TRUE(third.carry);
    EXPECT_EQ(third.ax, pc::DOS_ACCESS_DENIED) << "the third operation";
    EXPECT_EQ(read(h.ax, 5), "ginal") << "and only that one";
    EXPECT_EQ(critical.calls, 0) << "a DOS error calls no handler";
    close(h.ax);

    for (uint8_t code : { pc::CRITICAL_WRITE_FAULT, pc::CRITICAL_WRITE_PROTECTED }) {
        SCOPED_TRACE(int(code));
        critical = {};
        h = create("THERE.PIC");
        EXPECT_FALSE(write(h.ax, "changed").carry);
        // Set after the write has succeeded, so the close is the next operation to meet it. That
        // is where the finished file would take the place of the old one, so the old one has to
        // stay.
        pc::disk_set_fault(code, 1);
        Result closed = close(h.ax);
        EXPECT_TRUE(closed.carry);
        EXPECT_EQ(closed.ax, 83);
        EXPECT_EQ(critical.calls, 1);
        EXPECT_EQ(critical.ah & 0x01, 1) << "a writing operation";
        EXPECT_TRUE(close(h.ax).carry) << "the handle is closed all the same";
        EXPECT_EQ(read_host(disk / "THERE.PIC"), "original");
        EXPECT_EQ(std::distance(fs::directory_iterator(disk), {}), 1) << "no temporary file left";
    }
}

TEST_F(DosCriticalTest, AbortEndsTheProgramWithCodeZero)
{
    // An abort does not come back to the program: pc::ProgramExit leaves the open call, and the
    // line after it is reached only if the abort was ignored.
    critical = { .answer = 2 };
    pc::disk_set_fault(2);
    try {
        open("THERE.PIC");
        ADD_FAILURE() << "abort must end the program";
    } catch (const pc::ProgramExit& e) {
        EXPECT_EQ(e.code, 0);
    }
}

// No test handler is installed here, so DOS's own answers the error. It fails the call with 83 and
// prints nothing.
TEST_F(DosTest, DefaultHandlerFailsTheCallWithoutPrompt)
{
    write_host(disk / "THERE.PIC", "original");
    pc::disk_set_fault(0);
    Result r = create("THERE.PIC");
    EXPECT_TRUE(r.carry);
    EXPECT_EQ(r.ax, 83);
    EXPECT_EQ(pc::console_take_text(), "") << "no Abort, Retry, Fail? prompt";
    EXPECT_EQ(read_host(disk / "THERE.PIC"), "original");
}

// ---- the full disk and files that must survive ----------------------------------------------

TEST_F(DosTest, FullDiskGivesShortWriteWithoutError)
{
    // Room for 100 more bytes: of the 300 wanted 100 are written, and after that none. Carry stays
    // clear both times, so a program notices a full disk only by comparing `ax` with the count it
    // asked for.
    pc::disk_set_full_after(100);
    Result h = create("BIG.PIC");
    Result first = write(h.ax, std::string(300, 'b'));
    EXPECT_FALSE(first.carry);
    EXPECT_EQ(first.ax, 100);
    Result second = write(h.ax, "more");
    EXPECT_FALSE(second.carry);
    EXPECT_EQ(second.ax, 0);
    close(h.ax);
}

enum class Ending { CLOSED, WRITE_FAULT, DISK_FULL, SESSION_ENDED, NEXT_PROGRAM, PROGRAM_EXIT };

TEST_F(DosTest, EarlierFileSurvivesEveryUnfinishedReplacement)
{
    struct Case {
        const char* what;
        Ending ending;
    };
    const Case cases[] = {
        { "a write fails with a disk fault, then close", Ending::WRITE_FAULT },
        { "a write stops short on a full disk, then close", Ending::DISK_FULL },
        { "the session ends with the file open", Ending::SESSION_ENDED },
        { "the next program is loaded with the file open", Ending::NEXT_PROGRAM },
        { "the program exits with the file open", Ending::PROGRAM_EXIT },
    };
    // Much longer than the "new header" written below, so a file that was overwritten or cut short
    // could not be taken for this one.
    const std::string original(5'000, 'o');
    for (const Case& c : cases) {
        for (bool existing : { true, false }) {
            SCOPED_TRACE(std::string(c.what) + (existing ? ", earlier file" : ", new name"));
            if (existing)
                write_host(disk / "SAVE.PIC", original);
            Result h = create("SAVE.PIC");
            ASSERT_FALSE(h.carry);
            EXPECT_FALSE(write(h.ax, "new header").carry);
            switch (c.ending) {
            case Ending::WRITE_FAULT:
                // One fault, so it is spent on the write and the close itself succeeds. The file
                // must still not replace the old one, because part of it was never written.
                pc::disk_set_fault(10, 1);
                EXPECT_TRUE(write(h.ax, "body").carry);
                EXPECT_FALSE(close(h.ax).carry);
                break;
            case Ending::DISK_FULL:
                // Two of the four bytes fit. DOS reports no error for this, yet the short write
                // alone must be enough to keep the old file.
                pc::disk_set_full_after(2);
                EXPECT_EQ(write(h.ax, "body").ax, 2);
                EXPECT_FALSE(close(h.ax).carry);
                break;
            case Ending::SESSION_ENDED:
                pc::dos_end_session();
                break;
            case Ending::NEXT_PROGRAM:
                pc::machine_load_program();
                break;
            case Ending::PROGRAM_EXIT: {
                pc::Registers exit;
                // Function 4Ch with exit code 1. It throws out of `call`, leaving the file open
                // until the session is ended.
                exit.ax = 0x4C01;
                EXPECT_THROW(call(exit), pc::ProgramExit);
                pc::dos_end_session();
                break;
            }
            case Ending::CLOSED:
                break;
            }
            pc::disk_set_ok();
            std::vector<std::string> left;
            for (const auto& e : fs::directory_iterator(disk))
                left.push_back(e.path().filename().string());
            if (existing) {
                EXPECT_EQ(left, std::vector<std::string> { "SAVE.PIC" })
                    << "no temporary file stays";
                EXPECT_EQ(read_host(disk / "SAVE.PIC"), original);
            } else {
                EXPECT_TRUE(left.empty()) << "a new name leaves no file";
            }
            // Each round starts from an empty folder; otherwise a SAVE.PIC left here would turn
            // the "new name" round into one with an earlier file.
            fs::remove(disk / "SAVE.PIC");
        }
    }
}

TEST_F(DosTest, CompleteReplacementReplacesAndHidesItsWorkUntilClosed)
{
    // The host's file has small letters and the program saves in capitals. There must be one file
    // afterwards, still under the host's spelling; a second one in capitals would make the name
    // read-only.
    write_host(disk / "save.pic", "old");
    Result h = create("SAVE.PIC");
    write(h.ax, "brand new");
    EXPECT_EQ(search("*.*"), std::vector<std::string> { "SAVE.PIC" })
        << "the half-written file is not seen";
    EXPECT_EQ(read_host(disk / "save.pic"), "old");
    EXPECT_FALSE(close(h.ax).carry);
    EXPECT_EQ(read_host(disk / "save.pic"), "brand new") << "the existing host file is replaced";
    EXPECT_EQ(std::distance(fs::directory_iterator(disk), fs::directory_iterator()), 1);

    Result empty = create("EMPTY");
    close(empty.ax);
    EXPECT_TRUE(fs::exists(disk / "EMPTY"))
        << "a created file closed without writes is an empty file";
    EXPECT_EQ(fs::file_size(disk / "EMPTY"), 0u);
}

// A process killed in the middle of a save (the user's kill, a crash) never gets to tidy
// up: the earlier picture must be there all the same, and the next run sees only it.
TEST_F(DosTest, EarlierFileSurvivesAKilledProcess)
{
    const std::string original(5'000, 'o');
    write_host(disk / "SAVE.PIC", original);
    // The block runs in a child process, so the signal ends that one only. The parent then looks
    // at the same folder as a later run would find it.
    EXPECT_EXIT(
        {
            Result h = create("SAVE.PIC");
            if (!h.carry)
                write(h.ax, std::string(3'000, 'n'));
            std::raise(SIGKILL);
        },
        testing::KilledBySignal(SIGKILL), "");
    EXPECT_EQ(read_host(disk / "SAVE.PIC"), original);
    // The old picture was checked before this call, so it does not depend on any repair at
    // power-on. What power-on adds is removing the killed run's temporary file.
    power_on();
    EXPECT_EQ(search("*.*"), std::vector<std::string> { "SAVE.PIC" });
    EXPECT_EQ(std::distance(fs::directory_iterator(disk), fs::directory_iterator()), 1)
        << "the killed run's temporary file is gone";
}

TEST_F(DosTest, StaleTemporariesOfAKilledRunGoAtPowerOn)
{
    write_host(disk / ".pictavel-save-123-4.tmp", "half a picture");
    write_host(disk / "KEEP.PIC", "keep");
    power_on();
    EXPECT_FALSE(fs::exists(disk / ".pictavel-save-123-4.tmp"));
    EXPECT_EQ(read_host(disk / "KEEP.PIC"), "keep");
}

// Two machines on one disk folder: one powering on while the other is in the middle of a
// save leaves that save alone, and the new picture replaces the old one when it is closed.
TEST_F(DosTest, ASecondMachineStartingOnTheFolderLeavesASaveInProgressAlone)
{
    write_host(disk / "SAVE.PIC", "old picture");
    Result h = create("SAVE.PIC");
    ASSERT_FALSE(h.carry);
    EXPECT_FALSE(write(h.ax, "new picture, first half").carry);

    // The second machine: the paint program run headless on the same folder, to its end.
    const fs::path script = root / "second.txt";
    write_host(script, "wait 100\n");
    // The second machine is a process of its own with its own state and shares only the folder.
    // Its power-on clears away stale temporary files, and the one belonging to the open save must
    // not be among them.
    const std::string command = std::string(PICTAVEL_APP) + " --headless --script "
        + script.string() + " --disk " + disk.string() + " 2>/dev/null";
    // std::system gives a wait status and not the exit code itself, so it has to be taken apart
    // with WIFEXITED and WEXITSTATUS.
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 64) << "it ran and was ended";

    // The first half was written before the other machine ran. If its clean-up had taken the
    // temporary file, this half could not join the first in the finished picture.
    EXPECT_FALSE(write(h.ax, ", second half").carry);
    EXPECT_FALSE(close(h.ax).carry);
    EXPECT_EQ(read_host(disk / "SAVE.PIC"), "new picture, first half, second half");
    EXPECT_EQ(std::distance(fs::directory_iterator(disk), fs::directory_iterator()), 1)
        << "no temporary file stays";
}

// ---- the shipped files behind the disk ----------------------------------------------------

TEST_F(DosTest, FallbackFilesAreReadOnlyAndNotListed)
{
    fs::path shipped = root / "shipped";
    fs::create_directories(shipped);
    write_host(shipped / "pvtitle", "title picture");
    write_host(shipped / "SHOW.PIC", "shipped show");
    power_on(shipped.string());

    Result h = open("PVTITLE");
    ASSERT_FALSE(h.carry);
    EXPECT_EQ(read(h.ax, 50), "title picture");
    close(h.ax);
    EXPECT_TRUE(search("*.*").empty());
    // Error 2 and not 5: for writing and deleting, a shipped file does not exist at all. Only an
    // open for reading looks behind the disk folder.
    EXPECT_EQ(open("PVTITLE", 2).ax, 2) << "shipped files are never written";
    EXPECT_EQ(remove("SHOW.PIC").ax, 2);
    EXPECT_TRUE(fs::is_empty(disk)) << "the user's folder gets no file the user did not save";

    // Both folders now hold a SHOW.PIC with different text, so the bytes read tell which one was
    // opened.
    write_host(disk / "SHOW.PIC", "the user's own");
    Result own = open("SHOW.PIC");
    EXPECT_EQ(read(own.ax, 50), "the user's own") << "the disk folder comes first";
}

// ---- the other services --------------------------------------------------------------------

TEST_F(DosTest, TimeOfDayComesFromTheBiosCount)
{
    struct Case {
        int hour, minute, second;
    };
    for (Case c :
        { Case { 0, 0, 0 }, Case { 12, 34, 56 }, Case { 23, 59, 58 }, Case { 7, 5, 30 } }) {
        SCOPED_TRACE(std::to_string(c.hour) + ":" + std::to_string(c.minute) + ":"
            + std::to_string(c.second));
        // Half a second past the full second, so that rounding of the count cannot matter.
        double seconds = c.hour * 3600 + c.minute * 60 + c.second + 0.5;
        // The count runs at about 18.2 a second, so half a second past midnight becomes 9. That
        // count stands for roughly 0.49 seconds, which DOS reports as about 49 hundredths.
        uint32_t count = uint32_t(seconds * pc::TIMER_HZ / 65'536);
        pc::machine_power_on({ .time_of_day_ticks = count, .disk_dir = disk.string() });
        pc::Registers r;
        r.set_ah(0x2C);
        pc::interrupt(0x21, r);
        EXPECT_EQ(r.cx >> 8, c.hour);
        EXPECT_EQ(r.cx & 0xFF, c.minute);
        EXPECT_EQ(r.dh(), c.second);
        // One step of the count is about 5.5 hundredths of a second, so the hundredths can be off
        // by that much; 6 allows for a single step.
        EXPECT_NEAR(r.dl(), 50, 6);
    }
}

TEST_F(DosTest, TerminateEndsTheRunWithItsCode)
{
    // 255 is the largest code that fits in al; it must come through unchanged next to the usual
    // small ones.
    for (uint8_t code : { uint8_t(0), uint8_t(1), uint8_t(3), uint8_t(255) }) {
        pc::Registers r;
        r.ax = uint16_t(0x4C00 | code);
        try {
            pc::interrupt(0x21, r);
            ADD_FAILURE() << "4Ch returned";
        } catch (const pc::ProgramExit& e) {
            EXPECT_EQ(e.code, code);
        }
    }
}

// Never called. The test only needs an address that differs from DOS's own handler.
void other_handler(pc::Registers&) { }

TEST_F(DosTest, VectorsSetAndGotAndRestoredForTheNextProgram)
{
    pc::Registers get;
    // 35h in ah asks for a vector and 24h in al names it; 25h below sets it in the same form.
    get.ax = 0x3524;
    call(get);
    EXPECT_NE(get.vector.routine, nullptr) << "DOS's own critical-error handler";
    pc::InterruptVector dos_own = get.vector;

    pc::Registers set;
    set.ax = 0x2524;
    // Beside the routine, a program's own offset and segment are kept and handed back in bx and
    // es, where a program of the time expects them.
    set.vector = { .routine = other_handler, .offset = 0x1234, .segment = 0x5678 };
    call(set);
    pc::Registers again;
    again.ax = 0x3524;
    call(again);
    EXPECT_EQ(again.vector.routine, other_handler);
    EXPECT_EQ(again.bx, 0x1234);
    EXPECT_EQ(again.es, 0x5678);

    // Loading the next program puts DOS's handler back, so an error there cannot end up in a
    // routine of the program before.
    pc::machine_load_program();
    pc::Registers after;
    after.ax = 0x3524;
    call(after);
    EXPECT_EQ(after.vector.routine, dos_own.routine);
}

TEST_F(DosTest, ConsoleDriveAndVersion)
{
    // "$" ends the text for function 09h. It is not printed itself, and nothing after it may
    // appear.
    const char text[] = "Not enough memory\r\n$ignored";
    pc::Registers print;
    print.set_ah(0x09);
    print.pointer = reinterpret_cast<uint8_t*>(const_cast<char*>(text));
    call(print);
    EXPECT_EQ(pc::console_take_text(), "Not enough memory\r\n");

    pc::Registers drive;
    // al starts as FFh, so the 0 checked below can only have come from DOS.
    drive.ax = 0x19FF;
    call(drive);
    EXPECT_EQ(drive.al(), 0) << "drive A:";

    pc::Registers version;
    version.set_ah(0x30);
    call(version);
    EXPECT_EQ(version.al(), 3);
    // The minor version is 30 in decimal: DOS 3.30 answers 3 in al and 30 in ah.
    EXPECT_EQ(version.ah(), 30);
}

TEST_F(DosTest, TransfersCostVirtualTime)
{
    Result h = create("TIME.BIN");
    std::string bytes(32'768, 'x');
    uint64_t before = pc::now();
    write(h.ax, bytes);
    uint64_t ticks = pc::now() - before;
    // The timer runs at about 1.19 million ticks a second, so half a millisecond is near 600. The
    // wide limits let the speed be tuned but still catch a transfer that takes no time or far too
    // much.
    EXPECT_GT(ticks, 300u) << "about half a millisecond for 32 KB";
    EXPECT_LT(ticks, 2'000u);
    close(h.ax);
}

// A picture read from a file straight into video memory shows at the next frame's end, also
// when the read's own time carries the clock past a frame's end before its bytes arrive.
TEST_F(DosTest, AReadIntoVideoMemoryShowsAtTheNextFrameEnd)
{
    // Each byte holds two pixels of four bits, and both halves of 44h are 4, so the whole screen
    // becomes one colour.
    write_host(disk / "RED.BIN", std::string(pc::VIDEO_BYTES, '\x44')); // colour 4 throughout
    pc::video_capture_frames(true);
    pc::Registers mode;
    mode.ax = 0x0009;
    pc::interrupt(0x10, mode);
    Result h = open("RED.BIN");
    ASSERT_FALSE(h.carry);
    // Dividing whole numbers drops the part of the frame already gone, and adding 2 picks the end
    // of the frame after this one. At 3.4 frames that is 5, which leaves time to move up to it.
    const uint64_t frame_end = (pc::now() / pc::FRAME_TICKS + 2) * pc::FRAME_TICKS;
    // Reading a port costs a little machine time, so the loop brings the clock to within 100 ticks
    // of the frame's end. The transfer takes longer than that, so it must cross the end.
    while (pc::now() + 100 < frame_end)
        pc::port_in(0x80);
    uint8_t* memory = pc::video_memory();
    ASSERT_EQ(transfer(0x3F, h.ax, memory, uint16_t(pc::VIDEO_BYTES)).ax, pc::VIDEO_BYTES);
    ASSERT_GT(pc::now(), frame_end) << "the transfer's time passed the frame's end";
    // One more whole frame goes by, so the last frame captured is one that ended after the bytes
    // had arrived.
    while (pc::now() < frame_end + pc::FRAME_TICKS)
        pc::port_in(0x80);
    auto frame = std::make_unique<pc::Frame>();
    ASSERT_TRUE(pc::video_last_frame(*frame));
    // The top, middle and bottom lines, so a picture that was only partly taken over would be
    // noticed.
    for (int y : { 0, 100, 199 }) {
        SCOPED_TRACE(y);
        EXPECT_EQ(frame->rgb[y][160][0], 0xAA) << "red";
        EXPECT_EQ(frame->rgb[y][160][1], 0x00);
    }
    close(h.ax);
}

} // namespace

// The fault matrix of the paint program: every DOS error and every critical code, and a full
// disk, injected at each disk operation of each of its file operations (save, save over an
// earlier picture, load, index, delete, the scratch keys, the title), as a user meets them
// through the headless runner. Each case checks the message on the message line (or the
// tone, where the operation answers with sound only), that the program runs on and answers,
// and that every earlier file on the disk is as it was, byte for byte.
//
// The suite runs a slice of the matrix (each fault once and each operation's every position
// once); with PICTAVEL_FAULT_MATRIX=all in the environment each test runs its whole part,
// as bench/fault_matrix.sh does.
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <string>

#include "core/program/program.h"
#include "display/data_segment.h"
#include "machine/disk.h"
#include "machine/font.h"
#include "show/show_main.h"
#include "tests/session/paint_session_fixture.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
using Files = std::map<std::string, Bytes>;

// One fault: a critical code raised through the critical-error handler, a DOS error DOS
// answers itself, or a disk that is full after some bytes.
struct Fault {
    enum Kind : uint8_t { CRITICAL, DOS_ERROR, FULL } kind;
    int code; // critical code, DOS error, or the bytes that still fit
};

// The codes the message line shows, with their texts, as the message table gives them; any
// other code is "Unknown Error".
const std::map<int, std::string> MESSAGE_TEXTS = {
    { 2, "Picture Not Found. Check Spelling" },
    { 3, "Directory Not Found. Check Spelling" },
    { 5, "Can't Access Picture" },
    { 15, "Invalid Drive" },
    { 128, "Disk is Write Protected" },
    { 130, "Drive is Not Ready" },
    { 132, "CRC Error" },
    { 134, "Seek Error" },
    { 135, "Media Error" },
    { 136, "Sector Not Found" },
    { 138, "Write Fault" },
    { 139, "Read Fault" },
};

std::string dos_message(int code)
{
    auto it = MESSAGE_TEXTS.find(code);
    return std::to_string(code) + " - "
        + (it == MESSAGE_TEXTS.end() ? "Unknown Error" : it->second);
}

// Every fault of the matrix: the 13 critical codes, the DOS errors a call can come back with
// (invalid function, file and path not found, too many files, access denied, invalid handle,
// invalid access, invalid drive, no more files, a critical error answered with fail), and a
// full disk (for the operations that write) at the first byte.
std::vector<Fault> all_faults(bool writes)
{
    std::vector<Fault> faults;
    for (int c = 0; c <= 12; ++c)
        faults.push_back({ Fault::CRITICAL, c });
    for (int e : { 1, 2, 3, 4, 5, 6, 12, 15, 18, 83 })
        faults.push_back({ Fault::DOS_ERROR, e });
    if (writes)
        faults.push_back({ Fault::FULL, 0 });
    return faults;
}

std::string fault_text(const Fault& f)
{
    switch (f.kind) {
    case Fault::CRITICAL:
        return "critical code " + std::to_string(f.code);
    case Fault::DOS_ERROR:
        return "DOS error " + std::to_string(f.code);
    default:
        return "disk full after " + std::to_string(f.code) + " bytes";
    }
}

// A disk operation of a file operation, as DOS counts them, and whether it writes.
struct Operation {
    const char* what;
    bool writing;
};

// What a case must come to: a message on the message line (empty: none), or the error tone
// instead of the click, and whether the operation's file changes anyway (the fault missed).
struct Outcome {
    std::string message;
    bool error_tone = false;
    bool succeeds = false;
};

bool whole_matrix()
{
    const char* all = std::getenv("PICTAVEL_FAULT_MATRIX");
    return all != nullptr && std::string(all) == "all";
}

Files files_of(const fs::path& dir)
{
    Files files;
    for (const auto& e : fs::directory_iterator(dir)) {
        std::ifstream in(e.path(), std::ios::binary);
        files[e.path().filename().string()]
            = { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
    }
    return files;
}

} // namespace

class FaultMatrixTest : public PaintSessionFixture {
protected:
    // The operations' sequences of disk operations, as they go on a working disk; a dry run
    // of each operation counts them on the machine, so the matrix follows them.

    // A storage entry's key, then a name typed and Enter.
    void entry_with_name(const char* entry, const char* name, double then_ms)
    {
        key(entry, 500);
        runner->type(name);
        runner->run_ms(100);
        key("Enter", then_ms);
    }
    // What most operations come to: the message of the fault that struck, or success.
    static Outcome message_unless_missed(std::optional<size_t> where, const Fault& f, bool)
    {
        if (!where)
            return Outcome { "", false, true };
        return Outcome { dos_message(code_of(f)) };
    }
    void type_name(const char* name, double then_ms = 1'000)
    {
        runner->type(name);
        runner->run_ms(100);
        key("Enter", then_ms);
    }
    void scribble(int x0, int y0, int x1, int y1)
    {
        key("Space", 500);
        stroke(x0, y0, (x0 + x1) / 2, y1, x1, y0);
        key("Space", 1'000);
    }
    // The text on the message line, read cell by cell against the font (colour 2 on 0).
    std::string message_line() const { return text_at(message_y, 2); }
    std::string text_at(int y, int colour) const { return text_at(0, y, colour, 40); }
    // The text of `cells` character cells from (x, y) in `colour`, trailing spaces left out.
    std::string text_at(int x, int y, int colour, int cells) const
    {
        std::string text;
        for (int cell = 0; cell < cells; ++cell) {
            char found = '?';
            for (int c = 0x20; c < 0x7F; ++c) {
                bool same = true;
                for (int gy = 0; gy < 8 && same; ++gy)
                    for (int gx = 0; gx < 8 && same; ++gx) {
                        const bool set = (pc::graphics_font()[c * 8 + gy] >> (7 - gx)) & 1;
                        same = (pixel(x + 8 * cell + gx, y + gy) == colour) == set;
                    }
                if (same) {
                    found = char(c);
                    break;
                }
            }
            text += found;
        }
        return text.substr(0, text.find_last_not_of(' ') + 1);
    }
    int message_y = 168; // the paint program's message line; the show's is at 170
    bool storage_menu_shown() const
    {
        return program.menu_shown && text_at(189, 3) == "     Press Esc to Return to Picture";
    }
    // The speaker from here on (an earlier recording is dropped), and its level changes
    // since then: the error tone makes about 500, a click about 16.
    void listen() { runner->start_sound(); }
    // Failures reported so far in this test, to tell the cases that failed.
    static int result_parts()
    {
        return ::testing::UnitTest::GetInstance()
            ->current_test_info()
            ->result()
            ->total_part_count();
    }
    // The program runs and looks at its input.
    void expect_running_and_answering()
    {
        ASSERT_EQ(runner->exit_code(), host::EXIT_STILL_RUNNING);
        const uint64_t polls = pc::input_polls();
        runner->run_ms(100);
        EXPECT_GT(pc::input_polls(), polls) << "the program no longer looks at its input";
    }

    // The first operation at or after `at` that the fault fails: a write-protected disk
    // fails writing operations only, a full disk the first write.
    static std::optional<size_t> hit(
        const std::vector<Operation>& ops, const Fault& f, size_t at, bool& full_is_short)
    {
        full_is_short = false;
        for (size_t i = at; i < ops.size(); ++i) {
            if (f.kind == Fault::FULL) {
                if (std::string(ops[i].what).find("write") != std::string::npos) {
                    full_is_short = true;
                    return i;
                }
                continue;
            }
            if (f.kind == Fault::CRITICAL && f.code == pc::CRITICAL_WRITE_PROTECTED
                && !ops[i].writing)
                continue;
            return i;
        }
        return std::nullopt;
    }
    static int code_of(const Fault& f)
    {
        // A critical code reaches the message line as 0x80 plus the code.
        return f.kind == Fault::CRITICAL ? 0x80 + f.code : f.code;
    }
    void arm(const Fault& f, size_t at)
    {
        if (f.kind == Fault::FULL)
            pc::disk_set_full_after(uint64_t(f.code));
        else if (f.kind == Fault::CRITICAL)
            pc::disk_set_fault(uint8_t(f.code), 1, uint32_t(at));
        else
            pc::disk_set_error(uint16_t(f.code), 1, uint32_t(at));
    }

    // The cases of one operation: the whole matrix, or the slice the suite runs: each position
    // struck once, by faults taken in a stride through the list that starts where the number
    // of positions says, so that the operations share the faults between them.
    static std::vector<std::pair<Fault, size_t>> cases(size_t positions, bool writes)
    {
        std::vector<std::pair<Fault, size_t>> out;
        const std::vector<Fault> faults = all_faults(writes);
        if (!whole_matrix()) {
            for (size_t at = 0; at < positions; ++at)
                out.push_back({ faults[(positions * 5 + at * 7) % faults.size()], at });
            if (writes)
                out.push_back({ faults.back(), 0 }); // the full disk
            return out;
        }
        for (const Fault& f : faults)
            for (size_t at = 0; at < (f.kind == Fault::FULL ? 1 : positions); ++at)
                out.push_back({ f, at });
        return out;
    }

    // Runs every case of one storage-menu operation. `start` puts the program on the storage
    // menu with the operation's files on the disk; `act` performs the operation (the fault is
    // armed just before its first disk operation); `outcome` says what the case must come
    // to; `changed` names the file a successful operation changes.
    void run_matrix(const std::vector<Operation>& ops, bool writes,
        const std::function<void()>& act,
        const std::function<Outcome(std::optional<size_t>, const Fault&, bool)>& outcome,
        const std::string& changed, const std::function<void()>& back_to_menu,
        const std::function<void(const Outcome&, std::optional<size_t>)>& extra_check = nullptr)
    {
        // The dry run: the operation's disk operations on a working disk are the ones listed.
        {
            const uint64_t before = pc::disk_operations();
            act();
            EXPECT_EQ(pc::disk_operations() - before, ops.size())
                << "the operation no longer makes the disk operations the matrix lists";
            back_to_menu();
        }
        int checked = 0, failed = 0;
        for (const auto& [fault, at] : cases(ops.size(), writes)) {
            const int parts_before = result_parts();
            SCOPED_TRACE(fault_text(fault) + " at disk operation " + std::to_string(at) + " ("
                + ops[at].what + ")");
            const Files before = files_of(disk);
            listen();
            arm(fault, at);
            act();
            bool full_is_short = false;
            const std::optional<size_t> where = hit(ops, fault, at, full_is_short);
            const Outcome want = outcome(where, fault, full_is_short);
            const int edges = sound_edges();
            pc::disk_set_ok();
            EXPECT_EQ(message_line(), want.message);
            if (want.error_tone || !want.message.empty())
                EXPECT_GT(edges, 300) << "the error tone";
            else
                EXPECT_LT(edges, 300) << "no error tone";
            if (extra_check)
                extra_check(want, where);
            // A message waits for a key; then the menu goes on.
            if (!want.message.empty())
                key("Enter", 700);
            expect_running_and_answering();
            const Files after = files_of(disk);
            for (const auto& [name, bytes] : before)
                if (name != changed || !want.succeeds) {
                    ASSERT_TRUE(after.count(name)) << name << " is gone";
                    EXPECT_TRUE(after.at(name) == bytes) << name << " changed";
                }
            for (const auto& [name, bytes] : after) {
                if (!before.count(name)) {
                    EXPECT_TRUE(want.succeeds && name == changed) << "a new file " << name;
                }
            }
            back_to_menu();
            ++checked;
            failed += result_parts() != parts_before;
            if (HasFatalFailure())
                return;
        }
        std::printf("fault matrix: %d cases, %d failed\n", checked, failed);
    }

    // Cases that need a fresh start of `entry`: the fault is armed at power-on, to meet the
    // disk operations `ops` that come after the first `skip` of the run. `check` looks at
    // what the case came to, the disk folder is compared after it.
    void run_start_matrix(host::ProgramEntry entry, size_t skip, const std::vector<Operation>& ops,
        const std::function<void()>& dry_run,
        const std::function<void(std::optional<size_t>, const Fault&)>& check)
    {
        started_program = entry;
        start();
        dry_run();
        EXPECT_EQ(pc::disk_operations(), skip + ops.size())
            << "the start no longer makes the disk operations the matrix lists";
        end_run();
        const Files before = files_of(disk);
        int checked = 0, failed = 0;
        for (const auto& [fault, at] : cases(ops.size(), false)) {
            SCOPED_TRACE(fault_text(fault) + " at disk operation " + std::to_string(at) + " ("
                + ops[at].what + ")");
            const int parts_before = result_parts();
            host::HeadlessOptions options;
            options.machine.disk_dir = disk.string();
            options.machine.fallback_dir = std::string(PICTAVEL_SOURCE_DIR) + "/assets";
            runner = std::make_unique<host::HeadlessRunner>(entry, options);
            listen();
            arm(fault, uint32_t(skip + at));
            bool full_is_short = false;
            check(hit(ops, fault, at, full_is_short), fault);
            pc::disk_set_ok();
            expect_running_and_answering();
            EXPECT_TRUE(files_of(disk) == before) << "a file on the disk changed";
            end_run();
            ++checked;
            failed += result_parts() != parts_before;
        }
        std::printf("fault matrix: %d cases, %d failed\n", checked, failed);
    }

    // The title screen after a start: with the error tone and the title panel when the title
    // picture's read met the fault, the picture without a sound when not.
    void expect_title(bool fault_met)
    {
        runner->run_ms(1'500);
        EXPECT_EQ(sound_edges() > 300, fault_met) << "the error tone";
        EXPECT_EQ(text_at(166, 2) == "     Press a tablet button to begin", fault_met)
            << "the title panel";
    }

    // The program on its storage menu, with THERE.PIC (a drawing) on the disk.
    void start_with_a_picture()
    {
        start_to_menu();
        scribble(40, 50, 250, 150);
        store("S");
        type_name("there");
        key("Space", 1'000);
        ASSERT_TRUE(fs::exists(disk / "THERE.PIC"));
        store();
        ASSERT_TRUE(storage_menu_shown());
    }
    // Whatever a case ended on, the storage menu again, its lines clear.
    void back_to_storage()
    {
        if (!storage_menu_shown()) {
            key("Esc", 500); // a name entry or a question
            if (!storage_menu_shown()) {
                wait_aside();
                key("s", 700); // picture mode: Store
            }
        }
        ASSERT_TRUE(storage_menu_shown());
    }
};

// Save under a new name: the existence test, the create, the header, text block and body, the
// close. Any fault is a message; the new file never appears, whatever came before it.
TEST_F(FaultMatrixTest, SaveUnderANewName)
{
    start_with_a_picture();
    const std::vector<Operation> ops = { { "open to see whether it exists", false },
        { "create", true }, { "write the header", true }, { "write the text block", true },
        { "write the body", true }, { "close", true } };
    run_matrix(
        ops, true, [&] { entry_with_name("S", "new", 1'200); },
        [&](std::optional<size_t> where, const Fault& f, bool full_is_short) {
            if (full_is_short)
                return Outcome { "Not Enough Room for Picture" };
            // "Not found" at the existence test is what a new name gets anyway.
            if (!where || (*where == 0 && f.kind == Fault::DOS_ERROR && f.code == 2))
                return Outcome { "", false, true };
            return Outcome { dos_message(code_of(f)) };
        },
        "NEW.PIC",
        [&] {
            back_to_storage();
            std::error_code ec;
            fs::remove(disk / "NEW.PIC", ec);
        });
}

// Save over THERE.PIC after the question: a fault anywhere leaves the earlier picture as it
// was. A fault at the existence test must not let the save go on without the question.
TEST_F(FaultMatrixTest, SaveOverAnEarlierPicture)
{
    start_with_a_picture();
    // The picture on the screen differs from the one in THERE.PIC.
    key("Esc", 800);
    key("Space", 500);
    stroke(20, 20, 160, 180, 300, 30);
    key("Space", 1'000);
    store();
    const std::vector<Operation> ops = { { "open to see whether it exists", false },
        { "create", true }, { "write the header", true }, { "write the text block", true },
        { "write the body", true }, { "close", true } };
    bool asked = false;
    run_matrix(
        ops, true,
        [&] {
            key("S", 500);
            runner->type("there");
            runner->run_ms(100);
            key("Enter", 1'000);
            asked = message_line() == "File already exists. OK to replace?";
            if (asked)
                key("y", 1'200);
        },
        [&](std::optional<size_t> where, const Fault& f, bool full_is_short) {
            if (full_is_short)
                return Outcome { "Not Enough Room for Picture" };
            if (!where)
                return Outcome { "", false, true };
            // DOS said there is no such file: the program cannot know better, and saves.
            if (*where == 0 && f.kind == Fault::DOS_ERROR && f.code == 2)
                return Outcome { "", false, true };
            return Outcome { dos_message(code_of(f)) };
        },
        "THERE.PIC", [&] { back_to_storage(); },
        [&](const Outcome&, std::optional<size_t> where) {
            // The question comes unless the existence test said the file is not there.
            if (where && *where == 0)
                EXPECT_FALSE(asked) << "no question after a failed existence test";
            else
                EXPECT_TRUE(asked) << "the question before the earlier picture is replaced";
        });
}

// Load THERE.PIC: the open, the header, the text block, the body and the byte behind it that
// must not be there. Any fault is a message, and the picture stays the one before.
TEST_F(FaultMatrixTest, Load)
{
    start_with_a_picture();
    key("Esc", 800);
    key("e", 600);
    key("y", 800); // erased: the picture before the load is blank
    store();
    const Bytes blank(PICTURE_COPY_BYTES, 0);
    const std::vector<Operation> ops
        = { { "open", false }, { "read the header", false }, { "read the text block", false },
              { "read the body", false }, { "read past the body's end", false } };
    run_matrix(
        ops, false, [&] { entry_with_name("L", "there", 1'200); }, message_unless_missed, "",
        [&] {
            // After a load that went through, the blank picture again.
            if (!storage_menu_shown()) {
                key("e", 600);
                key("y", 800);
                wait_aside();
                key("s", 700);
            }
            ASSERT_TRUE(storage_menu_shown());
        },
        [&](const Outcome& want, std::optional<size_t>) {
            if (!want.succeeds) {
                EXPECT_TRUE(Bytes(picture_copy(), picture_copy() + PICTURE_COPY_BYTES) == blank)
                    << "a failed load keeps the picture before it";
            }
        });
}

// The index of two pictures, then a touch on the first name: the search, the next names, and
// the load. A fault at the search finds no pictures; one at a later search shortens the page;
// one in the load is its message.
TEST_F(FaultMatrixTest, IndexAndLoadByTouch)
{
    start_with_a_picture();
    fs::copy_file(disk / "THERE.PIC", disk / "ALSO.PIC");
    const std::vector<Operation> ops
        = { { "find the first", false }, { "find the next", false }, { "find no more", false },
              { "open", false }, { "read the header", false }, { "read the text block", false },
              { "read the body", false }, { "read past the body's end", false } };
    std::vector<std::string> shown; // the page's names, before the touch
    run_matrix(
        ops, false,
        [&] {
            wait_aside(); // the crosshair away from the names
            key("I", 800);
            shown.clear();
            for (int n = 0; n < 2; ++n)
                if (const std::string name = text_at(79 * n, 128, 3, 8); !name.empty())
                    shown.push_back(name);
            if (message_line().empty())
                touch(10, 131); // the first name, ALSO
        },
        [&](std::optional<size_t> where, const Fault& f, bool) {
            if (!where || *where == 1 || *where == 2)
                return Outcome { "", false, true };
            if (*where == 0)
                return Outcome { "No Pictures on Disk" };
            return Outcome { dos_message(code_of(f)) };
        },
        "",
        [&] {
            if (!storage_menu_shown()) {
                wait_aside();
                key("s", 700);
            }
            ASSERT_TRUE(storage_menu_shown());
        },
        [&](const Outcome&, std::optional<size_t> where) {
            // A fault at the second search ends the page after the first name.
            const std::vector<std::string> all = { "ALSO", "THERE" };
            const size_t found = !where || *where >= 2 ? 2 : *where;
            EXPECT_EQ(shown, std::vector<std::string>(all.begin(), all.begin() + long(found)));
        });
}

// Delete THERE.PIC: one operation. A fault is its message, and the file stays.
TEST_F(FaultMatrixTest, Delete)
{
    start_with_a_picture();
    const Files kept = files_of(disk);
    const Bytes there = kept.at("THERE.PIC");
    const std::vector<Operation> ops = { { "delete", true } };
    run_matrix(
        ops, false, [&] { entry_with_name("D", "there", 1'000); }, message_unless_missed,
        "THERE.PIC",
        [&] {
            back_to_storage();
            if (!fs::exists(disk / "THERE.PIC"))
                std::ofstream(disk / "THERE.PIC", std::ios::binary)
                    .write(
                        reinterpret_cast<const char*>(there.data()), std::streamsize(there.size()));
        });
}

// The scratch keys from the tool menu: ">" writes PICTURE (create, header, picture, end
// marker, close) and "<" reads it (open, header, picture). Either answers a fault with the
// error tone alone; the earlier PICTURE stays, and a failed read keeps the picture.
TEST_F(FaultMatrixTest, ScratchPictureKeys)
{
    start_with_a_picture();
    key("Esc", 800);
    key(">", 800); // the earlier PICTURE
    key("Space", 1'000);
    ASSERT_TRUE(fs::exists(disk / "PICTURE"));
    const Bytes drawn(picture_copy(), picture_copy() + PICTURE_COPY_BYTES);
    const auto to_menu = [&] {
        if (!program.menu_shown)
            key("Space", 1'000);
        ASSERT_TRUE(program.menu_shown);
        wait_aside();
    };
    const auto tone = [](std::optional<size_t> where, const Fault&, bool) {
        return Outcome { "", bool(where), !where };
    };
    wait_aside();
    {
        SCOPED_TRACE(">");
        const std::vector<Operation> ops = { { "create", true }, { "write the header", true },
            { "write the picture", true }, { "write the end marker", true }, { "close", true } };
        run_matrix(
            ops, true, [&] { key(">", 1'000); }, tone, "PICTURE", to_menu);
    }
    {
        SCOPED_TRACE("<");
        const std::vector<Operation> ops
            = { { "open", false }, { "read the header", false }, { "read the picture", false } };
        // Between the cases the picture on the screen is erased: a failed read must leave
        // the blank one, a read that went through brings the drawing back.
        const auto erased_menu = [&] {
            to_menu();
            key("e", 600);
            key("y", 800);
            wait_aside();
        };
        erased_menu();
        run_matrix(
            ops, false, [&] { key("<", 1'000); }, tone, "", erased_menu,
            [&](const Outcome& want, std::optional<size_t>) {
                const Bytes now(picture_copy(), picture_copy() + PICTURE_COPY_BYTES);
                if (want.succeeds)
                    EXPECT_TRUE(now == drawn) << "the scratch picture read back";
                else
                    EXPECT_TRUE(now == Bytes(PICTURE_COPY_BYTES, 0)) << "the picture before it";
            });
    }
}

// The title picture at start (open, header, picture): a fault is the error tone and the
// title panel, and the program goes on to its menu as ever.
TEST_F(FaultMatrixTest, TitlePicture)
{
    const std::vector<Operation> ops
        = { { "open", false }, { "read the header", false }, { "read the picture", false } };
    run_start_matrix(
        pictavel_entry, 0, ops, [&] { runner->run_ms(1'500); },
        [&](std::optional<size_t> where, const Fault&) {
            expect_title(where.has_value());
            runner->click(0);
            runner->run_ms(1'000);
            EXPECT_TRUE(program.menu_shown) << "the menu after the title";
        });
}

// The picture show's file operations: its title, the show list built from the disk, Insert's
// index page and each picture a show reads. The show writes nothing, so every file stays.
class ShowFaultMatrixTest : public FaultMatrixTest {
protected:
    ShowFaultMatrixTest() { message_y = 170; }

    // Pictures A, B and C (a drawing the paint program saved) on the disk.
    void paint_pictures(std::initializer_list<const char*> names)
    {
        start_with_a_picture();
        end_run();
        for (const char* name : names)
            fs::copy_file(disk / "THERE.PIC", disk / (std::string(name) + ".PIC"));
        fs::remove(disk / "THERE.PIC");
    }
    // From the title to the menu: a click, and the stylus on two opposite corners, from which
    // the show learns the whole tablet.
    void to_menu()
    {
        runner->click(0);
        runner->run_ms(300);
        runner->move(0, 0);
        runner->run_ms(100);
        runner->move(319, 199);
        runner->run_ms(100);
        land(300, 50);
    }
    bool show_menu_shown() const
    {
        return text_at(8, 190, 3, 38) == "Press ESC key to exit the Picture Show";
    }
    // The names the list grid shows from slot 0 on, up to the first empty slot.
    std::vector<std::string> list_names() const
    {
        std::vector<std::string> names;
        for (int i = 0; i < 16; ++i) {
            const std::string name = text_at(79 * (i % 4) + 16, 120 + 10 * (i / 4), 3, 7);
            if (name.empty())
                break;
            names.push_back(name);
        }
        return names;
    }
    std::vector<std::string> index_names() const
    {
        std::vector<std::string> names;
        for (int n = 0; n < 12; ++n) {
            const std::string name = text_at(79 * (n % 4), 70 + 10 * (n / 4), 3, 8);
            if (name.empty())
                break;
            names.push_back(name);
        }
        return names;
    }
    void start_show_on_menu()
    {
        started_program = slidora_entry;
        start();
        to_menu();
        ASSERT_TRUE(show_menu_shown());
    }
};

TEST_F(ShowFaultMatrixTest, TitlePicture)
{
    const std::vector<Operation> ops
        = { { "open", false }, { "read the header", false }, { "read the picture", false } };
    run_start_matrix(
        slidora_entry, 0, ops, [&] { runner->run_ms(1'500); },
        [&](std::optional<size_t> where, const Fault&) {
            expect_title(where.has_value());
            to_menu();
            EXPECT_TRUE(show_menu_shown()) << "the menu after the title";
        });
}

// The list is built at the first menu (the first search, then one for each further name): a
// fault ends it where it struck, with no message, as when the disk holds no more pictures.
TEST_F(ShowFaultMatrixTest, ShowListFromTheDisk)
{
    paint_pictures({ "A", "B", "C" });
    const std::vector<Operation> ops = { { "find the first", false }, { "find the next", false },
        { "find the next", false }, { "find no more", false } };
    run_start_matrix(
        slidora_entry, 3, ops,
        [&] {
            runner->run_ms(1'500);
            to_menu();
        },
        [&](std::optional<size_t> where, const Fault&) {
            runner->run_ms(1'500);
            to_menu();
            EXPECT_TRUE(show_menu_shown());
            const std::vector<std::string> all = { "A", "B", "C" };
            const size_t found = where ? std::min<size_t>(*where, 3) : 3;
            EXPECT_EQ(
                list_names(), std::vector<std::string>(all.begin(), all.begin() + long(found)));
            EXPECT_EQ(message_line(), "");
        });
}

// Insert's index page: a fault at the first search is "No Pictures on Disk" with the error
// tone; one at a later search ends the page there.
TEST_F(ShowFaultMatrixTest, InsertIndexPage)
{
    paint_pictures({ "A", "B", "C" });
    start_show_on_menu();
    const std::vector<Operation> ops = { { "find the first", false }, { "find the next", false },
        { "find the next", false }, { "find no more", false } };
    run_matrix(
        ops, false, [&] { key("I", 800); },
        [&](std::optional<size_t> where, const Fault&, bool) {
            if (where && *where == 0)
                return Outcome { "", true, false };
            return Outcome { "", false, true };
        },
        "",
        [&] {
            key("Esc", 800);
            land(300, 50);
            ASSERT_TRUE(show_menu_shown());
        },
        [&](const Outcome&, std::optional<size_t> where) {
            const std::vector<std::string> all = { "A", "B", "C" };
            const size_t found = where ? std::min<size_t>(*where, 3) : 3;
            EXPECT_EQ(
                index_names(), std::vector<std::string>(all.begin(), all.begin() + long(found)));
            EXPECT_EQ(text_at(84, 90, 2, 19) == "No Pictures on Disk", found == 0);
        });
}

// A show of one picture: each read of it (open, header, text block, body, the byte behind
// it) meets the fault in turn. The message comes over the menu screen with the error tone,
// a key closes it, and the show goes on with the next read; Esc stops it.
TEST_F(ShowFaultMatrixTest, EachPictureOfAShow)
{
    paint_pictures({ "A" });
    start_show_on_menu();
    key("S", 400);
    key("2", 200); // the next read a second or more after the first
    key("Esc", 600);
    const std::vector<Operation> ops
        = { { "open", false }, { "read the header", false }, { "read the text block", false },
              { "read the body", false }, { "read past the body's end", false } };
    run_matrix(
        ops, false,
        [&] {
            key("R", 300);
            key("Space", 500); // past the instruction page, and the first picture read
        },
        message_unless_missed, "",
        [&] {
            // The show goes on: the picture comes, and Esc stops the show.
            runner->run_ms(3'000);
            EXPECT_GT(count_pixels(0, 0, 319, 199, 15), 100) << "the picture of the show";
            key("Esc", 1'000);
            land(300, 50);
            ASSERT_TRUE(show_menu_shown());
        },
        [&](const Outcome& want, std::optional<size_t>) {
            if (!want.message.empty()) {
                EXPECT_TRUE(show_menu_shown()) << "the message over the menu screen";
            }
        });
}

// The executables run headless from a script, as a shell script would run them: pictavel,
// slidora, and the launcher pictavel-suite handing one machine from one to the other.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/address_sanitizer.h"
#include "host/png_file.h"
#include "host/png_read.h"

namespace {

// What one finished run leaves to check: the exit code, or -1 when the shell that ran it did not
// exit normally, and the whole of stderr as one string.
struct ScriptRun {
    int exit_code;
    std::string errors;
};

// `prefix` starts the command line: variables to set, a user to run as.
ScriptRun run_app(const char* app, const std::filesystem::path& dir, const std::string& script,
    const std::string& extra_arguments = "", const std::string& prefix = "")
{
    // The stream is a temporary, so the script is flushed and closed at the end of this statement,
    // before the command below reads it.
    std::ofstream(dir / "script.txt") << script;
    const std::filesystem::path errors = dir / "errors.txt";
    // The shell splits this line unquoted: extra_arguments may hold several words, and the paths
    // must hold no spaces. The prefix stands before timeout, so its variables or user reach
    // timeout and, through it, the program. Extra arguments come after the default --disk, which
    // lets a case name another disk; the messages expected below show that the later one counts.
    // The time limit keeps a hanging program from holding up the tests.
    const std::string command = prefix + " timeout 60 " + std::string(app) + " --headless --script "
        + (dir / "script.txt").string() + " --disk " + (dir / "disk").string() + " "
        + extra_arguments + " 2> " + errors.string();
    // system() gives a wait status, not an exit code, so it has to be decoded before it is
    // compared.
    const int status = std::system(command.c_str());
    std::ifstream in(errors);
    return { WIFEXITED(status) ? WEXITSTATUS(status) : -1,
        std::string(std::istreambuf_iterator<char>(in), {}) };
}

ScriptRun run_pictavel(const std::filesystem::path& dir, const std::string& script,
    const std::string& extra_arguments = "", const std::string& prefix = "")
{
    return run_app(PICTAVEL_APP, dir, script, extra_arguments, prefix);
}

// The process id keeps test processes that run side by side apart, and clearing the folder first
// removes what an earlier process with the same id left. The disk subfolder is made here because
// run_app passes it as --disk.
std::filesystem::path fresh_folder(const char* what)
{
    const std::filesystem::path dir = std::filesystem::temp_directory_path()
        / (std::string(what) + "_" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "disk");
    return dir;
}

// Packs a pixel as 0xRRGGBB, so expected colours can be written as hex numbers. Rows lie one after
// another, three bytes a pixel: at width 320, (5, 10) starts at byte 3 * (10 * 320 + 5) = 9615.
// Nothing checks the range, so x and y must lie inside the image.
uint32_t rgb_at(const host::RgbImage& image, int x, int y)
{
    const uint8_t* p = &image.rgb[size_t(3 * (y * image.width + x))];
    return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
}

} // namespace

TEST(PictavelAppTest, ExitCodeIsTheProgramsOrTellsHowTheScriptEnded)
{
    const std::filesystem::path dir = std::filesystem::temp_directory_path()
        / ("pictavel_app_test_" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "disk");
    struct Case {
        const char* what;
        std::string script;
        int exit_code;
        std::string error; // what stderr says
        std::string arguments = "";
        std::string prefix = "";
    };
    const std::string to_menu = "wait 1500\nclick\nwait 1000\n";
    // run_app writes this file before it starts the program, so as a --disk argument it names a
    // regular file that exists.
    const std::string script = (dir / "script.txt").string();
    // A folder that only its owner may enter, with the disk in it.
    std::filesystem::create_directories(dir / "private" / "disk");
    // This replaces the mode rather than adding to it, leaving 0700. Run as root, the test owns
    // the folder, and user 65534 is shut out of it.
    std::filesystem::permissions(dir / "private", std::filesystem::perms::owner_all);
    const bool as_another_user = getuid() == 0 && std::system("command -v setpriv >/dev/null") == 0;
    // Code 2 means refused before the program ran, 64 that the script ran out first, and 0 or 1
    // come from the program's own exits. /proc takes no new files even from root, so that case
    // needs no other user. The two setpriv cases differ in where access fails: private/disk cannot
    // even be looked up, which is refused, while private itself can be seen but not written, which
    // only brings a warning. The shell opens errors.txt before setpriv changes the user, so the
    // messages still arrive.
    const Case cases[] = {
        { "Exit to DOS", to_menu + "key I\nwait 800\nkey D\nwait 500\n", 0, "" },
        { "Exit to the show", to_menu + "key i\nwait 800\nkey p\nwait 500\n", 1, "" },
        { "still running", to_menu + "key Space\nwait 500\nshot shot.png\n", 64,
            "pictavel: the script ended while the program still ran (exit code 64)\n" },
        { "bad script", "wait 100\nglide 10 20\n", 2, "pictavel: line 2: glide needs X Y MS\n" },
        { "a disk that is a file", "wait 10\n", 2,
            "pictavel: --disk " + script + ": a file, not a folder (see pictavel --help)\n",
            "--disk " + script },
        { "a disk that cannot be written", "wait 10\n", 64,
            "pictavel: the disk folder /proc cannot be written (its file system takes no new "
            "files): pictures cannot be saved there\n"
            "pictavel: the script ended while the program still ran (exit code 64)\n",
            "--disk /proc" },
        { "a disk in a folder the user may not enter", "wait 10\n", 2,
            "pictavel: --disk " + (dir / "private" / "disk").string()
                + ": Permission denied (see pictavel --help)\n",
            "--disk " + (dir / "private" / "disk").string(),
            "setpriv --reuid=65534 --regid=65534 --clear-groups" },
        { "a disk the user may not write", "wait 10\n", 64,
            "pictavel: the disk folder " + dir.string() + "/private cannot be written "
                + "(Permission denied): pictures cannot be saved there\n"
                  "pictavel: the script ended while the program still ran (exit code 64)\n",
            "--disk " + (dir / "private").string(),
            "setpriv --reuid=65534 --regid=65534 --clear-groups" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.prefix.empty() && !as_another_user)
            continue; // needs root to be another user
        const ScriptRun run = run_pictavel(dir, c.script, c.arguments, c.prefix);
        EXPECT_EQ(run.exit_code, c.exit_code);
        // The whole of stderr is compared, so one extra line of output fails the case.
        EXPECT_EQ(run.errors, c.error);
    }
    // The script gave a bare file name and run_app does not change the working directory, so this
    // shows that shots land beside the script.
    EXPECT_TRUE(std::filesystem::exists(dir / "shot.png"));
    EXPECT_TRUE(std::filesystem::is_empty(dir / "disk")) << "nothing saved, nothing written";
    // An unknown option ends with the same code as a bad script or a refused disk.
    EXPECT_EQ(run_pictavel(dir, "wait 10\n", "--colour").exit_code, 2);
    std::filesystem::remove_all(dir);
}

namespace {

// Gives each test a folder of its own and starts the program by fork and exec instead of through a
// shell, so that the memory cap and the measured size belong to that one process. script() writes
// a file into the folder and returns its path, ready to hand to run().
class PictavelAppFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = std::filesystem::temp_directory_path()
            / ("pictavel_app_files_" + std::to_string(getpid()) + "_"
                + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir / "disk");
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    // Runs pictavel headless on `script_path` (with a memory cap when asked), and measures
    // its largest resident size.
    struct Measured {
        int exit_code = -1; // -1: ended by a signal
        // Linux reports ru_maxrss in kilobytes, so no conversion is needed.
        long max_rss_kb = 0;
        std::string errors;
    };
    // RLIM_INFINITY stands for no cap. No time limit applies here, unlike in run_app: the call
    // returns when the child ends.
    Measured run(const std::string& script_path, rlim_t memory_cap_bytes = RLIM_INFINITY)
    {
        const std::string errors = (dir / "errors.txt").string();
        const pid_t pid = fork();
        if (pid == 0) {
            // O_TRUNC drops the messages of an earlier run in the same test, so each result holds
            // just its own.
            const int err = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(err, 2);
            if (memory_cap_bytes != RLIM_INFINITY) {
                // Set in the child after the fork, so the test process itself stays uncapped; the
                // limit survives exec. It bounds address space, not resident memory, and with soft
                // and hard limit equal an unprivileged program cannot raise it again.
                const rlimit cap = { memory_cap_bytes, memory_cap_bytes };
                setrlimit(RLIMIT_AS, &cap);
            }
            const std::string disk = (dir / "disk").string();
            execl(PICTAVEL_APP, PICTAVEL_APP, "--headless", "--script", script_path.c_str(),
                "--disk", disk.c_str(), static_cast<char*>(nullptr));
            // Reached only when exec failed. _exit skips the exit handlers and stream buffers
            // copied from the test process, which would otherwise run or be written twice. 127 is
            // the shell's code for a command not found, and no test here expects it.
            _exit(127);
        }
        Measured m;
        int status = 0;
        rusage usage {};
        // wait4 reports the usage of this child alone. getrusage with RUSAGE_CHILDREN would give
        // the largest of all children so far, which would spoil a comparison of two runs.
        wait4(pid, &status, 0, &usage);
        m.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        m.max_rss_kb = usage.ru_maxrss;
        std::ifstream in(errors);
        m.errors.assign(std::istreambuf_iterator<char>(in), {});
        return m;
    }
    std::string script(const std::string& name, const std::string& text)
    {
        std::ofstream((dir / name).string(), std::ios::binary) << text;
        return (dir / name).string();
    }

    std::filesystem::path dir;
};

// A minute of sound goes to its file as it is recorded: the run needs no more memory than
// the same run without it (the minute's samples alone would be 5.8 MB).
TEST_F(PictavelAppFilesTest, ASoundRecordingGoesToItsFileInsteadOfMemory)
{
    // The baseline: the same simulated minute without recording, so the program's own size cancels
    // out in the difference. Both runs end with 64 because a script of waits never leaves the
    // program.
    const Measured silent = run(script("silent.txt", "wait 60000\n"));
    const Measured recorded = run(script("recorded.txt", "sound minute.wav\nwait 60000\n"));
    EXPECT_EQ(silent.exit_code, 64);
    EXPECT_EQ(recorded.exit_code, 64) << recorded.errors;
    // 2,000 KB lies well below the 5.8 MB of samples, so holding them in memory would fail, yet it
    // leaves room for small differences between runs.
    EXPECT_LT(recorded.max_rss_kb - silent.max_rss_kb, 2'000)
        << silent.max_rss_kb << " KB without sound, " << recorded.max_rss_kb << " KB with";
    // A 44-byte WAV header, then 60 seconds of 48,000 samples at two bytes each: 5,760,044 bytes.
    EXPECT_EQ(std::filesystem::file_size(dir / "minute.wav"), 44u + 60u * 48'000u * 2u);
}

// What --script names must be a readable file of a sensible size; anything else is refused
// at once with exit code 2 and a message that says why.
TEST_F(PictavelAppFilesTest, OnlyAReadableScriptFileOfSensibleSizeRuns)
{
    // A plain open of a pipe for reading blocks until a writer comes, and none does here. The
    // program has to look at the file's type first, or run() would wait on it without end.
    mkfifo((dir / "pipe").c_str(), 0644);
    // One byte over the limit, 16,777,217 in all, to test the exact edge.
    std::string huge(16 * 1024 * 1024 + 1, '#');
    struct Case {
        const char* what;
        std::string path;
        const char* message;
    };
    const Case cases[] = {
        { "a folder", (dir / "disk").string(), "not a script file (a folder)" },
        { "an endless device", "/dev/zero", "not a script file (not a regular file)" },
        { "a pipe nobody writes", (dir / "pipe").string(),
            "not a script file (not a regular file)" },
        { "a file over 16 MB", script("huge.txt", huge),
            "longer than 16 MB, the most a script may be" },
        { "no such file", (dir / "none.txt").string(),
            "cannot be read (No such file or directory)" },
        { "a wait of days", script("days.txt", "wait 1000000000\n"),
            "line 1: wait lasts at most 3600000 ms (an hour); split a longer one" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Measured m = run(c.path);
        EXPECT_EQ(m.exit_code, 2);
        EXPECT_NE(m.errors.find(c.message), std::string::npos) << m.errors;
        // Keeps a refusal from echoing the script back, which for the huge file would be
        // megabytes.
        EXPECT_LT(m.errors.size(), 400u) << "a short message";
    }
}

// Running out of memory ends the run with a code of its own and a message, not with an
// abort: here a script of millions of commands under a cap of 256 MB.
TEST_F(PictavelAppFilesTest, RunningOutOfMemoryEndsWithItsOwnCode)
{
    if (host::ADDRESS_SANITIZER)
        GTEST_SKIP() << "the address sanitizer needs more address space than any cap allows";
    std::string lines;
    // Adds three-byte lines while they still fit: 5,592,405 commands in 16,777,215 bytes, one byte
    // under the size limit. The script therefore passes the size check, and memory is what runs
    // out.
    while (lines.size() + 3 <= 16 * 1024 * 1024)
        lines += "up\n";
    // The cap comes to about 48 bytes of address space for each command, with the program itself
    // and the script's text still to be taken from it.
    const Measured m = run(script("many.txt", lines), 256u * 1024 * 1024);
    EXPECT_EQ(m.exit_code, 71);
    EXPECT_NE(m.errors.find("out of memory"), std::string::npos) << m.errors;
}

} // namespace

// Delete in the storage menu puts the pictures into the desktop's Trash (here the test's own,
// through XDG_DATA_HOME), where a file manager finds them to restore; where no Trash can be
// had, it removes them as ever and says so once.
TEST(PictavelAppTest, DeletedPicturesGoToTheTrashOrAreRemovedWithOneNotice)
{
    namespace fs = std::filesystem;
    const fs::path dir = fresh_folder("pictavel_trash_test");
    // A path that leads through a regular file cannot be created by any user, so this case holds
    // for root too, whom permissions would not stop.
    std::ofstream(dir / "blocker") << "a file where a folder would be";
    const std::string script = "wait 1500\nclick\nwait 1000\nkey s\nwait 700\n"
                               "key D\nwait 300\ntype house\nkey Enter\nwait 800\n"
                               "key D\nwait 300\ntype tree\nkey Enter\nwait 800\n"
                               "key Esc\nwait 800\nkey I\nwait 800\nkey D\nwait 500\n";
    struct Case {
        const char* what;
        fs::path data_home;
        bool trashed;
    };
    const Case cases[] = {
        { "a Trash to be had", dir / "data", true },
        { "no Trash to be had", dir / "blocker" / "data", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Written anew for each case, since the run before deleted them. Each file holds its own
        // name, so a mix-up of the two in the Trash would show.
        for (const char* name : { "HOUSE.PIC", "TREE.PIC" })
            std::ofstream(dir / "disk" / name) << "the picture " << name;
        const ScriptRun run
            = run_app(PICTAVEL_APP, dir, script, "", "XDG_DATA_HOME=" + c.data_home.string());
        EXPECT_EQ(run.exit_code, 0) << run.errors;
        EXPECT_FALSE(fs::exists(dir / "disk" / "HOUSE.PIC"));
        EXPECT_FALSE(fs::exists(dir / "disk" / "TREE.PIC"));
        if (c.trashed) {
            EXPECT_EQ(run.errors, "");
            // The desktop Trash layout: the file itself under files, and a .trashinfo of the same
            // name under info with its old path and the deletion time.
            const fs::path trash = c.data_home / "Trash";
            for (const char* name : { "HOUSE.PIC", "TREE.PIC" }) {
                std::ifstream file(trash / "files" / name),
                    info(trash / "info" / (std::string(name) + ".trashinfo"));
                const std::string bytes(std::istreambuf_iterator<char>(file), {});
                const std::string info_text(std::istreambuf_iterator<char>(info), {});
                EXPECT_EQ(bytes, std::string("the picture ") + name);
                // rfind with position 0 matches only at the start, which makes this a prefix test.
                // The date is compared no further than its first two digits, as the rest depends
                // on when the test runs.
                EXPECT_EQ(info_text.rfind("[Trash Info]\nPath=" + (dir / "disk" / name).string()
                                  + "\nDeletionDate=20",
                              0),
                    0u)
                    << info_text;
            }
        } else {
            // Stops at the bracket because the reason that follows is not compared.
            const std::string notice = "pictavel: no Trash to put deleted pictures into (";
            const size_t at = run.errors.find(notice);
            EXPECT_NE(at, std::string::npos) << run.errors;
            // The script deletes two pictures in one run, so a notice given for each deletion
            // would be found a second time here.
            EXPECT_EQ(run.errors.find(notice, at + 1), std::string::npos) << "said once";
            EXPECT_NE(run.errors.find("Delete removes them for good"), std::string::npos);
        }
    }
    fs::remove_all(dir);
}

TEST(SlidoraAppTest, ExitCodeIsTheShowsOrTellsHowTheScriptEnded)
{
    const std::filesystem::path dir = fresh_folder("slidora_app_test");
    struct Case {
        const char* what;
        std::string script;
        int exit_code;
        const char* error;
    };
    // Each script that reaches the menu takes the shot again, so the picture checked after the
    // loop comes from the last such case.
    const std::string to_menu = "wait 1500\nclick\nwait 800\nshot menu.png\n";
    const Case cases[] = {
        { "Exit to DOS", to_menu + "key Esc\nwait 800\nkey E\nwait 500\n", 0, "" },
        { "Exit to the paint program", to_menu + "key Esc\nwait 800\nkey v\nwait 500\n", 1, "" },
        { "still running", to_menu + "key R\nwait 500\n", 64, "" },
        { "bad script", "wait 100\nkey NoSuchKey\n", 2, "line 2" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ScriptRun run = run_app(SLIDORA_APP, dir, c.script);
        EXPECT_EQ(run.exit_code, c.exit_code);
        // Looks for a part of the message, where the pictavel test compares the whole text.
        EXPECT_NE(run.errors.find(c.error), std::string::npos) << run.errors;
    }
    host::RgbImage menu;
    ASSERT_TRUE(host::read_png((dir / "menu.png").string(), menu));
    EXPECT_EQ(rgb_at(menu, 40, 3), 0xAA0000u) << "- PICTURE SHOW - in the menu's red";
    EXPECT_TRUE(std::filesystem::is_empty(dir / "disk")) << "the show writes no files";
    std::filesystem::remove_all(dir);
}

TEST(SuiteAppTest, OneScriptPaintsThenShowsThenPaintsAgainAndEndsWithZero)
{
    // One disk folder serves the whole run: the picture saved by the paint program is the one the
    // show must find there.
    const std::filesystem::path dir = fresh_folder("suite_app_test");
    // The paint program: a line from (50, 50) to (250, 150), saved as KITE, then Exit to the
    // show. The show: its title, the stylus over two corners, Run, Space past the
    // instruction page, Esc, then Exit to the paint program. The paint program again: its
    // title, its menu, Exit to DOS.
    const std::string script = "wait 1500\nclick\nwait 1000\nkey Space\nwait 500\n"
                               "move 50 50\nwait 100\ndown\nglide 250 150 400\nup\nwait 200\n"
                               "key Space\nwait 1000\nkey s\nwait 700\nkey S\nwait 500\n"
                               "type kite\nwait 100\nkey Enter\nwait 1500\nkey Space\nwait 800\n"
                               "key I\nwait 800\nkey P\nwait 1500\nshot show_title.png\n"
                               "click\nwait 500\nmove 0 0\nwait 200\nmove 319 199\nwait 200\n"
                               "key r\nwait 500\nkey Space\nwait 1000\nshot picture.png\n"
                               "key Esc\nwait 1000\nkey Esc\nwait 800\nkey V\nwait 1500\n"
                               "click\nwait 1000\nshot paint_menu.png\nkey I\nwait 800\nkey D\n"
                               "wait 500\n";
    const ScriptRun run = run_app(SUITE_APP, dir, script);
    // Run alone, each program ends with 1 when it leaves for the other. The launcher must take
    // that as a change of program, not as its own result, and end with the 0 of the last Exit to
    // DOS.
    EXPECT_EQ(run.exit_code, 0) << run.errors;
    EXPECT_TRUE(std::filesystem::exists(dir / "disk" / "KITE.PIC"));
    host::RgbImage title, picture, menu;
    ASSERT_TRUE(host::read_png((dir / "show_title.png").string(), title));
    ASSERT_TRUE(host::read_png((dir / "picture.png").string(), picture));
    ASSERT_TRUE(host::read_png((dir / "paint_menu.png").string(), menu));
    int lit = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x)
            lit += rgb_at(title, x, y) != 0;
    // The title must light more than 5,000 of the 64,000 pixels, about 8 percent, which tells a
    // picture from a blank screen without fixing its contents.
    EXPECT_GT(lit, 5'000) << "the show's title picture";
    // The saved line, white on black, and nothing else.
    int on_line = 0, elsewhere = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
            const uint32_t c = rgb_at(picture, x, y);
            if (c == 0)
                continue;
            // The line from (50, 50) to (250, 150) rises one for every two across, so on it 2 * y
            // = x + 50. A difference of 8 allows four pixels up or down: at x = 150, y may run
            // from 96 to 104. The ends get two pixels of slack. A pixel in this band that is not
            // pure white still counts as elsewhere.
            const bool near = x >= 48 && x <= 252 && std::abs(2 * y - (x + 50)) <= 8;
            (near && c == 0xFFFFFFu ? on_line : elsewhere) += 1;
        }
    // The line crosses 201 columns, so at least 190 white pixels means it is there nearly from end
    // to end.
    EXPECT_GE(on_line, 190);
    EXPECT_EQ(elsewhere, 0);
    EXPECT_EQ(rgb_at(menu, 5, 10), 0xAA5500u) << "the paint program's menu grid again";
    std::filesystem::remove_all(dir);
}

// The command line of the desktop executables as a user meets it: what --help and --version
// print, and the message and exit code 2 of each mistake, before any window opens.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace {

struct CommandRun {
    // Stays -1 when the command could not be started or did not exit normally, a value no test
    // expects.
    int exit_code = -1;
    std::string out; // standard output and error together
};

// `display`: what DISPLAY names, if anything.
CommandRun run(const std::string& arguments, const std::string& display = "")
{
    // No display: a command line that were taken would fail to open its window with 69.
    const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY "
        + (display.empty() ? "" : "DISPLAY=" + display + " ") + std::string(PICTAVEL_SUITE_PATH)
        + " " + arguments + " 2>&1";
    CommandRun r;
    // The shell splits the arguments, so a test has to quote what the shell would change. env
    // first removes both display variables, then sets DISPLAY if one was given. popen reads
    // standard output only, which is why the error stream is joined to it.
    FILE* p = popen(command.c_str(), "r");
    if (!p)
        return r;
    char buffer[4096];
    size_t n;
    // Read up to the end of the output before closing; a program still writing to a closed pipe
    // could be stopped by it, and its text would be lost. Appending by count keeps zero bytes as
    // well.
    while ((n = fread(buffer, 1, sizeof buffer, p)) > 0)
        r.out.append(buffer, n);
    const int status = pclose(p);
    // pclose returns a wait status, not the exit code itself, so the code has to be extracted.
    r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

TEST(AppOptionsTest, MistakesAreNamedOnOneLineAndEndWithCodeTwo)
{
    // The message is the whole output, so an extra line fails the case too. 0 and 11 lie just
    // outside the range, and 2x shows that digits followed by something else are refused. In the
    // last case the escape and bell bytes must come out as visible \x1B and \x07, so that the
    // terminal does not act on them.
    struct Case {
        const char* arguments;
        const char* message;
    };
    // clang-format off
    const Case cases[] = {
        {"--bogus",                 "pictavel-suite: unknown option --bogus (see pictavel-suite --help)\n"},
        {"--scale",                 "pictavel-suite: --scale needs a value (see pictavel-suite --help)\n"},
        {"--scale 0",               "pictavel-suite: --scale needs a whole number from 1 to 10, not 0 (see pictavel-suite --help)\n"},
        {"--scale 11",              "pictavel-suite: --scale needs a whole number from 1 to 10, not 11 (see pictavel-suite --help)\n"},
        {"--scale 2x",              "pictavel-suite: --scale needs a whole number from 1 to 10, not 2x (see pictavel-suite --help)\n"},
        {"--disk /no/such/folder",  "pictavel-suite: --disk /no/such/folder: no such folder (see pictavel-suite --help)\n"},
        {"--print-dir /no/such",    "pictavel-suite: --print-dir /no/such: no such folder (see pictavel-suite --help)\n"},
        {"--headless",              "pictavel-suite: --headless needs --script FILE (see pictavel-suite --help)\n"},
        {"--script s.txt",          "pictavel-suite: --script goes with --headless (see pictavel-suite --help)\n"},
        {"--headless --script /no/such/script.txt", "pictavel-suite: /no/such/script.txt: cannot be read (No such file or directory)\n"},
        {"--headless --script /",   "pictavel-suite: /: not a script file (a folder)\n"},
        {"'--disk=\x1B[2J\x07'",     "pictavel-suite: unknown option --disk=\\x1B[2J\\x07 (see pictavel-suite --help)\n"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const CommandRun r = run(c.arguments);
        EXPECT_EQ(r.exit_code, 2);
        EXPECT_EQ(r.out, c.message);
    }
}

TEST(AppOptionsTest, HelpListsEveryOptionAndVersionNamesTheProgram)
{
    // Help is given although another valid option comes first.
    const CommandRun help = run("--scale 2 --help");
    EXPECT_EQ(help.exit_code, 0);
    // rfind with position 0 can only match at the very start, which makes it a test for a prefix.
    EXPECT_EQ(help.out.rfind("usage: pictavel-suite [OPTION]... [FILE]...\n", 0), 0u) << help.out;
    for (const char* option :
        { "--disk DIR", "--print-dir DIR", "--scale N", "--fullscreen", "--square-pixels",
            "--no-border", "--headless", "--script FILE", "--help", "--version", "F11", "F12",
            "Shift+F12", "Ctrl+Z", "Ctrl+Y", "[FILE]...", "dropped on the window" }) {
        SCOPED_TRACE(option);
        // Only the presence of each text is checked, so the help may be reordered or laid out anew
        // without failing here.
        EXPECT_NE(help.out.find(option), std::string::npos);
    }
    const CommandRun version = run("--version");
    EXPECT_EQ(version.exit_code, 0);
    EXPECT_EQ(version.out.rfind("pictavel-suite ", 0), 0u) << version.out;
    EXPECT_EQ(version.out.back(), '\n');
    // The first line break is also the last character, so there is exactly one line.
    EXPECT_EQ(version.out.find('\n'), version.out.size() - 1) << "one line";
}

TEST(AppOptionsTest, GoodOptionsAreTakenAndWithoutADisplayTheWindowIsWhatFails)
{
    const CommandRun r
        = run("--disk /tmp --print-dir /tmp --scale 10 --fullscreen --square-pixels --no-border");
    // Code 69 instead of 2 tells that the whole command line was accepted, including 10, the
    // largest scale, and that only opening the window failed.
    EXPECT_EQ(r.exit_code, 69);
    EXPECT_EQ(r.out,
        "pictavel-suite: cannot open a window: no display (DISPLAY or WAYLAND_DISPLAY is not "
        "set)\n");
}

// A FILE that is no picture is named with the reason, and the program starts without it.
TEST(AppOptionsTest, AFileThatCannotBeOpenedIsNamedAndTheProgramStartsAnyway)
{
    // One path does not exist and the other is a folder, so each gets its own reason, in the order
    // given. The window message after them shows that startup went on, and the exit code is the
    // window's, not that of a mistake in the command line.
    const CommandRun r = run("--disk /tmp /no/such/picture.pic /");
    EXPECT_EQ(r.exit_code, 69);
    EXPECT_EQ(r.out,
        "pictavel-suite: /no/such/picture.pic: not opened: no such file\n"
        "pictavel-suite: /: not opened: not a file\n"
        "pictavel-suite: cannot open a window: no display (DISPLAY or WAYLAND_DISPLAY is not "
        "set)\n");
}

TEST(AppOptionsTest, ADisplayNamedThatCannotBeOpenedIsNamed)
{
    // A host name that never resolves.
    const CommandRun r = run("--disk /tmp", "nohost.invalid:0");
    EXPECT_EQ(r.exit_code, 69);
    // With DISPLAY set, the message names its value instead of saying that there is no display.
    EXPECT_EQ(r.out,
        "pictavel-suite: cannot open a window: the display nohost.invalid:0 (DISPLAY) cannot be "
        "opened\n");
}

} // namespace

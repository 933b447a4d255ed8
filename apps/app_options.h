// The command line that every desktop executable of the suite shares, and the two ways of
// running a program from it: in the window, or headless under a script.
#pragma once

#include <string>
#include <vector>

#include "host/exit_codes.h"
#include "host/headless.h"
#include "host/session.h"
#include "machine/machine.h"

struct AppOptions {
    pc::MachineConfig machine;
    bool disk_given = false; // --disk named the disk folder
    std::vector<std::string> files; // the FILE arguments
    // Called once the first program has begun, its state reset (the show's list of the
    // files given), before it runs on; null: nothing.
    void (*started)() = nullptr;
    int scale = 0; // 0: the largest that fits the screen
    bool fullscreen = false;
    bool square_pixels = false;
    bool border = true; // the monitor's border around the picture
    bool headless = false;
    std::string script;
};

// What an executable adds on the desktop's side (apps/open_pictures.h, host/easel.h); each
// part optional.
struct AppDesktop {
    // The FILE arguments, before the first program starts (none without it: a FILE is then
    // refused as an unexpected argument). False after a message on stderr: bad options.
    bool (*take_files)(
        const char* app_name, const std::vector<std::string>& files, AppOptions& options)
        = nullptr;
    // For the window and the headless runner: the undo keys, a file dropped on the window,
    // and what the window's title says after the program ran (host/window.h).
    bool (*undo_key)(bool redo) = nullptr;
    std::string (*file_dropped)(const std::string& path) = nullptr;
    std::string (*take_title_note)() = nullptr;
};

// What an executable says about itself in --help and errors, and what it runs.
struct AppDescription {
    const char* name; // "pictavel"
    const char* title; // the window's title
    const char* summary; // the --help text's first paragraph
    host::ProgramEntry entry; // the program it starts with
    // The launcher's rule (host/headless.h): which program takes over the machine, in the
    // window or headless, when one ends with its exit code. Null: one program.
    host::NextProgram next_program = nullptr;
    // Said on the terminal when the program ends in the window asking for the other one
    // and nothing here starts it (optional).
    const char* other_program_note = nullptr;
    // When the window's session ends while the program runs (closed, an end signal, the
    // display lost), `what_happened` saying which (optional): the paint program's picture
    // saved (apps/recovery.h). Returns the exit code to end with instead, or -1.
    int (*on_window_closed)(
        const char* name, const std::string& disk_dir, const char* what_happened)
        = nullptr;
    AppDesktop desktop;
    const char* files_help = nullptr; // the --help text's paragraph on FILE arguments
};

constexpr int EXIT_TO_OTHER_PROGRAM = 1; // either program's code for "start the other one"

// The whole main routine of an executable: the command line, then app.entry headless
// under a script or in the window, and the programs app.next_program hands the machine to
// after it, in the same window. Returns the process's exit code: the last program's, 0 when
// the window was closed, the signal's when an end signal came (host/end_signals.h), or one
// of host/exit_codes.h that says what went wrong (the picture kept elsewhere, or an
// exception that reached it: out of memory, an internal error).
int app_main(int argc, char** argv, const AppDescription& app);

// Reads the command line into `out`. Returns -1 to go on, or the exit code to end with at
// once: 0 after --help or --version, host::EXIT_BAD_OPTIONS after a message on stderr.
int parse_app_options(int argc, char** argv, const AppDescription& app, AppOptions& out);

// Runs app.entry (and the programs after it) headless under the script of `options`: the
// last program's exit code, 64 when the script ended first, 2 for a bad script.
int run_app_headless(const AppDescription& app, const AppOptions& options);

// Opens the window for `options`; false after a message on stderr.
bool open_app_window(const AppDescription& app, const AppOptions& options);

// Runs one program in the open window, powering the machine on first or loading it into the
// running one. Returns the program's exit code (or the host's own code when it stopped on an
// error: host/exit_codes.h), or -1 when the user closed the window.
int run_in_window(host::ProgramEntry entry, const AppOptions& options, bool power_on);

void close_app_window();

// The shared command line: options, their checks and the --help text, then the program run
// in the window or headless. Built without the window, the executables run headless only.
#include "apps/app_options.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <new>
#include <system_error>

#include "apps/desktop_folders.h"
#include "host/end_signals.h"
#include "host/headless.h"
#include "host/time_of_day.h"
#include "host/trash.h"
#include "input/pointer.h"

#ifdef PICTAVEL_HAS_WINDOW
#include "host/window.h"
#endif

#ifndef PICTAVEL_ASSETS_DIR
#define PICTAVEL_ASSETS_DIR "assets"
#endif
#ifndef PICTAVEL_DOCS_DIR
#define PICTAVEL_DOCS_DIR "docs"
#endif
#ifndef PICTAVEL_VERSION
#define PICTAVEL_VERSION "0"
#endif

namespace {

// clang-format off
constexpr const char* OPTIONS_HELP =
    "Options:\n"
    "  --disk DIR          the folder that is the program's disk (default: Pictavel in\n"
    "                      your pictures folder; with --headless the current folder)\n"
    "  --print-dir DIR     where prints go (default: the disk folder)\n"
    "  --scale N           picture size: N times 320 pixels wide, 1 to 10 (default: the\n"
    "                      largest that fits the screen; a larger one is reduced to it)\n"
    "  --fullscreen        start in full screen (F11 switches)\n"
    "  --square-pixels     show the 320 x 200 picture 8:5 instead of the monitor's 4:3\n"
    "  --no-border         leave out the monitor's border around the picture\n"
    "  --headless          run with no window, under a script\n"
    "  --script FILE       the script of a headless run (headless-scripts.md)\n"
    "  --help              this text\n"
    "  --version           the version\n"
    "\n"
    "In the window the mouse is the touch tablet's stylus. The button you click on the\n"
    "title becomes the main one: it picks on the menus and draws. Space, or the other\n"
    "button, goes from the menu to the picture and back; Esc leaves the picture too. The\n"
    "menus' letters work as keys; Alt with the keypad digits types codes 128 to 255.\n"
    "In the paint program Ctrl+Z undoes the last change of the picture and Ctrl+Y (or\n"
    "Ctrl+Shift+Z) does it again; the window's title says so for a moment.\n"
    "F11 switches between the window and full screen. F12 saves the picture as\n"
    "SHOTnnnn.PNG in the disk folder (the window's title names it); Shift+F12 saves it as\n"
    "the window shows it, border and all. Closing the window with a picture on the easel\n"
    "saves it as RECOVRnn.PIC in the disk folder, and so do a hang-up, Ctrl+C, kill and a\n"
    "lost display; a picture deleted in the storage menu goes to the desktop's Trash.\n"
    "pic2png and png2pic turn pictures into PNG files and back.\n"
    "\n"
    "Exit codes: 0 and 1 are the program's own (1 asks for the other program); 2 and\n"
    "up say what went wrong, with a message, 129 to 143 which signal ended it\n"
    "(exit-codes.md).\n"
    "\n"
    "The user guide (user-guide.md), the script language and the exit codes are in\n";
// clang-format on

int bad(const AppDescription& app, const std::string& why)
{
    std::fprintf(
        stderr, "%s: %s (see %s --help)\n", app.name, host::message_text(why).c_str(), app.name);
    return host::EXIT_BAD_OPTIONS;
}

// How the window's session ended early: the exit code on_window_closed asked for (-1 for
// none), and the end signal that had come by then (0: the window was closed), so that a
// signal while the picture is being saved changes nothing.
bool ended_early = false;
int code_on_close = -1;
int signal_at_close = 0;

// The exit code for an exception that reached the main routine, after a message. A thread
// that could not be made (its stack could not be mapped) is out of memory too.
int exit_for_exception(const AppDescription& app)
{
    try {
        throw;
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "%s: out of memory\n", app.name);
        return host::EXIT_OUT_OF_MEMORY;
    } catch (const std::system_error& e) {
        if (e.code() == std::errc::resource_unavailable_try_again
            || e.code() == std::errc::not_enough_memory) {
            std::fprintf(stderr, "%s: out of memory (%s)\n", app.name, e.what());
            return host::EXIT_OUT_OF_MEMORY;
        }
        std::fprintf(stderr, "%s: internal error: %s\n", app.name, e.what());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: internal error: %s\n", app.name, e.what());
    } catch (...) {
        std::fprintf(stderr, "%s: internal error\n", app.name);
    }
    return host::EXIT_INTERNAL_ERROR;
}

} // namespace

int parse_app_options(int argc, char** argv, const AppDescription& app, AppOptions& out)
{
    // The shipped title pictures are read from here when the user's folder has none, so the
    // user's folder never gets a file the user did not save.
    out.machine.fallback_dir = shipped_assets_folder(PICTAVEL_ASSETS_DIR);
    // A picture the storage menu deletes goes to the desktop's Trash, where the user can
    // restore it.
    out.machine.put_away_deleted = host::put_away_into_trash;
    host::trash_notices_for(app.name);
    bool disk_given = false;
    bool options_ended = false; // after "--" every argument is a FILE
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool has_value = i + 1 < argc;
        if (options_ended && app.desktop.take_files) {
            out.files.push_back(arg);
        } else if (arg == "--" && app.desktop.take_files) {
            options_ended = true;
        } else if (arg == "--help" || arg == "-h") {
            std::printf("usage: %s [OPTION]...%s\n%s\n\n%s%s%s  %s\nand man %s tells the rest.\n",
                app.name, app.desktop.take_files ? " [FILE]..." : "", app.summary,
                app.files_help ? app.files_help : "", app.files_help ? "\n\n" : "", OPTIONS_HELP,
                shipped_docs_folder(PICTAVEL_DOCS_DIR).c_str(), app.name);
            return 0;
        } else if (arg == "--version") {
            std::printf("%s %s\n", app.name, PICTAVEL_VERSION);
            return 0;
        } else if (arg == "--headless") {
            out.headless = true;
        } else if (arg == "--fullscreen") {
            out.fullscreen = true;
        } else if (arg == "--square-pixels") {
            out.square_pixels = true;
        } else if (arg == "--no-border") {
            out.border = false;
        } else if (arg == "--disk" || arg == "--print-dir" || arg == "--script"
            || arg == "--scale") {
            if (!has_value)
                return bad(app, arg + " needs a value");
            const std::string value = argv[++i];
            if (arg == "--disk") {
                if (const std::string problem = folder_problem(value); !problem.empty())
                    return bad(app, "--disk " + value + ": " + problem);
                out.machine.disk_dir = value;
                disk_given = true;
            } else if (arg == "--print-dir") {
                if (const std::string problem = folder_problem(value); !problem.empty())
                    return bad(app, "--print-dir " + value + ": " + problem);
                out.machine.print_dir = value;
            } else if (arg == "--script") {
                out.script = value;
            } else {
                char* end = nullptr;
                const long n = std::strtol(value.c_str(), &end, 10);
                if (value.empty() || *end != '\0' || n < 1 || n > 10)
                    return bad(app, "--scale needs a whole number from 1 to 10, not " + value);
                out.scale = int(n);
            }
        } else if ((arg.empty() || arg[0] != '-') && app.desktop.take_files) {
            out.files.push_back(arg);
        } else if (arg.empty() || arg[0] != '-') {
            return bad(app, "unexpected argument " + arg);
        } else {
            return bad(app, "unknown option " + arg);
        }
    }
    out.disk_given = disk_given;
    if (out.headless && out.script.empty())
        return bad(app, "--headless needs --script FILE");
    if (!out.headless && !out.script.empty())
        return bad(app, "--script goes with --headless");
    // In a window the pictures go to the user's pictures folder; a script works in the
    // current folder unless told otherwise.
    if (!disk_given && !out.headless) {
        std::string error;
        if (const std::string folder = pictures_folder(error); !folder.empty())
            out.machine.disk_dir = folder;
        else
            std::fprintf(stderr,
                "%s: the pictures folder cannot be made (%s): the disk is the current folder\n",
                app.name, error.c_str());
    }
    if (const std::string problem = write_problem(out.machine.disk_dir); !problem.empty())
        std::fprintf(stderr,
            "%s: the disk folder %s cannot be written (%s): pictures cannot be saved there\n",
            app.name, out.machine.disk_dir.c_str(), problem.c_str());
    return -1;
}

int app_main(int argc, char** argv, const AppDescription& app)
{
    try {
        AppOptions options;
        if (int code = parse_app_options(argc, argv, app, options); code >= 0)
            return code;
        if (app.desktop.take_files && !app.desktop.take_files(app.name, options.files, options))
            return host::EXIT_BAD_OPTIONS;
        if (options.headless)
            return run_app_headless(app, options);
        // From here a hang-up, Ctrl+C or kill ends the window's session as a close does.
        host::catch_end_signals();
        if (!open_app_window(app, options))
            return host::EXIT_NO_WINDOW;
        // One machine in one window: the next program is loaded into the machine the last
        // one left, as DOS would after a command file's turn, so the screen simply goes on.
        // Only a program's 1 goes on to the other program (the launcher's rule): 0 ends the
        // launcher, and so does any code of the host's own (a failure), which it passes on.
        host::ProgramEntry entry = app.entry;
        int code = run_in_window(entry, options, true);
        while (code >= 0 && app.next_program != nullptr) {
            entry = app.next_program(entry, code);
            if (entry == nullptr)
                break;
            code = run_in_window(entry, options, false);
        }
        close_app_window();
        if (code == EXIT_TO_OTHER_PROGRAM && app.next_program == nullptr && app.other_program_note)
            std::fprintf(stderr, "%s: %s\n", app.name, app.other_program_note);
        if (code_on_close >= 0)
            return code_on_close;
        if (const int signal = ended_early ? signal_at_close : host::end_signal())
            return host::exit_code_for_signal(signal);
        return code < 0 ? 0 : code;
    } catch (...) {
        return exit_for_exception(app);
    }
}

int run_app_headless(const AppDescription& app, const AppOptions& options)
{
    host::HeadlessOptions headless;
    headless.machine = options.machine;
    headless.screen = { .square_pixels = options.square_pixels, .border = options.border };
    headless.next_program = app.next_program;
    headless.undo_key = app.desktop.undo_key;
    headless.started = options.started;
    const host::HeadlessResult result
        = host::run_headless_file(app.entry, options.script, headless);
    if (!result.message.empty())
        std::fprintf(stderr, "%s: %s\n", app.name, result.message.c_str());
    else if (result.exit_code == host::EXIT_STILL_RUNNING)
        std::fprintf(stderr, "%s: the script ended while the program still ran (exit code %d)\n",
            app.name, host::EXIT_STILL_RUNNING);
    return result.exit_code;
}

#ifdef PICTAVEL_HAS_WINDOW

bool open_app_window(const AppDescription& app, const AppOptions& options)
{
    host::WindowOptions window;
    window.title = app.title;
    window.scale = options.scale;
    window.fullscreen = options.fullscreen;
    window.screen = { .square_pixels = options.square_pixels, .border = options.border };
    window.screenshot_dir = options.machine.disk_dir;
    // PICTAVEL_LOG_LATENCY=1 logs how long each mouse move takes to show under the
    // program's crosshair, and when the first picture was shown.
    const char* log = std::getenv("PICTAVEL_LOG_LATENCY");
    window.log_latency = log && *log && std::strcmp(log, "0") != 0;
    // PICTAVEL_LOG_PACE=1 says at each program's end how its clock kept to the wall clock.
    const char* pace = std::getenv("PICTAVEL_LOG_PACE");
    window.log_pace = pace && *pace && std::strcmp(pace, "0") != 0;
    window.on_close = [&app, disk = options.machine.disk_dir](const char* what) {
        ended_early = true;
        signal_at_close = host::end_signal();
        if (app.on_window_closed)
            code_on_close = app.on_window_closed(app.name, disk, what);
        return code_on_close;
    };
    window.undo_key = app.desktop.undo_key;
    window.file_dropped = app.desktop.file_dropped;
    window.take_title_note = app.desktop.take_title_note;
    window.program_pointer = [](int& x, int& y) {
        x = pointer.x;
        y = pointer.y;
    };
    std::string error;
    if (!host::window_open(window, error)) {
        std::fprintf(stderr, "%s: %s\n", app.name, error.c_str());
        return false;
    }
    return true;
}

int run_in_window(host::ProgramEntry entry, const AppOptions& options, bool power_on)
{
    // A machine powered on in the window starts at the local time of day, as a PC would.
    pc::MachineConfig machine = options.machine;
    machine.time_of_day_ticks = host::local_time_of_day_ticks();
    host::session_start(entry, machine, power_on);
    if (power_on && options.started) {
        // The program's first slice ends at its first machine call, after its reset.
        host::session_run_until(pc::now());
        options.started();
    }
    const host::SessionState end = host::window_run_session();
    if (end != host::SessionState::EXITED && end != host::SessionState::FAILED)
        return -1;
    return host::session_exit_code();
}

void close_app_window()
{
    host::session_end();
    host::window_close();
}

#else

bool open_app_window(const AppDescription& app, const AppOptions&)
{
    std::fprintf(stderr, "%s: this build has no window; use --headless --script FILE\n", app.name);
    return false;
}

int run_in_window(host::ProgramEntry, const AppOptions&, bool) { return -1; }

void close_app_window() { host::session_end(); }

#endif

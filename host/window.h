// The desktop window: the machine's frames scaled to a 4:3 picture with sharp edges inside
// the monitor's border, the mouse as the stylus, the keyboard as the PC's, the speaker
// through the sound card, all paced to the machine's 60 frames a second. The programs
// themselves come from the session engine; the window only drives whichever session is running.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "host/keys.h"
#include "host/screen_layout.h"
#include "host/session.h"

namespace host {

struct WindowOptions {
    std::string title = "Pictavel";
    // The picture's width at the start in multiples of 320; 0 for the largest that fits the
    // screen the window opens on. One that does not fit is reduced, with a line on stderr.
    int scale = 0;
    bool fullscreen = false;
    ScreenOptions screen; // 4:3 or square pixels, with the monitor's border or without
    std::string screenshot_dir = "."; // where F12 and Shift+F12 write their PNG pictures
    // Where the running program's pointer stands, for the latency log (optional).
    void (*program_pointer)(int& x, int& y) = nullptr;
    bool log_latency = false; // writes each mouse move's event-to-present time to stderr
    bool log_pace
        = false; // writes how the machine's clock kept to the wall clock, a line a session
    // Called when the session ends early, before it is ended: the user closed the window
    // (it is hidden first), an end signal came (host/end_signals.h) or the display was
    // lost. `what_happened` says which, as a phrase: "the window was closed", "ended by
    // SIGTERM", "the display was lost". The program is parked and may still be run. Returns
    // the exit code the process must end with instead of its own, or -1 (optional).
    std::function<int(const char* what_happened)> on_close;
    // The desktop's additions (optional, host/easel.h): the undo keys in their turn among the
    // input (true when taken; else they go on as Ctrl+Z and Ctrl+Y), a file dropped on the
    // window (what the title should say of it at once, or nothing), and what the title should
    // say after the program ran, for two seconds each ("undone").
    bool (*undo_key)(bool redo) = nullptr;
    std::string (*file_dropped)(const std::string& path) = nullptr;
    std::string (*take_title_note)() = nullptr;
};

// Opens the window and the sound (no sound device is no error). False with `error` when
// there is no display to open a window on.
bool window_open(const WindowOptions& options, std::string& error);

// Runs the session that was started until its program ends, the user closes the window or
// an end signal comes. Returns EXITED (the program's code is in session_exit_code), FAILED
// (the program stopped on an error of the host; its code is there too) or ENDED (window
// closed or a signal: the session has been ended, and every later call returns ENDED at
// once). A display lost under the window ends the process itself, after on_close, with
// EXIT_DISPLAY_LOST or the code on_close gave.
SessionState window_run_session();

// Closes the window and the sound; writes the latency summary when it was asked for.
void window_close();

// ---- the pieces the window is made of, for the tests ------------------------------------

// An F12 (or Shift+F12) picture, `png` the bytes of its PNG file: SHOTnnnn.PNG in `dir`
// under the first number that no file has, case aside (SHOT0001.PNG, ..., SHOT9999.PNG,
// SHOT10000.PNG, ...), never overwriting one, whole or not at all. Returns the path
// written, or "" with `error`.
std::string write_screenshot(
    const std::string& dir, std::span<const uint8_t> png, std::string& error);

} // namespace host

// The desktop window: the machine's frames scaled to a 4:3 picture with sharp edges, the
// mouse as the stylus, the keyboard as the PC's, the speaker through the sound card, all
// paced to the machine's 60 frames a second. The programs themselves come from the session
// engine; the window only drives whichever session is running.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "host/keys.h"
#include "host/session.h"

namespace host {

constexpr int WINDOW_DEFAULT_SCALE = 3;
constexpr int WINDOW_MAX_SCALE = 10;

struct WindowOptions {
    std::string title = "Pictavel";
    int scale = WINDOW_DEFAULT_SCALE; // picture width in multiples of 320 at the start
    bool fullscreen = false;
    bool square_pixels = false; // 320 x 200 as 8:5 instead of the monitor's 4:3
    std::string screenshot_dir = "."; // where F12 writes its PNG pictures
    // Where the running program's pointer stands, for the latency log (optional).
    void (*program_pointer)(int& x, int& y) = nullptr;
    bool log_latency = false; // writes each mouse move's event-to-present time to stderr
};

// Opens the window and the sound (no sound device is no error). False with `error` when
// there is no display to open a window on.
bool window_open(const WindowOptions& options, std::string& error);

// Runs the session that was started until its program ends or the user closes the window.
// Returns EXITED (the program's code is in session_exit_code) or ENDED (window closed: the
// session has been ended, and every later call returns ENDED at once).
SessionState window_run_session();

// Closes the window and the sound; writes the latency summary when it was asked for.
void window_close();

// ---- the pieces the window is made of, for the tests ------------------------------------

// Where the 320 x 200 picture lies in a window of the given size: the largest 4:3 (or 8:5
// with square pixels) rectangle, centred.
struct PictureRect {
    int x = 0, y = 0, w = 0, h = 0;
};
PictureRect picture_rect(int window_w, int window_h, bool square_pixels);

// The window's default size for a scale: 320 * scale wide, 240 * scale high (200 * scale
// with square pixels).
PictureRect window_default_size(int scale, bool square_pixels);

// The picture position (in picture pixels, fractions kept) under a window position,
// clamped into the picture: outside it the stylus stays at the nearest edge.
void picture_position(const PictureRect& rect, int window_x, int window_y, double& x, double& y);

// The PC character (code page 437) for a Unicode character typed on any keyboard layout,
// with the scan code of its US key where it has one; nothing for characters a PC lacks.
std::optional<PcKey> key_from_unicode(uint32_t code_point);

// The first F12 picture name in `dir` that no file has: SHOT0001.PNG, SHOT0002.PNG, ...
std::string next_screenshot_path(const std::string& dir);

} // namespace host

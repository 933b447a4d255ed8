// Notices when the display goes away under the window. Xlib ends a process whose X server
// connection broke, or whose request the server refused (the window destroyed under it),
// with exit code 1, the code by which a program asks for the other one; here the window's
// routine hears of it instead and ends the process with a code of its own.
#pragma once

namespace host {

// Called with a one-line reason; must not return (it ends the process).
using DisplayLostRoutine = void (*)(const char* why);

// Takes over Xlib's fatal error handling for the window's X connection, when the window
// runs on X. Called by the window before SDL opens its connection, so that what SDL puts
// back when it closes it is this handling and not Xlib's, and again once the window is open.
void watch_display(DisplayLostRoutine routine);

// The window is being closed: a request the server refuses from now on (one that SDL sent to
// the window just destroyed, such as a wake-up of its event loop) is no loss and is let go.
void stop_watching_display();

} // namespace host

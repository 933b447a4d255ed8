// Xlib's two error handlers, both process-wide: the I/O handler for a connection that broke
// (the server gone, the client killed) and the protocol handler for a refused request. Xlib
// exits after the I/O handler returns, so the routine never does. Built without X11, the
// watch does nothing.
#include "host/display_watch.h"

#include <cstdio>
#include <string>

#ifdef PICTAVEL_HAS_X11
#include <X11/Xlib.h>
#endif

namespace host {

namespace {

    DisplayLostRoutine lost_routine = nullptr;
    bool closing = false; // refused requests no longer matter

#ifdef PICTAVEL_HAS_X11
    int on_io_error(Display*)
    {
        lost_routine("the connection to the X server was lost");
        return 0;
    }

    int on_protocol_error(Display* display, XErrorEvent* event)
    {
        if (closing)
            return 0;
        char text[160] = {};
        XGetErrorText(display, event->error_code, text, sizeof text);
        const std::string why = std::string("the X server refused the window's request (") + text
            + ", request " + std::to_string(int(event->request_code)) + ")";
        lost_routine(why.c_str());
        return 0;
    }
#endif

} // namespace

void watch_display(DisplayLostRoutine routine)
{
    lost_routine = routine;
    closing = false;
#ifdef PICTAVEL_HAS_X11
    XSetIOErrorHandler(on_io_error);
    XSetErrorHandler(on_protocol_error);
#endif
}

void stop_watching_display() { closing = true; }

} // namespace host

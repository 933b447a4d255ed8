// The window manager's presence, asked of the X server as the window manager announces it:
// a _NET_SUPPORTING_WM_CHECK window on the root, and _NET_WM_STATE_FULLSCREEN among the
// root's _NET_SUPPORTED atoms.
#include "host/window_manager.h"

#include <SDL.h>
#include <SDL_syswm.h>

#if defined(SDL_VIDEO_DRIVER_X11) && defined(PICTAVEL_HAS_X11)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

namespace host {

#if defined(SDL_VIDEO_DRIVER_X11) && defined(PICTAVEL_HAS_X11)
namespace {

    // One property of the root window: `count` items of `type` (32-bit each, as Xlib gives
    // them), to be freed with XFree; null when it is not there.
    unsigned char* root_property(
        Display* display, const char* name, Atom type, unsigned long& count)
    {
        const Atom property = XInternAtom(display, name, True);
        Atom got_type = 0;
        int format = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        count = 0;
        if (property == 0
            || XGetWindowProperty(display, DefaultRootWindow(display), property, 0, 4'096, False,
                   type, &got_type, &format, &count, &after, &data)
                != Success
            || got_type != type) {
            if (data)
                XFree(data);
            count = 0;
            return nullptr;
        }
        return data;
    }

    // Whether a window manager has announced itself on the X server's root window.
    bool x11_window_manager_running(Display* display)
    {
        unsigned long count = 0;
        unsigned char* check = root_property(display, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW, count);
        if (!check)
            return false;
        XFree(check);
        return true;
    }

    // The window's X display, or null when it is on none (Wayland) or SDL cannot say.
    Display* x11_display(SDL_Window* window)
    {
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
            return nullptr;
        return info.info.x11.display;
    }

} // namespace
#endif

bool window_manager_frames([[maybe_unused]] SDL_Window* window)
{
#if defined(SDL_VIDEO_DRIVER_X11) && defined(PICTAVEL_HAS_X11)
    if (Display* display = x11_display(window))
        return x11_window_manager_running(display);
#endif
    return true;
}

bool window_manager_makes_fullscreen([[maybe_unused]] SDL_Window* window)
{
#if defined(SDL_VIDEO_DRIVER_X11) && defined(PICTAVEL_HAS_X11)
    Display* display = x11_display(window);
    if (!display)
        return true;
    if (!x11_window_manager_running(display))
        return false;
    unsigned long count = 0;
    unsigned char* supported = root_property(display, "_NET_SUPPORTED", XA_ATOM, count);
    if (!supported)
        return false;
    const Atom fullscreen = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", True);
    bool found = false;
    for (unsigned long i = 0; i < count; ++i)
        found = found || reinterpret_cast<Atom*>(supported)[i] == fullscreen;
    XFree(supported);
    return found;
#else
    return true;
#endif
}

} // namespace host

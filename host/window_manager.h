// What the desktop under the window can do that SDL does not say: kept apart from the
// window's code, since the X headers it needs define names such as None and Status.
#pragma once

struct SDL_Window;

namespace host {

// Whether asking for full screen reaches someone who makes it: true on Wayland and on an X
// server with a window manager that supports the full-screen state, false on a bare X
// server, where a request for full screen is answered by no one.
bool window_manager_makes_fullscreen(SDL_Window* window);

// Whether a window manager (or a compositor) puts its frame around the window: false only on
// an X server where none has announced itself.
bool window_manager_frames(SDL_Window* window);

} // namespace host

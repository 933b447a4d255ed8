// The window benchmark's native floor: the least an SDL2 drawing program can do between a
// mouse move and the screen. While the left button is held it draws a line to every mouse
// position (white, red and green in turn) into the window surface and sends the line's
// rectangle to the display at once; otherwise it sleeps in SDL_WaitEvent. Written for
// bench/window_cpu.sh, which measures it beside the suite; closing the window ends it.
#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace {

constexpr int WIDTH = 960, HEIGHT = 720;
constexpr int PEN = 3; // the pen's square, in window pixels

void put_pen(SDL_Surface* s, int x, int y, Uint32 colour)
{
    SDL_Rect r { x - PEN / 2, y - PEN / 2, PEN, PEN };
    SDL_FillRect(s, &r, colour);
}

// Bresenham's line of pen squares from (x0, y0) to (x1, y1); returns the rectangle touched.
SDL_Rect draw_line(SDL_Surface* s, int x0, int y0, int x1, int y1, Uint32 colour)
{
    const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    const SDL_Rect box { std::min(x0, x1) - PEN, std::min(y0, y1) - PEN, dx + 2 * PEN + 1,
        -dy + 2 * PEN + 1 };
    for (;;) {
        put_pen(s, x0, y0, colour);
        if (x0 == x1 && y0 == y1)
            break;
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
    return box;
}

} // namespace

int main(int, char**)
{
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0"); // the window surface, as the suite uses
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
        return 1;
    SDL_Window* window = SDL_CreateWindow(
        "native-draw", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, WIDTH, HEIGHT, 0);
    if (!window)
        return 1;
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    SDL_UpdateWindowSurface(window);
    // Each line in the next of a few colours, so that a line drawn over an earlier one still
    // changes the screen.
    const Uint32 colours[] = { SDL_MapRGB(surface->format, 255, 255, 255),
        SDL_MapRGB(surface->format, 255, 85, 85), SDL_MapRGB(surface->format, 85, 255, 85) };
    unsigned lines = 0;
    int last_x = 0, last_y = 0;
    SDL_Event e;
    while (SDL_WaitEvent(&e)) {
        if (e.type == SDL_QUIT)
            break;
        if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_EXPOSED) {
            SDL_UpdateWindowSurface(window);
        } else if (e.type == SDL_MOUSEBUTTONDOWN && e.button.button == SDL_BUTTON_LEFT) {
            last_x = e.button.x;
            last_y = e.button.y;
        } else if (e.type == SDL_MOUSEMOTION && (e.motion.state & SDL_BUTTON_LMASK)) {
            SDL_Rect box
                = draw_line(surface, last_x, last_y, e.motion.x, e.motion.y, colours[lines++ % 3]);
            SDL_Rect all { 0, 0, surface->w, surface->h };
            SDL_IntersectRect(&box, &all, &box);
            SDL_UpdateWindowSurfaceRects(window, &box, 1);
            last_x = e.motion.x;
            last_y = e.motion.y;
        }
    }
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}

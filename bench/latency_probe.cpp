// Mouse move to the first visible change, seen from the X server: the probe moves the
// pointer round an ellipse through the XTEST extension, a step at a time, and for each step waits
// for the first damage report on the window under test whose pixels differ from what the window
// showed before. The time is the server's answer as the probe receives it, whatever the program
// under test logs of itself, so that any program can be measured the same way. Usage: latency_probe
// WINDOW CX CY RX RY STEPS INTERVAL_MS
//   WINDOW the window's id (decimal or 0x hex); CX CY RX RY the ellipse in root coordinates;
//   STEPS moves, each 1/120 of a turn, INTERVAL_MS apart (or at once after a slower answer).
//   The first move goes to the ellipse's start: put the pointer there first.
// Prints one line per move ("move N: 1.23 ms" or "move N: none"), then a summary line with the
// median, the 90th percentile and the worst.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>
#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <vector>

namespace {

// A move that shows nothing within this long counts as unanswered.
constexpr double GIVE_UP_MS = 200;

double now_ms()
{
    timespec t {};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

struct Probe {
    Display* display = nullptr;
    Window window = 0;
    int damage_event = 0;
    XImage* shown = nullptr; // the window's pixels as last seen
    int width = 0, height = 0;
    std::vector<char> before; // a damaged area's old rows, for the comparison
};

// Takes the pixels of a damaged area into `shown`; true when any of them changed.
bool take_area(Probe& p, int x, int y, int w, int h)
{
    x = std::max(0, x);
    y = std::max(0, y);
    w = std::min(w, p.width - x);
    h = std::min(h, p.height - y);
    if (w <= 0 || h <= 0)
        return false;
    const int bytes_per_pixel = p.shown->bits_per_pixel / 8;
    const size_t row_bytes = size_t(w) * size_t(bytes_per_pixel);
    p.before.resize(row_bytes * size_t(h));
    for (int r = 0; r < h; ++r)
        std::memcpy(p.before.data() + size_t(r) * row_bytes,
            p.shown->data + size_t(y + r) * size_t(p.shown->bytes_per_line)
                + size_t(x) * size_t(bytes_per_pixel),
            row_bytes);
    XGetSubImage(
        p.display, p.window, x, y, unsigned(w), unsigned(h), AllPlanes, ZPixmap, p.shown, x, y);
    for (int r = 0; r < h; ++r)
        if (std::memcmp(p.before.data() + size_t(r) * row_bytes,
                p.shown->data + size_t(y + r) * size_t(p.shown->bytes_per_line)
                    + size_t(x) * size_t(bytes_per_pixel),
                row_bytes)
            != 0)
            return true;
    return false;
}

// Handles the events that have come. Returns when the first damage report that showed a
// change came in (before its pixels were fetched, which takes the probe's own time), or a
// negative number.
double take_events(Probe& p)
{
    double changed_at = -1;
    while (XPending(p.display)) {
        XEvent e;
        XNextEvent(p.display, &e);
        const double came = now_ms();
        if (e.type == p.damage_event + XDamageNotify) {
            const auto& d = reinterpret_cast<const XDamageNotifyEvent&>(e);
            if (take_area(p, d.area.x, d.area.y, d.area.width, d.area.height) && changed_at < 0)
                changed_at = came;
        }
    }
    return changed_at;
}

// Takes in whatever comes until `until_ms`.
void pass_until(Probe& p, double until_ms)
{
    for (;;) {
        take_events(p);
        const double left = until_ms - now_ms();
        if (left <= 0)
            return;
        pollfd fd { ConnectionNumber(p.display), POLLIN, 0 };
        poll(&fd, 1, int(std::ceil(left)));
    }
}

// Waits for events until `until_ms`; returns the time a change came, or a negative number.
double wait_for_change(Probe& p, double until_ms)
{
    for (;;) {
        if (const double at = take_events(p); at >= 0)
            return at;
        const double left = until_ms - now_ms();
        if (left <= 0)
            return -1;
        pollfd fd { ConnectionNumber(p.display), POLLIN, 0 };
        poll(&fd, 1, int(std::ceil(left)));
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 8) {
        std::fprintf(stderr, "usage: latency_probe WINDOW CX CY RX RY STEPS INTERVAL_MS\n");
        return 2;
    }
    Probe p;
    p.window = Window(std::strtoul(argv[1], nullptr, 0));
    const double cx = std::atof(argv[2]), cy = std::atof(argv[3]);
    const double rx = std::atof(argv[4]), ry = std::atof(argv[5]);
    const int steps = std::atoi(argv[6]);
    const double interval_ms = std::atof(argv[7]);
    p.display = XOpenDisplay(nullptr);
    if (!p.display) {
        std::fprintf(stderr, "latency_probe: no display\n");
        return 1;
    }
    int error_base = 0;
    if (!XDamageQueryExtension(p.display, &p.damage_event, &error_base)) {
        std::fprintf(stderr, "latency_probe: the X server has no DAMAGE extension\n");
        return 1;
    }
    XWindowAttributes a {};
    if (!XGetWindowAttributes(p.display, p.window, &a)) {
        std::fprintf(stderr, "latency_probe: no window %s\n", argv[1]);
        return 1;
    }
    p.width = a.width;
    p.height = a.height;
    XDamageCreate(p.display, p.window, XDamageReportRawRectangles);
    p.shown = XGetImage(
        p.display, p.window, 0, 0, unsigned(p.width), unsigned(p.height), AllPlanes, ZPixmap);
    if (!p.shown || p.shown->bits_per_pixel < 8) {
        std::fprintf(stderr, "latency_probe: cannot read the window's pixels\n");
        return 1;
    }
    const int screen = DefaultScreen(p.display);
    int xtest_event = 0, xtest_error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(p.display, &xtest_event, &xtest_error, &major, &minor)) {
        std::fprintf(stderr, "latency_probe: the X server has no XTEST extension\n");
        return 1;
    }
    std::vector<double> latencies;
    int unanswered = 0;
    double moved = now_ms() - interval_ms;
    for (int i = 1; i <= steps; ++i) {
        // One move every interval, as a hand at the display's rate makes them; the next comes
        // no sooner than the last one's answer, so a slow answer never makes a burst. What
        // the program still draws of the last move is taken in on the way.
        pass_until(p, moved + interval_ms);
        const double angle = i * std::numbers::pi / 60;
        const int x = int(std::lround(cx + rx * std::cos(angle)));
        const int y = int(std::lround(cy + ry * std::sin(angle)));
        moved = now_ms();
        // Through the XTEST device, as xdotool moves it: the programs see a real device's
        // motion, raw events included.
        XTestFakeMotionEvent(p.display, screen, x, y, CurrentTime);
        XFlush(p.display);
        const double seen = wait_for_change(p, moved + GIVE_UP_MS);
        if (seen < 0) {
            ++unanswered;
            std::printf("move %d: none\n", i);
        } else {
            latencies.push_back(seen - moved);
            std::printf("move %d: %.2f ms at %.3f\n", i, seen - moved, moved);
        }
    }
    std::sort(latencies.begin(), latencies.end());
    if (latencies.empty()) {
        std::printf("latency: no move showed (%d moves)\n", steps);
        return 0;
    }
    const double median = latencies.size() % 2
        ? latencies[latencies.size() / 2]
        : (latencies[latencies.size() / 2 - 1] + latencies[latencies.size() / 2]) / 2;
    // The 90th percentile: the smallest latency that nine in ten moves do not exceed.
    const double p90 = latencies[(latencies.size() * 9 + 9) / 10 - 1];
    std::printf("latency: median %.2f ms, 90th percentile %.2f ms, worst %.2f ms, %zu moves "
                "shown, %d without a change\n",
        median, p90, latencies.back(), latencies.size(), unanswered);
    XCloseDisplay(p.display);
    return 0;
}

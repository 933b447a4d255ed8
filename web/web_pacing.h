// The page's pacing: how far the machine runs at each turn of the page's loop, kept on the
// wall clock the page gives, and when the page comes back. The machine runs to the end of
// the frame under way at each animation frame, further at once after input, and while the
// screen stands still in silence the page comes back only a few times a second.
#pragma once

#include <cstdint>

namespace host {

class WebPacing {
public:
    // The wall clock now, in milliseconds (the page's performance.now()).
    void set_clock(double now_ms);
    // The machine's time now stands for the wall clock now (a program just started).
    void restart();
    // Input came in: the page steps at its next animation frame.
    void input_came();
    // How far the machine may run now: the end of the frame the wall clock is in; after
    // input handed over (`delivered`) further at once; while input waits for its turn
    // (`waiting`), in short slices, so that it follows as soon as it may.
    uint64_t target(bool delivered, bool waiting);
    // The turn is over; `active`: the screen, the sound or the input moved in it.
    void stepped(bool active);
    // When the page steps next: 0 at its next animation frame, else after that many ms.
    double wake_ms() const;

private:
    uint64_t tick_of_wall() const;

    double now_ms_ = 0;
    double wall_base_ms_ = 0;
    uint64_t tick_base_ = 0;
    uint64_t lead_until_ = 0;
    double last_active_ms_ = 0;
    bool idle_ = false;
};

} // namespace host

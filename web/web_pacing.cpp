// The page's pacing, in the machine's ticks against the page's wall clock.
#include "web/web_pacing.h"

#include <algorithm>

#include "machine/machine.h"

namespace host {

namespace {

    // After input the machine may run this far ahead at once, so that the program reads the
    // move and draws it in the same turn: a tablet reading takes up to 2.4 ms of machine time
    // and the pointer's average of four readings a few more.
    constexpr uint64_t INPUT_LEAD_TICKS = 8 * pc::TIMER_HZ / 1000;
    constexpr uint64_t MAX_LEAD_TICKS = pc::FRAME_TICKS + INPUT_LEAD_TICKS;
    // While input waits for the program (a button held until it was read), the machine runs
    // in slices this short, so the next event follows as soon as its turn comes.
    constexpr uint64_t QUEUE_SLICE_TICKS = pc::TIMER_HZ / 1000;
    // Behind the wall clock by more than this (a tab the browser stopped, a debugger), the
    // machine carries on from now instead of racing to catch up.
    constexpr double MAX_LAG_MS = 1'000;
    // A screen that stood still in silence for a second, with no input, is looked at again
    // every IDLE_WAKE_MS; input wakes the page at once.
    constexpr double QUIET_MS_BEFORE_IDLE = 1'000;
    constexpr double IDLE_WAKE_MS = 100;

} // namespace

void WebPacing::set_clock(double now_ms)
{
    now_ms_ = now_ms;
    if (now_ms_ - wall_base_ms_ > MAX_LAG_MS
        && tick_of_wall() > pc::now() + uint64_t(MAX_LAG_MS * pc::TIMER_HZ / 1000)) {
        wall_base_ms_ = now_ms_;
        tick_base_ = pc::now();
    }
}

void WebPacing::restart()
{
    wall_base_ms_ = now_ms_;
    tick_base_ = pc::now();
    lead_until_ = 0;
    last_active_ms_ = now_ms_;
    idle_ = false;
}

void WebPacing::input_came()
{
    idle_ = false;
    last_active_ms_ = now_ms_;
}

uint64_t WebPacing::tick_of_wall() const
{
    const double ms = std::max(0.0, now_ms_ - wall_base_ms_);
    return tick_base_ + uint64_t(ms * pc::TIMER_HZ / 1000);
}

uint64_t WebPacing::target(bool delivered, bool waiting)
{
    const uint64_t wall = tick_of_wall();
    if (delivered)
        lead_until_ = std::min(pc::now() + INPUT_LEAD_TICKS, wall + MAX_LEAD_TICKS);
    const uint64_t frame_end = (wall / pc::FRAME_TICKS + 1) * pc::FRAME_TICKS;
    const uint64_t limit = std::max(frame_end, lead_until_);
    return waiting ? std::min(limit, pc::now() + QUEUE_SLICE_TICKS) : limit;
}

void WebPacing::stepped(bool active)
{
    if (active)
        last_active_ms_ = now_ms_;
    idle_ = now_ms_ - last_active_ms_ > QUIET_MS_BEFORE_IDLE;
}

double WebPacing::wake_ms() const { return idle_ ? IDLE_WAKE_MS : 0; }

} // namespace host

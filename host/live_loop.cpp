// The live loop: one step at a time, the program runs in slices up to a target that the wall
// clock, the input waiting and the idle state set, and the screen is brought up to date when
// its moment comes. The frontend sleeps in between, as long as the step said.
#include "host/live_loop.h"

#include <algorithm>

namespace host {

namespace {

    constexpr uint64_t US_PER_SECOND = 1'000'000;
    constexpr uint64_t FRAME = pc::FRAME_TICKS;
    // Enough for the longest slice's sound; more than that is the stale sound of a stall.
    constexpr size_t SAMPLES_KEPT
        = size_t(pc::AUDIO_RATE_HZ) * (MAX_SLICE_TICKS + FRAME) / pc::TIMER_HZ;

    uint64_t frame_end(uint64_t tick) { return (tick / FRAME + 1) * FRAME; }

} // namespace

LiveLoop::LiveLoop(const LiveLoopOptions& options)
    : options_(options)
    , frame_(std::make_unique<pc::Frame>())
{
    samples_.reserve(SAMPLES_KEPT);
    input_.undo_key = options.undo_key;
}

void LiveLoop::begin(uint64_t now_us)
{
    pc::video_capture_frames(true);
    input_.clear();
    if (options_.sweep_tablet)
        input_.sweep_tablet();
    wall_base_us_ = now_us;
    tick_base_ = pc::now();
    lead_until_ = 0;
    fresh_input_ = false;
    settling_ = false;
    pc::game_port_watch_rest_fires(0);
    unshown_ = false;
    idle_ = false;
    last_activity_us_ = now_us;
    last_present_us_ = 0;
    pace_ = { .start_us = now_us, .start_tick = pc::now() };
    samples_.clear();
}

void LiveLoop::push(const InputEvent& e)
{
    input_.push(e);
    idle_ = false;
}

uint64_t LiveLoop::wall_tick(uint64_t now_us) const
{
    const uint64_t since = now_us > wall_base_us_ ? now_us - wall_base_us_ : 0;
    return tick_base_ + since / US_PER_SECOND * pc::TIMER_HZ
        + since % US_PER_SECOND * pc::TIMER_HZ / US_PER_SECOND;
}

// The first wall time at which wall_tick() has reached `tick`.
uint64_t LiveLoop::wall_us_of(uint64_t tick) const
{
    if (tick <= tick_base_)
        return wall_base_us_;
    const uint64_t ticks = tick - tick_base_;
    return wall_base_us_ + ticks / pc::TIMER_HZ * US_PER_SECOND
        + (ticks % pc::TIMER_HZ * US_PER_SECOND + pc::TIMER_HZ - 1) / pc::TIMER_HZ;
}

int64_t LiveLoop::lag_ticks(uint64_t now_us) const
{
    return int64_t(wall_tick(now_us)) - int64_t(pc::now());
}

// Keeps the books, and after a stall of the host carries on from the present: the frames it
// missed are gone, and racing through them would only show them too late.
void LiveLoop::keep_pace(uint64_t now_us)
{
    const int64_t lag = lag_ticks(now_us);
    if (lag > int64_t(STALL_TICKS)) {
        wall_base_us_ = now_us;
        tick_base_ = pc::now();
        ++pace_.stalls;
        return;
    }
    if (lag > 0)
        pace_.most_behind_ticks = std::max(pace_.most_behind_ticks, uint64_t(lag));
    else
        pace_.most_ahead_ticks = std::max(pace_.most_ahead_ticks, uint64_t(-lag));
}

void LiveLoop::resync(uint64_t now_us)
{
    if (lag_ticks(now_us) > 0) {
        wall_base_us_ = now_us;
        tick_base_ = pc::now();
    }
}

// How far the machine may run now (at most MAX_SLICE_TICKS at once).
uint64_t LiveLoop::run_target(uint64_t wall) const
{
    const uint64_t now = pc::now();
    uint64_t target;
    if (idle_)
        target = wall >= now + IDLE_BEHIND_TICKS ? frame_end(wall) + IDLE_AHEAD_TICKS - FRAME : now;
    else
        target = std::max(frame_end(wall), lead_until_);
    // Input waiting for the program goes on as soon as its turn comes: short slices, ahead
    // of the wall clock if need be.
    if (input_.waiting())
        target = now + QUEUE_SLICE_TICKS;
    return std::min({ target, wall + MAX_AHEAD_TICKS, now + MAX_SLICE_TICKS });
}

// The wall time at which run_target() passes the machine's present again.
uint64_t LiveLoop::next_run_us() const
{
    const uint64_t now = pc::now();
    if (idle_)
        return wall_us_of(now + IDLE_BEHIND_TICKS);
    // The start of the frame the machine stands in (at a frame's end, that end).
    uint64_t tick = now - now % FRAME;
    // Held back by MAX_AHEAD_TICKS: as soon as the wall clock lets it go on.
    if (lead_until_ > now || input_.waiting())
        tick = std::min(tick, now + 1 > MAX_AHEAD_TICKS ? now + 1 - MAX_AHEAD_TICKS : 0);
    return wall_us_of(tick);
}

// When what the machine shows now may go to the display: the first change after input at
// once; otherwise never sooner than a display refresh after the last present, and then at
// once within the lead after input, at the start of the frame it changed in after an idle
// slice, else when the wall clock reaches the machine's time.
uint64_t LiveLoop::present_due_us(uint64_t now_us) const
{
    const bool leading = pc::now() <= lead_until_;
    if (fresh_input_ && leading)
        return now_us;
    uint64_t when = leading ? now_us : wall_us_of(pc::now());
    if (idle_) {
        // Frame n is the one that ends at tick n * FRAME.
        const uint64_t changed = pc::video_unchanged_since();
        when = changed > 0 ? wall_us_of((changed - 1) * FRAME) : now_us;
    }
    return std::max(when, last_present_us_ + options_.present_interval_us);
}

// Whether the machine's frames have changed since the screen was last brought up to date
// (at a frame's end: an idle slice ends on one).
bool LiveLoop::changed_since_shown() const
{
    return !shown_ || pc::video_unchanged_since() > frame_->number;
}

// Brings the screen up to date with the machine; whether anything changed.
bool LiveLoop::present(uint64_t now_us)
{
    unshown_ = false;
    if (pc::video_update_screen(*frame_, changed_) == 0)
        return false;
    shown_ = true;
    // What the input did has shown: the machine need run no further ahead for it.
    if (fresh_input_)
        lead_until_ = std::min(lead_until_, pc::now());
    fresh_input_ = false;
    idle_ = false;
    last_present_us_ = now_us;
    last_activity_us_ = now_us;
    return true;
}

// The speaker's samples up to the machine's present; whether the speaker moved in them.
bool LiveLoop::take_samples(uint8_t level_before)
{
    const size_t start = samples_.size();
    samples_.resize(SAMPLES_KEPT);
    size_t n = pc::speaker_take_samples(samples_.data() + start, SAMPLES_KEPT - start, pc::now());
    // After a stall the rest is stale: only the newest part is kept.
    while (start + n == SAMPLES_KEPT)
        n = pc::speaker_take_samples(samples_.data() + start, SAMPLES_KEPT - start, pc::now());
    samples_.resize(start + n);
    bool moved = pc::speaker_level() != level_before;
    for (size_t i = start; i < samples_.size(); ++i)
        moved = moved || samples_[i] != last_level_;
    if (n > 0)
        last_level_ = samples_.back();
    return moved;
}

LiveStep LiveLoop::step(uint64_t now_us)
{
    samples_.clear();
    LiveStep out { .wake_us = now_us };
    if (session_state() != SessionState::RUNNING) {
        // The last picture the program drew goes to the display before the session's end.
        out.state = session_state();
        if (unshown_)
            out.present = present(now_us);
        return out;
    }
    keep_pace(now_us);
    bool delivered = false;
    const uint64_t glide_end = input_.glide_end_tick();
    if (input_.deliver() > 0) {
        fresh_input_ = true;
        delivered = true;
        last_activity_us_ = now_us;
        if (input_.glide_end_tick() != glide_end) {
            // The stylus moves: the slice runs until the program has read it where it went.
            settling_ = true;
            pc::game_port_watch_rest_fires(SETTLE_FIRES_AFTER_MOVE);
        }
    }
    const uint64_t wall = wall_tick(now_us);
    // One slice at most: after it, the step only works out what comes next.
    for (bool ran = false;; ran = true) {
        // The lead lasts until the stylus has arrived and the program has read it there a
        // few times; it grows with the wall clock while MAX_AHEAD_TICKS holds it back, until
        // what the input did has shown.
        if (fresh_input_)
            lead_until_ = std::max(lead_until_,
                std::min(settling_ ? std::max(pc::now(), input_.glide_end_tick()) + SETTLE_MAX_TICKS
                                   : pc::now() + INPUT_LEAD_TICKS,
                    wall + MAX_AHEAD_TICKS));
        const bool leading = pc::now() <= lead_until_;
        // Input just handed over runs first: the picture that follows shows what it did.
        if (unshown_ && !(delivered && !ran)) {
            const uint64_t due = present_due_us(now_us);
            if (now_us >= due) {
                if (present(now_us)) {
                    out.present = true;
                    return out;
                }
            } else if (!leading && pc::now() > wall) {
                // A machine ahead of the wall clock waits where the program changed the
                // picture until the wall clock gets there. After input, or behind the wall
                // clock, it runs on, and the picture follows when the display may take it.
                out.wake_us = std::min(due, wall_us_of(pc::now()));
                return out;
            }
        }
        const uint64_t target = run_target(wall);
        if (target <= pc::now()) {
            out.wake_us = next_run_us();
            if (unshown_)
                out.wake_us = std::min(out.wake_us, present_due_us(now_us));
            return out;
        }
        if (ran)
            return out; // another slice is due: the frontend takes the events that came first
        // A change ends the slice when it may show at once: unless a present already waits
        // for the display, and never in the idle slices (a look at video memory every
        // millisecond would cost more than the slice).
        pc::video_watch_from(
            idle_ || settling_ || (unshown_ && !fresh_input_) ? pc::NEVER : pc::now());
        const uint8_t level_before = pc::speaker_level();
        session_run_until(target);
        ++pace_.slices;
        if (settling_ && (pc::now() < target || pc::now() >= lead_until_)) {
            // Read where it went (the slice ended early), or given up on.
            settling_ = false;
            pc::game_port_watch_rest_fires(0);
        }
        const bool running = session_state() == SessionState::RUNNING;
        if (take_samples(level_before)) {
            last_activity_us_ = now_us;
            idle_ = false;
        }
        // An idle slice that changed nothing needs no look at the screen.
        unshown_ = !idle_ || changed_since_shown();
        if (!running)
            return out;
        // Input first: what it made the program draw goes to the display before anything.
        if (fresh_input_ && pc::now() < target && present(now_us)) {
            out.present = true;
            return out;
        }
        if (!idle_ && input_.empty() && now_us - last_activity_us_ > QUIET_US_BEFORE_IDLE)
            idle_ = true;
    }
}

} // namespace host

// The live loop: runs the session's program on the machine against the wall clock, for a
// frontend that shows it to a person (the SDL window, the browser). It keeps the machine's
// clock on the wall clock in every state, hands the user's input to the machine in order,
// takes the speaker's samples and says when the screen is to be presented. It reads no clock
// and waits for nothing itself: the frontend gives it the wall time at every step and does
// the waiting, so a blocking loop and a page driven by timers drive it alike, and a test
// drives it with a simulated clock.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "host/input_queue.h"
#include "host/session.h"
#include "machine/machine.h"

namespace host {

// How a frontend drives the loop, once a session has been started (session_start):
//
//     loop.begin(now_us());
//     for (;;) {
//         for (each user event that came)     // mouse as stylus spots, buttons, PC keys
//             loop.push(event);
//         const LiveStep step = loop.step(now_us());
//         play(loop.samples());               // the speaker's samples of this step
//         if (step.present)
//             show(loop.frame(), loop.changed());
//         if (step.state != SessionState::RUNNING)
//             break;                          // the program ended (or the session was ended)
//         wait until step.wake_us, or until the next user event, whichever comes first;
//     }
//
// `now_us` is any steady clock in microseconds (the same one throughout). A step runs at
// most one slice of the program and returns; `wake_us` at or before the time passed means
// "call again at once" (after taking the events that came), which a browser frontend does
// in the same callback and a blocking one without sleeping. Calling sooner than `wake_us`
// is always allowed: an event arriving is the usual reason.

// The machine's clock against the wall clock.
//
// Frames: the machine runs to the end of the frame that the wall clock is in, so that a
// frame is whole when its time comes; it is never more than a frame ahead then.
// Input: each event goes to the machine as soon as the program can have seen the one before
// (host/input_queue.h), and what it makes the program draw goes to the display at once: after
// a move, once the program has read the stylus where it went SETTLE_FIRES_AFTER_MOVE times
// (its pointer stands there), or SETTLE_MAX_TICKS after the glide's end; after a key or a
// button, at the program's first change or INPUT_LEAD_TICKS later. The machine runs ahead of
// the wall clock for it as far as MAX_AHEAD_TICKS, and for as long as events wait for the
// machine, so that no hand waits for the wall clock; it falls back into step while the
// program waits for the next one.
// Idle: a program that has shown the same picture in silence, with no input, for
// QUIET_US_BEFORE_IDLE is run in longer slices: the loop then wakes once the wall clock is
// IDLE_BEHIND_TICKS past the machine and runs it to a frame's end up to IDLE_AHEAD_TICKS past
// the wall clock, about six times a second, so that a screen that does not change costs
// almost nothing. A change the program makes by itself is then shown when the wall clock
// reaches the frame it was made in (the machine waits there); input ends the idle at once.
// Catching up: a machine behind the wall clock (a slow host, a busy moment) runs in slices
// of up to MAX_SLICE_TICKS until it is back in step; behind by more than STALL_TICKS (a
// debugger, a suspended laptop) it carries on from the present instead of racing.
constexpr uint64_t INPUT_LEAD_TICKS = 8 * pc::TIMER_HZ / 1'000;
// Five readings of both axes: the pointer's average of four, and one that the tablet
// reader's jump filter may drop on the way.
constexpr uint64_t SETTLE_FIRES_AFTER_MOVE = 10;
constexpr uint64_t SETTLE_MAX_TICKS = pc::FRAME_TICKS;
constexpr uint64_t QUEUE_SLICE_TICKS = pc::TIMER_HZ / 1'000; // slices while input waits
constexpr uint64_t IDLE_AHEAD_TICKS = 8 * pc::FRAME_TICKS;
// A frame and a half, so that a wake late by a few milliseconds (a frontend's timer counts
// whole ones, and a busy system wakes no sleeper at once) still finds the machine no more
// than two frames behind.
constexpr uint64_t IDLE_BEHIND_TICKS = 3 * pc::FRAME_TICKS / 2;
// Far enough for the first move after an idle slice to settle at once.
constexpr uint64_t MAX_AHEAD_TICKS = IDLE_AHEAD_TICKS + GLIDE_MAX_TICKS + SETTLE_MAX_TICKS;
constexpr uint64_t MAX_SLICE_TICKS = IDLE_AHEAD_TICKS + IDLE_BEHIND_TICKS;
constexpr uint64_t STALL_TICKS = pc::TIMER_HZ;
constexpr uint64_t QUIET_US_BEFORE_IDLE = 1'000'000;

// Presents no closer together than this unless the frontend says its display's rate.
constexpr uint64_t DEFAULT_PRESENT_INTERVAL_US = 1'000'000 / 60;

struct LiveLoopOptions {
    // The display's refresh: presents come no closer together, except the first after input.
    uint64_t present_interval_us = DEFAULT_PRESENT_INTERVAL_US;
    // At each program's start the stylus offers the tablet's far corners to its first
    // readings (InputQueue::sweep_tablet), so that a program that learns its calibration
    // from the readings follows the mouse from the first move.
    bool sweep_tablet = true;
    // The undo keys in their turn among the input (InputQueue::undo_key), or null.
    bool (*undo_key)(bool redo) = nullptr;
};

struct LiveStep {
    // RUNNING: step again. Otherwise how the session ended (EXITED, FAILED, ENDED); the last
    // picture has been presented.
    SessionState state = SessionState::RUNNING;
    // The screen changed: frame() holds it and changed() says which lines and pixels; show
    // them now.
    bool present = false;
    // When to step again at the latest, on the clock of `now_us`.
    uint64_t wake_us = 0;
};

// How well the machine kept to the wall clock since begin(), in machine ticks, measured at
// every step before it runs anything.
struct LivePace {
    uint64_t start_us = 0, start_tick = 0; // the wall time and the machine's at begin()
    uint64_t most_behind_ticks = 0; // the wall clock ahead of the machine, at most
    uint64_t most_ahead_ticks = 0; // the machine ahead of the wall clock, at most
    uint64_t stalls = 0; // times the machine carried on from the present after a stall
    uint64_t slices = 0; // slices run
};

class LiveLoop {
public:
    explicit LiveLoop(const LiveLoopOptions& options = {});

    // A session has been started (or a program loaded into the running machine): its
    // machine's present is the wall time `now_us`. Forgets the input still waiting.
    void begin(uint64_t now_us);
    // The user's input, in the order it happened. Ends an idle sleep.
    void push(const InputEvent& e);
    // Runs what is due at `now_us` and says what to do next (see above).
    LiveStep step(uint64_t now_us);
    // The frontend was away on purpose until `now_us` (opening the sound device while the
    // title shows): the machine carries on from then instead of making up the time.
    void resync(uint64_t now_us);

    // The screen as the program shows it, kept up to date at each present: beam lines 0 to
    // 199 carry the picture, all of them their border (pc::Frame).
    const pc::Frame& frame() const { return *frame_; }
    // Which lines and pixels the last present changed.
    const pc::ScreenLines& changed() const { return changed_; }
    // Whether anything has been presented since begin().
    bool shown() const { return shown_; }
    // The speaker's samples (48 kHz, signed 16-bit mono, the raw level) that the last step
    // took, in order; each sample is given once.
    std::span<const int16_t> samples() const { return samples_; }

    // How far the wall clock is ahead of the machine at `now_us` (negative: behind it).
    int64_t lag_ticks(uint64_t now_us) const;
    const LivePace& pace() const { return pace_; }

private:
    uint64_t wall_tick(uint64_t now_us) const;
    uint64_t wall_us_of(uint64_t tick) const;
    void keep_pace(uint64_t now_us);
    uint64_t run_target(uint64_t wall) const;
    uint64_t next_run_us() const;
    uint64_t present_due_us(uint64_t now_us) const;
    bool changed_since_shown() const;
    bool present(uint64_t now_us);
    bool take_samples(uint8_t level_before);

    LiveLoopOptions options_;
    InputQueue input_;
    std::unique_ptr<pc::Frame> frame_;
    pc::ScreenLines changed_ = {};
    std::vector<int16_t> samples_;
    LivePace pace_;

    uint64_t wall_base_us_ = 0; // the wall time of tick_base_
    uint64_t tick_base_ = 0;
    uint64_t lead_until_ = 0; // after input: the machine may run to here at once
    bool fresh_input_ = false; // input went to the machine and nothing was shown since
    bool settling_ = false; // a move went to the machine: its slice ends once it was read
    bool unshown_ = false; // the machine has run since the screen was brought up to date
    bool shown_ = false;
    bool idle_ = false;
    uint64_t last_present_us_ = 0;
    uint64_t last_activity_us_ = 0; // input, a new picture, sound
    int16_t last_level_ = 0; // the last sample taken
};

} // namespace host

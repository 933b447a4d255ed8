// The user's input on its way to the machine: mouse moves, button changes and keys in the
// order they happened, each handed over once the program can have seen the one before.
// The window fills it from its events; a backlog of clicks on one spot is merged.
#pragma once

#include <cstdint>
#include <deque>

#include "host/keys.h"

namespace host {

// UNDO_KEY: Ctrl+Z, Ctrl+Y or Ctrl+Shift+Z, for the queue's undo_key; a key where that does
// not take it. UNDO_BUTTON: an Undo or Redo button beside the screen, for undo_key too, and
// nothing where that does not take it.
enum class InputKind : uint8_t { MOVE, BUTTON, KEY, UNDO_KEY, UNDO_BUTTON };

struct InputEvent {
    InputKind kind = InputKind::MOVE;
    double stylus_x = 0,
           stylus_y = 0; // the mouse as a stylus spot (a move's goal, a change's place)
    int button = 0; // BUTTON: tablet button 0 or 1 ...
    bool down = false; // ... and its new state
    PcKey key; // KEY, and UNDO_KEY's key
    bool redo = false; // UNDO_KEY: Ctrl+Y or Ctrl+Shift+Z; UNDO_BUTTON: Redo
};

// How long the machine holds on before the next event, in its own time:
// - after a button change, until the program has fired the tablet's one-shots
//   HOLD_FIRES times (three readings of both axes, so its button poll has come round since)
//   or, for a program that reads no tablet, for HOLD_MAX_TICKS;
// - before a button change away from the stylus's spot, until the stylus has glided there
//   and the program has read it SETTLE_FIRES / 2 times (its average has settled there), or
//   HOLD_MAX_TICKS after the glide: a press lands where the mouse was, never on the way;
// - after a key, until the program has read it (other keys go on at once), or until it has
//   read none for HOLD_MAX_TICKS.
constexpr uint64_t HOLD_FIRES = 6;
constexpr uint64_t SETTLE_FIRES = 8;
constexpr uint64_t HOLD_MAX_TICKS = 3 * 19'886;

// How fast the stylus glides to a new mouse position, in picture pixels a millisecond on
// either axis (as the paint program's calibration counts them): readings a tablet poll apart
// (2.4 ms at most, and a measurement an interrupt disturbed again) step by less than the
// tablet reader's jump filter drops. No glide lasts longer than GLIDE_MAX_TICKS, so a far
// jump of the mouse arrives within half a frame.
constexpr double GLIDE_PIXELS_PER_MS = 1.6;
constexpr uint64_t GLIDE_MAX_TICKS = 19'886 / 2;

// A run of this many identical clicks or more (one button pressed and let go again and again
// on one spot, nothing else between) that waits in the queue becomes one click, or two when
// the run was even, so that a toggle ends as it would have: a backlog is merged, never
// replayed for seconds.
constexpr int MERGED_RUN_CLICKS = 3;

// One-shot firings at each corner of the tablet sweep: a reading fires them once for each
// axis, and again for an axis that an interrupt disturbed, so six make at least one whole
// reading there even with two repeated.
constexpr uint64_t SWEEP_FIRES = 6;

class InputQueue {
public:
    void push(const InputEvent& e);
    // Hands the machine every event whose turn has come, at the machine's present time, and
    // returns how many went. Called between slices, whenever the program is parked.
    int deliver();
    // Events still waiting for their turn.
    bool empty() const { return events_.empty(); }
    size_t size() const { return events_.size(); }
    // Whether anything waits for the program to run on: events, or the tablet sweep once
    // the program has begun to read the tablet.
    bool waiting() const;
    // When the stylus's last glide ends (or ended), in machine ticks.
    uint64_t glide_end_tick() const { return glide_end_tick_; }
    // Forgets the waiting events, the holds and the sweep: a new program starts.
    void clear();
    // Offers the tablet's far corners to the program's first readings, before the stylus
    // goes where the mouse is: it rests on the spot of picture pixel (0, 0) until the program
    // has fired the one-shots SWEEP_FIRES times, then on that of (319, 199) as long, then
    // glides to the mouse. A program that learns its calibration from the readings learns
    // the tablet's whole range so, and the paint program's calibration spans it already.
    // Moves wait until it is done (the last one counts); presses go on at once, where the
    // stylus is (a title that waits for a press reads no tablet).
    void sweep_tablet();
    bool sweeping() const { return sweep_ != Sweep::NONE; }

    // Given UNDO_KEY and UNDO_BUTTON events in their turn (host/easel.h): true when taken.
    // Null, or false: an UNDO_KEY goes to the machine as its key, an UNDO_BUTTON nowhere.
    bool (*undo_key)(bool redo) = nullptr;

private:
    enum class Blocker : uint8_t { NONE, HOLD, KEY };
    enum class Sweep : uint8_t { NONE, LOW, HIGH };
    bool ready(const InputEvent& next);
    void advance_sweep();
    bool stylus_settled();
    void merge_click_runs();
    void glide_to(double x, double y);

    std::deque<InputEvent> events_; // oldest first
    Blocker blocker_ = Blocker::NONE;
    uint64_t since_tick_ = 0; // when the blocker began
    uint64_t since_fires_ = 0;
    size_t keys_unread_ = 0; // KEY: how many keys waited at the last look
    // Where the stylus goes, when it gets there, and the one-shot count once it was there.
    bool goal_known_ = false;
    double goal_x_ = 0, goal_y_ = 0;
    uint64_t glide_end_tick_ = 0;
    bool arrival_seen_ = true;
    uint64_t arrival_fires_ = 0;
    Sweep sweep_ = Sweep::NONE;
    uint64_t sweep_fires_ = 0; // the one-shot count when the stylus came to its corner
    uint64_t sweep_started_fires_ = 0; // the count when the sweep began
};

} // namespace host

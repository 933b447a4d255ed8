// The user's input on its way to the machine: mouse moves, button changes and keys in the
// order they happened, each handed over once the program can have seen the one before.
// The window fills it from its events; a backlog of clicks on one spot is merged.
#pragma once

#include <cstdint>
#include <deque>

#include "host/keys.h"

namespace host {

// UNDO_KEY: Ctrl+Z, Ctrl+Y or Ctrl+Shift+Z, for the queue's undo_key; a key where that does
// not take it.
enum class InputKind : uint8_t { MOVE, BUTTON, KEY, UNDO_KEY };

struct InputEvent {
    InputKind kind = InputKind::MOVE;
    double stylus_x = 0,
           stylus_y = 0; // the mouse as a stylus spot (a move's goal, a change's place)
    int button = 0; // BUTTON: tablet button 0 or 1 ...
    bool down = false; // ... and its new state
    PcKey key; // KEY, and UNDO_KEY's key
    bool redo = false; // UNDO_KEY: Ctrl+Y or Ctrl+Shift+Z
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

// How fast the stylus glides to a new mouse position, in stylus ticks per machine tick: about
// 1.5 picture pixels a millisecond, so that readings a tablet poll apart (2.5 ms at most)
// step by less than the tablet reader's jump filter drops; no glide lasts longer than
// GLIDE_MAX_TICKS, so a far jump of the mouse arrives within half a frame.
constexpr double GLIDE_SPEED = 1.0 / 200;
constexpr uint64_t GLIDE_MAX_TICKS = 19'886 / 2;

// A run of this many identical clicks or more (one button pressed and let go again and again
// on one spot, nothing else between) that waits in the queue becomes one click, or two when
// the run was even, so that a toggle ends as it would have: a backlog is merged, never
// replayed for seconds.
constexpr int MERGED_RUN_CLICKS = 3;

class InputQueue {
public:
    void push(const InputEvent& e);
    // Hands the machine every event whose turn has come, at the machine's present time, and
    // returns how many went. Called between slices, whenever the program is parked.
    int deliver();
    // Events still waiting for their turn.
    bool empty() const { return events_.empty(); }
    size_t size() const { return events_.size(); }
    // Forgets the waiting events and the holds: a new program starts.
    void clear();

    // Given UNDO_KEY events in their turn (host/easel.h): true when taken. Null, or false:
    // the event goes to the machine as its key.
    bool (*undo_key)(bool redo) = nullptr;

private:
    enum class Blocker : uint8_t { NONE, HOLD, KEY };
    bool ready(const InputEvent& next);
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
};

} // namespace host

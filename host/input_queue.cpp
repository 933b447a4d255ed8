// The input queue: events go to the machine strictly in the order they came, and each one
// waits for what the program must have seen of the one before (a button's new state, a key,
// the stylus at a press's spot), counted in the machine's own time and one-shot firings.
#include "host/input_queue.h"

#include <algorithm>
#include <cmath>

#include "host/tablet_map.h"
#include "machine/machine.h"

namespace host {

namespace {

    bool same_spot(const InputEvent& a, const InputEvent& b)
    {
        return a.stylus_x == b.stylus_x && a.stylus_y == b.stylus_y;
    }

    bool is_change(const InputEvent& e, int button, bool down)
    {
        return e.kind == InputKind::BUTTON && e.button == button && e.down == down;
    }

} // namespace

void InputQueue::push(const InputEvent& e) { events_.push_back(e); }

void InputQueue::clear()
{
    events_.clear();
    blocker_ = Blocker::NONE;
    sweep_ = Sweep::NONE;
    goal_known_ = false;
    arrival_seen_ = true;
    arrival_fires_ = 0;
    glide_end_tick_ = 0;
}

bool InputQueue::waiting() const
{
    return !events_.empty()
        || (sweep_ != Sweep::NONE && pc::game_port_fires() != sweep_started_fires_);
}

void InputQueue::sweep_tablet()
{
    // Where the stylus goes once the sweep is done, unless the mouse moves meanwhile.
    goal_known_ = true;
    goal_x_ = pc::game_port_stylus_x();
    goal_y_ = pc::game_port_stylus_y();
    sweep_ = Sweep::LOW;
    sweep_fires_ = sweep_started_fires_ = pc::game_port_fires();
    pc::game_port_set_stylus(tablet_spot_x(0), tablet_spot_y(0));
    glide_end_tick_ = pc::now();
    arrival_seen_ = true;
}

void InputQueue::advance_sweep()
{
    if (sweep_ == Sweep::NONE || pc::game_port_fires() - sweep_fires_ < SWEEP_FIRES)
        return;
    sweep_fires_ = pc::game_port_fires();
    if (sweep_ == Sweep::LOW) {
        sweep_ = Sweep::HIGH;
        pc::game_port_set_stylus(tablet_spot_x(PICTURE_MAX_X), tablet_spot_y(PICTURE_MAX_Y));
        return;
    }
    sweep_ = Sweep::NONE;
    glide_to(goal_x_, goal_y_);
}

void InputQueue::glide_to(double x, double y)
{
    const uint64_t now = pc::now();
    const double from_x = pc::game_port_stylus_x(), from_y = pc::game_port_stylus_y();
    // The distance in picture pixels, each axis by its stylus ticks a pixel.
    const double pixels = std::max(std::abs(x - from_x) * PICTURE_MAX_X / CALIBRATION_SPAN,
        std::abs(y - from_y) * PICTURE_MAX_Y / CALIBRATION_SPAN);
    constexpr double TICKS_PER_MS = pc::TIMER_HZ / 1'000.0;
    const uint64_t ticks = std::min(
        GLIDE_MAX_TICKS, uint64_t(std::ceil(pixels / GLIDE_PIXELS_PER_MS * TICKS_PER_MS)));
    pc::game_port_glide_stylus(x, y, now, now + ticks);
    goal_known_ = true;
    goal_x_ = x;
    goal_y_ = y;
    glide_end_tick_ = now + ticks;
    arrival_seen_ = false;
}

// The stylus has rested on its goal long enough for the program's average of four readings
// to stand there. The firings are counted from the first look after the glide's end.
bool InputQueue::stylus_settled()
{
    const uint64_t now = pc::now();
    if (now < glide_end_tick_)
        return false;
    if (!arrival_seen_) {
        arrival_seen_ = true;
        arrival_fires_ = pc::game_port_fires();
    }
    return pc::game_port_fires() - arrival_fires_ >= SETTLE_FIRES
        || now - glide_end_tick_ >= HOLD_MAX_TICKS;
}

bool InputQueue::ready(const InputEvent& next)
{
    const uint64_t now = pc::now();
    switch (blocker_) {
    case Blocker::HOLD:
        if (pc::game_port_fires() - since_fires_ < HOLD_FIRES && now - since_tick_ < HOLD_MAX_TICKS)
            return false;
        break;
    case Blocker::KEY: {
        // The keyboard keeps its keys in order by itself; anything else waits for the read.
        // A program that takes its keys one by one (and draws each) is waited for as long
        // as it goes on taking them; one that takes none, HOLD_MAX_TICKS.
        if (next.kind == InputKind::KEY)
            return true;
        const size_t unread = pc::keyboard_unread();
        if (unread < keys_unread_) {
            keys_unread_ = unread;
            since_tick_ = now;
        }
        if (unread > 0 && now - since_tick_ < HOLD_MAX_TICKS)
            return false;
        break;
    }
    case Blocker::NONE:
        break;
    }
    blocker_ = Blocker::NONE;
    if (next.kind != InputKind::BUTTON)
        return true;
    if (sweep_ != Sweep::NONE) {
        // The press lands where the stylus rests; the stylus goes to its spot after the sweep.
        goal_x_ = next.stylus_x;
        goal_y_ = next.stylus_y;
        return true;
    }
    if (!goal_known_ || goal_x_ != next.stylus_x || goal_y_ != next.stylus_y)
        glide_to(next.stylus_x, next.stylus_y);
    return stylus_settled();
}

int InputQueue::deliver()
{
    if (!goal_known_) {
        goal_known_ = true;
        goal_x_ = pc::game_port_stylus_x();
        goal_y_ = pc::game_port_stylus_y();
    }
    advance_sweep();
    merge_click_runs();
    int delivered = 0;
    while (!events_.empty() && ready(events_.front())) {
        const InputEvent& e = events_.front();
        switch (e.kind) {
        case InputKind::MOVE:
            if (sweep_ != Sweep::NONE) {
                goal_x_ = e.stylus_x;
                goal_y_ = e.stylus_y;
            } else {
                glide_to(e.stylus_x, e.stylus_y);
            }
            break;
        case InputKind::BUTTON:
            pc::game_port_set_button(e.button, e.down);
            blocker_ = Blocker::HOLD;
            since_tick_ = pc::now();
            since_fires_ = pc::game_port_fires();
            break;
        case InputKind::UNDO_BUTTON:
            if (undo_key != nullptr)
                undo_key(e.redo);
            break;
        case InputKind::UNDO_KEY:
            if (undo_key != nullptr && undo_key(e.redo))
                break;
            [[fallthrough]];
        case InputKind::KEY:
            pc::keyboard_press(e.key.scan, e.key.character);
            blocker_ = Blocker::KEY;
            since_tick_ = pc::now();
            keys_unread_ = pc::keyboard_unread();
            break;
        }
        events_.pop_front();
        ++delivered;
    }
    return delivered;
}

void InputQueue::merge_click_runs()
{
    if (events_.size() < size_t(2 * MERGED_RUN_CLICKS))
        return;
    std::deque<InputEvent> merged;
    size_t i = 0;
    while (i < events_.size()) {
        const InputEvent& first = events_[i];
        if (!is_change(first, first.button, true)) {
            merged.push_back(events_[i++]);
            continue;
        }
        // Count the clicks of this button on this spot, moves that stay on it aside.
        size_t end = i, clicks = 0;
        for (;;) {
            size_t j = end;
            while (j < events_.size() && events_[j].kind == InputKind::MOVE
                && same_spot(events_[j], first))
                ++j;
            if (j + 1 >= events_.size() || !is_change(events_[j], first.button, true)
                || !same_spot(events_[j], first) || !is_change(events_[j + 1], first.button, false)
                || !same_spot(events_[j + 1], first))
                break;
            end = j + 2;
            ++clicks;
        }
        if (clicks < size_t(MERGED_RUN_CLICKS)) {
            merged.push_back(events_[i++]);
            continue;
        }
        InputEvent up = first;
        up.down = false;
        for (size_t k = 0; k < (clicks % 2 ? 1u : 2u); ++k) {
            merged.push_back(first);
            merged.push_back(up);
        }
        i = end;
    }
    events_.swap(merged);
}

} // namespace host

// The pointer: position, events and keys from the tablet layer, the crosshair drawn in
// exclusive-or at the pointer, the magnified display's relative movement, and the waits
// every screen and tool is built on.
#include "input/pointer.h"

#include "core/program/program.h"
#include "display/video.h"
#include "draw/brush.h"
#include "draw/line.h"
#include "draw/pixel.h"
#include "input/keyboard.h"
#include "input/tablet.h"

PointerState pointer;

namespace {

constexpr int16_t RELATIVE_UNITS_PER_PIXEL = 4; // tablet units per picture pixel when magnified
constexpr uint16_t EDGE_POLLS_PER_PIXEL = 6; // edge scrolling gains a pixel per poll every 6 polls
constexpr uint8_t SPACE_KEY = 0x20; // the character of the Space key event
constexpr uint16_t PRIMARY_UP = 1; // bit 0 of an event's history: the primary button is up now

// One axis of the magnified display's relative movement: `position` follows the tablet
// reading `reading` relative to `reference`, or scrolls while the stylus rests on an edge.
void follow_axis(
    int16_t& position, int16_t reading, int16_t& reference, uint16_t& edge_step, int16_t limit)
{
    int p = position;
    if (reading == limit) {
        p += edge_step / EDGE_POLLS_PER_PIXEL;
        if (p > limit)
            p = limit;
        ++edge_step;
    } else if (reading == 0) {
        p -= edge_step / EDGE_POLLS_PER_PIXEL;
        if (p < 0)
            p = 0;
        ++edge_step;
    } else {
        int d = reading - reference;
        if (d >= RELATIVE_UNITS_PER_PIXEL || d <= -RELATIVE_UNITS_PER_PIXEL) {
            p += d / RELATIVE_UNITS_PER_PIXEL; // truncates towards zero
            if (p < 0)
                p = 0;
            if (p > limit)
                p = limit;
            // A relative move restarts edge scrolling at one pixel per poll.
            edge_step = EDGE_POLLS_PER_PIXEL;
            reference = int16_t(reading & ~(RELATIVE_UNITS_PER_PIXEL - 1));
        }
    }
    position = int16_t(p);
}

bool pointer_moved() { return pointer.x != pointer.prev_x || pointer.y != pointer.prev_y; }

// track_pointer, which with `between_changes` asks the desktop's hook before each poll:
// true when the hook asked for its turn, with the crosshair taken away.
bool track(uint16_t show, bool between_changes)
{
    uint16_t remembered = pointer.event & 0xFF;
    if (show && !(pointer.event & SECONDARY_FLAG))
        crosshair_show();
    bool turn = false;
    do {
        if (between_changes && desktop_hook.wants_turn()) {
            turn = true;
            break;
        }
        poll_input();
    } while (pointer.event == remembered && !pointer_moved());
    crosshair_hide();
    return turn;
}

// Stamps the pointer's shape (entry active_brush, reloaded because draw_shape may have
// loaded another) at (x, y) in the drawing modes crosshair_show has set up.
void stamp_pointer(int16_t x, int16_t y)
{
    select_brush();
    draw.cur_x = x;
    draw.cur_y = y;
    draw_point();
}

} // namespace

void poll_input()
{
    poll_buttons();
    if (pointer.event == EVENT_KEY)
        return;
    read_tablet();
    if (!video.zoom_active) {
        pointer.x = tablet.tablet_x;
        pointer.y = tablet.tablet_y;
        return;
    }
    follow_axis(pointer.x, tablet.tablet_x, pointer.ref_x, pointer.edge_step_x, video.max_x);
    follow_axis(pointer.y, tablet.tablet_y, pointer.ref_y, pointer.edge_step_y, video.max_y);
    if (pointer_moved())
        zoom_follow();
}

void zoom_follow()
{
    int left = pointer.x - ZOOM_COLUMNS / 2;
    if (left < 0)
        left = 0;
    if (left + ZOOM_COLUMNS - 1 > video.max_x)
        left = video.max_x - (ZOOM_COLUMNS - 1);
    int top = pointer.y - ZOOM_ROWS / 2;
    if (top < 0)
        top = 0;
    if (top + ZOOM_ROWS - 1 > video.max_y)
        top = video.max_y - (ZOOM_ROWS - 1);
    draw.zoom_left = int16_t(left);
    draw.zoom_top = int16_t(top);
    refresh_zoom_view(draw.zoom_left, draw.zoom_top);
}

void set_zoom_reference()
{
    pointer.ref_x = tablet.tablet_x;
    pointer.ref_y = tablet.tablet_y;
}

void crosshair_show()
{
    if (!pointer.crosshair_visible) {
        pointer.saved_xor_mode = draw.xor_mode;
        pointer.saved_brush_on = brush.brush_on;
        pointer.saved_mirror_active = draw.mirror_active;
        pointer.saved_spray_active = draw.spray_active;
        draw.xor_mode = 1;
        brush.brush_on = 1;
        draw.mirror_active = 0;
        draw.spray_active = 0;
        stamp_pointer(pointer.x, pointer.y);
    } else if (pointer_moved()) {
        // The magnified view was redrawn by the move, which took the old crosshair away.
        if (!video.zoom_active)
            stamp_pointer(pointer.prev_x, pointer.prev_y);
        stamp_pointer(pointer.x, pointer.y);
    }
    pointer.crosshair_visible = 1;
    pointer.prev_x = pointer.x;
    pointer.prev_y = pointer.y;
}

void crosshair_hide()
{
    if (!pointer.crosshair_visible)
        return;
    if (!video.zoom_active)
        stamp_pointer(pointer.prev_x, pointer.prev_y);
    else if (!pointer_moved())
        zoom_follow();
    pointer.crosshair_visible = 0;
    draw.xor_mode = pointer.saved_xor_mode;
    brush.brush_on = pointer.saved_brush_on;
    draw.mirror_active = pointer.saved_mirror_active;
    draw.spray_active = pointer.saved_spray_active;
}

void track_pointer(uint16_t show) { track(show, false); }

uint16_t tool_wait(uint16_t how)
{
    // A key or secondary press that ended an earlier wait must not end this one.
    pointer.event &= uint16_t(~(EVENT_KEY | SECONDARY_FLAG));
    for (;;) {
        // While the primary button is down a stroke is under way, whatever the wait.
        const bool between_changes = (how & WAIT_BETWEEN_CHANGES) && (pointer.event & PRIMARY_UP)
            && desktop_hook.wants_turn != nullptr && desktop_hook.take_turn != nullptr;
        if (track(how & WAIT_NO_CROSSHAIR ? 0 : 1, between_changes)) {
            desktop_hook.take_turn(TURN_ASKED);
            continue;
        }
        if (between_changes
            && (pointer.event == EVENT_PRESSED || pointer.event == EVENT_SECONDARY
                || (pointer.event & EVENT_KEY)))
            desktop_hook.take_turn(TURN_WAIT_ENDS);
        if (pointer.event == EVENT_SECONDARY) {
            make_space_event();
            return 0;
        }
        if (pointer.event & EVENT_KEY)
            return 0;
        if (how & WAIT_CHANGE)
            return 1;
        if (pointer.event == EVENT_PRESSED) {
            click_sound();
            return 1;
        }
    }
}

void get_event() { tool_wait(WAIT_PRESS); }

uint16_t wait_press() { return tool_wait(WAIT_PRESS | WAIT_BETWEEN_CHANGES); }

void make_space_event()
{
    pointer.event = EVENT_KEY;
    pointer.key = SPACE_KEY;
}

uint16_t is_space_event() { return (pointer.event & EVENT_KEY) && pointer.key == SPACE_KEY; }

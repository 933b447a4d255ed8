// The tablet's stylus as two one-shot durations that move linearly between the host's
// samples, and the one-shots' end ticks, taken from the position at the moment of firing.
#include "machine/game_port.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "machine/core.h"
#include "machine/devices.h"

namespace pc {

namespace {

    struct StylusMotion {
        double from_x = GAME_PORT_REST_TICKS, from_y = GAME_PORT_REST_TICKS; // up to `start_tick`
        double to_x = GAME_PORT_REST_TICKS, to_y = GAME_PORT_REST_TICKS; // from `end_tick` on
        uint64_t start_tick = 0, end_tick = 0;
    };

    // The whole ticks a one-shot runs for an axis at `ticks`: at least a tick (a one-shot
    // always runs) and at most an hour (no overflow).
    uint64_t one_shot_ticks(double ticks)
    {
        return uint64_t(
            std::ceil(std::min(std::max(GAME_PORT_MIN_AXIS_TICKS, ticks), 3600.0 * TIMER_HZ)));
    }

    struct GamePortState {
        StylusMotion stylus;
        // The one-shots' ticks where the stylus comes to rest, at the end of its motion: a
        // stylus that does not move fires the same ones every time.
        uint64_t rest_ticks_x = one_shot_ticks(GAME_PORT_REST_TICKS);
        uint64_t rest_ticks_y = one_shot_ticks(GAME_PORT_REST_TICKS);
        // A one-shot reads 1 before its end. The clock moves in whole ticks, so the end of a
        // duration of d ticks is kept as the whole tick ceil(fire + d): the same reads.
        std::array<uint64_t, 2> axis_end_tick = { 0, 0 };
        uint64_t last_end_tick = 0; // the later of the two
        std::array<bool, 2> button_down = { false, false };
        uint8_t idle_bits = 0xF0; // what the port reads with both axes done
        uint64_t reads = 0; // since power-on
        uint64_t fires = 0; // writes to the port since power-on
        uint64_t rest_fires_left = 0; // the watch on fires at rest: how many more, 0 off
    };

    GamePortState game_port;

    double along(double from, double to, uint64_t start, uint64_t end, uint64_t t)
    {
        if (t <= start)
            return from;
        if (t >= end)
            return to;
        return from + (to - from) * double(t - start) / double(end - start);
    }

    double stylus_x_at(uint64_t t)
    {
        const StylusMotion& m = game_port.stylus;
        return along(m.from_x, m.to_x, m.start_tick, m.end_tick, t);
    }

    double stylus_y_at(uint64_t t)
    {
        const StylusMotion& m = game_port.stylus;
        return along(m.from_y, m.to_y, m.start_tick, m.end_tick, t);
    }

} // namespace

void game_port_reset() { game_port = {}; }

uint64_t game_port_reads() { return game_port.reads; }

uint8_t game_port_read(uint16_t)
{
    // The tablet reader polls this port in its busy waits: keep the usual case short.
    ++game_port.reads;
    uint64_t t = clock_now();
    if (t >= game_port.last_end_tick)
        return game_port.idle_bits;
    return uint8_t(game_port.idle_bits | (t < game_port.axis_end_tick[0] ? 0x01 : 0)
        | (t < game_port.axis_end_tick[1] ? 0x02 : 0));
}

uint64_t game_port_steady_until(uint16_t, uint8_t mask)
{
    // The buttons change only while the program is parked, which ends any wait on the port.
    uint64_t t = clock_now();
    if (t >= game_port.last_end_tick)
        return NEVER;
    uint64_t next = NEVER;
    for (size_t axis = 0; axis < game_port.axis_end_tick.size(); ++axis)
        if ((mask & (1 << axis)) && game_port.axis_end_tick[axis] > t)
            next = std::min(next, game_port.axis_end_tick[axis]);
    return next;
}

void game_port_write(uint16_t, uint8_t)
{
    ++game_port.fires;
    uint64_t t = clock_now();
    // Where along() gives the motion's end: past its start, at or past its end.
    const bool at_rest = t > game_port.stylus.start_tick && t >= game_port.stylus.end_tick;
    game_port.axis_end_tick[0]
        = t + (at_rest ? game_port.rest_ticks_x : one_shot_ticks(stylus_x_at(t)));
    game_port.axis_end_tick[1]
        = t + (at_rest ? game_port.rest_ticks_y : one_shot_ticks(stylus_y_at(t)));
    game_port.last_end_tick = std::max(game_port.axis_end_tick[0], game_port.axis_end_tick[1]);
    if (game_port.rest_fires_left > 0 && t >= game_port.stylus.end_tick
        && --game_port.rest_fires_left == 0)
        request_park();
}

void game_port_set_stylus(double x_ticks, double y_ticks)
{
    game_port.stylus = { .from_x = x_ticks, .from_y = y_ticks, .to_x = x_ticks, .to_y = y_ticks };
    game_port.rest_ticks_x = one_shot_ticks(x_ticks);
    game_port.rest_ticks_y = one_shot_ticks(y_ticks);
}

void game_port_glide_stylus(double x_ticks, double y_ticks, uint64_t start_tick, uint64_t end_tick)
{
    StylusMotion m = { .from_x = stylus_x_at(start_tick),
        .from_y = stylus_y_at(start_tick),
        .to_x = x_ticks,
        .to_y = y_ticks,
        .start_tick = start_tick,
        .end_tick = std::max(start_tick, end_tick) };
    game_port.stylus = m;
    game_port.rest_ticks_x = one_shot_ticks(x_ticks);
    game_port.rest_ticks_y = one_shot_ticks(y_ticks);
}

void game_port_set_button(int button, bool down)
{
    if (button != 0 && button != 1)
        return;
    game_port.button_down[size_t(button)] = down;
    game_port.idle_bits = uint8_t(
        0xC0 | (game_port.button_down[0] ? 0 : 0x10) | (game_port.button_down[1] ? 0 : 0x20));
}

uint64_t game_port_fires() { return game_port.fires; }

void game_port_watch_rest_fires(uint64_t count) { game_port.rest_fires_left = count; }

double game_port_stylus_x() { return stylus_x_at(now()); }

double game_port_stylus_y() { return stylus_y_at(now()); }

} // namespace pc

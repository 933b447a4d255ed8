// The 8253 timer's channels 0 and 2. A channel remembers when it last started counting
// and how far it had counted before; its count and OUT at any tick follow from that, and
// channel 0 books its next output edge as the core's TIMER deadline.
#include "machine/pit.h"

#include <array>

#include "machine/core.h"
#include "machine/devices.h"

namespace pc {

namespace {

    constexpr uint8_t MODE_ONCE = 0; // modes 0, 1, 4, 5: count down once, OUT high at the end
    constexpr uint8_t MODE_SQUARE = 3; // modes 2, 3: repeat, OUT a square wave of period N

    constexpr uint8_t ACCESS_LATCH = 0;
    constexpr uint8_t ACCESS_LOW = 1;
    constexpr uint8_t ACCESS_HIGH = 2;
    constexpr uint8_t ACCESS_LOW_HIGH = 3;

    struct PitChannel {
        uint8_t mode = MODE_SQUARE;
        uint8_t access = ACCESS_LOW_HIGH;
        uint32_t reload = 65'536; // the count written; 0 stands for 65,536
        bool loaded = true; // a count has been written since the control word
        bool gate = true;
        uint64_t since_tick = 0; // when counting last started or resumed
        uint64_t counted_before = 0; // ticks counted before `since_tick` (a paused mode 0)
        bool write_high_next = false; // low-then-high access: the next write is the high byte
        uint8_t low_byte = 0;
        bool read_high_next = false; // low-then-high access: the next read is the high byte
        bool latched = false;
        uint16_t latch = 0;
        uint64_t next_edge_tick = NEVER; // channel 0: when OUT next rises (IRQ 0)
    };

    struct PitState {
        // Channel 0 as the BIOS leaves it: mode 3, count 65,536, about 18.2 Hz.
        PitChannel channel0 = { .next_edge_tick = 65'536 };
        // Channel 2 with the BIOS's beep setting (mode 3, count 1,331) and its gate low.
        PitChannel channel2 = { .reload = 1'331, .gate = false };
    };

    PitState pit;

    uint64_t counted(const PitChannel& c, uint64_t t)
    {
        uint64_t n = c.counted_before;
        if (c.loaded && c.gate)
            n += t - c.since_tick;
        return n;
    }

    uint16_t count_at(const PitChannel& c, uint64_t t)
    {
        uint64_t n = counted(c, t);
        if (c.mode == MODE_ONCE)
            return uint16_t((c.reload - n) & 0xFFFF); // wraps on past 0 after the terminal count
        // Mode 3 counts down by two in each half period.
        uint32_t half = (c.reload + 1) / 2;
        uint32_t phase = uint32_t(n % c.reload);
        if (phase >= half)
            phase -= half;
        return uint16_t((c.reload - 2 * phase) & 0xFFFF);
    }

    bool out_at(const PitChannel& c, uint64_t t)
    {
        if (c.mode == MODE_ONCE)
            return c.loaded && counted(c, t) >= c.reload;
        if (!c.gate || !c.loaded)
            return true; // a low gate holds OUT high in mode 3
        return counted(c, t) % c.reload < (c.reload + 1) / 2;
    }

    void schedule_channel0()
    {
        PitChannel& c = pit.channel0;
        c.next_edge_tick = c.loaded ? c.since_tick + c.reload : NEVER;
        event_at(Event::TIMER, c.next_edge_tick);
    }

    void channel_changed(int index)
    {
        if (index == 0)
            schedule_channel0();
        else
            speaker_update();
    }

    void load_count(PitChannel& c, uint32_t value)
    {
        c.reload = value == 0 ? 65'536 : value;
        if (c.mode == MODE_SQUARE && c.reload < 2)
            c.reload = 2; // a period of one tick would be a constant level; keep it a wave
        c.loaded = true;
        c.counted_before = 0;
        c.since_tick = clock_now();
    }

    void write_control(PitChannel& c, uint8_t value)
    {
        uint8_t access = uint8_t((value >> 4) & 3);
        if (access == ACCESS_LATCH) {
            if (!c.latched) {
                c.latch = count_at(c, clock_now());
                c.latched = true;
                c.read_high_next = false;
            }
            return;
        }
        uint8_t mode = uint8_t((value >> 1) & 7);
        c.mode = (mode == 2 || mode == 3 || mode == 6 || mode == 7) ? MODE_SQUARE : MODE_ONCE;
        c.access = access;
        c.write_high_next = false;
        c.read_high_next = false;
        c.latched = false;
        // A control word stops the channel until its count is written.
        c.loaded = false;
        c.counted_before = 0;
        c.since_tick = clock_now();
    }

    void write_count(PitChannel& c, uint8_t value)
    {
        switch (c.access) {
        case ACCESS_LOW:
            load_count(c, value);
            break;
        case ACCESS_HIGH:
            load_count(c, uint32_t(value) << 8);
            break;
        default:
            if (!c.write_high_next) {
                c.low_byte = value;
                c.write_high_next = true;
                if (c.mode == MODE_ONCE) {
                    // Writing the first byte stops a one-shot count until the second arrives.
                    c.counted_before = counted(c, clock_now());
                    c.loaded = false;
                }
            } else {
                c.write_high_next = false;
                load_count(c, uint32_t(c.low_byte) | (uint32_t(value) << 8));
            }
            break;
        }
    }

    uint8_t read_count(PitChannel& c)
    {
        uint16_t value = c.latched ? c.latch : count_at(c, clock_now());
        uint8_t byte = 0;
        switch (c.access) {
        case ACCESS_LOW:
            byte = uint8_t(value & 0xFF);
            c.latched = false;
            break;
        case ACCESS_HIGH:
            byte = uint8_t(value >> 8);
            c.latched = false;
            break;
        default:
            if (!c.read_high_next) {
                byte = uint8_t(value & 0xFF);
                c.read_high_next = true;
            } else {
                byte = uint8_t(value >> 8);
                c.read_high_next = false;
                c.latched = false;
            }
            break;
        }
        return byte;
    }

    PitChannel* channel_of_port(uint16_t port)
    {
        switch (port & 3) {
        case 0:
            return &pit.channel0;
        case 2:
            return &pit.channel2;
        default:
            return nullptr;
        }
    }

} // namespace

void pit_reset()
{
    pit = {};
    event_at(Event::TIMER, pit.channel0.next_edge_tick);
}

uint8_t pit_read(uint16_t port)
{
    PitChannel* c = channel_of_port(port);
    return c ? read_count(*c) : 0xFF;
}

void pit_write(uint16_t port, uint8_t value)
{
    if ((port & 3) == 3) {
        int index = value >> 6;
        if (index != 0 && index != 2)
            return;
        PitChannel& c = index == 0 ? pit.channel0 : pit.channel2;
        bool latch_only = ((value >> 4) & 3) == ACCESS_LATCH;
        write_control(c, value);
        if (!latch_only)
            channel_changed(index);
        return;
    }
    PitChannel* c = channel_of_port(port);
    if (!c)
        return;
    write_count(*c, value);
    channel_changed(c == &pit.channel0 ? 0 : 2);
}

void pit_event()
{
    PitChannel& c = pit.channel0;
    if (!c.loaded || c.next_edge_tick > clock_now()) {
        event_at(Event::TIMER, c.next_edge_tick);
        return;
    }
    pic_raise(0);
    if (c.mode == MODE_SQUARE) {
        c.next_edge_tick += c.reload;
    } else {
        c.next_edge_tick = NEVER; // after the terminal count OUT stays high: no more edges
    }
    event_at(Event::TIMER, c.next_edge_tick);
}

bool pit_channel2_output() { return out_at(pit.channel2, clock_now()); }

void pit_set_channel2_gate(bool high)
{
    PitChannel& c = pit.channel2;
    if (c.gate == high)
        return;
    uint64_t t = clock_now();
    if (high) {
        // A rising gate restarts a mode 3 wave and resumes a paused mode 0 count.
        if (c.mode == MODE_SQUARE)
            c.counted_before = 0;
    } else {
        c.counted_before = counted(c, t);
    }
    c.gate = high;
    c.since_tick = t;
    speaker_update();
}

Out2Wave pit_channel2_wave()
{
    const PitChannel& c = pit.channel2;
    uint64_t t = clock_now();
    if (c.mode == MODE_SQUARE) {
        if (!c.gate || !c.loaded)
            return { .kind = Out2Wave::CONSTANT, .level = true };
        return { .kind = Out2Wave::SQUARE, .origin_tick = c.since_tick, .period_ticks = c.reload };
    }
    if (!c.loaded)
        return { .kind = Out2Wave::CONSTANT, .level = false };
    uint64_t n = counted(c, t);
    if (n >= c.reload)
        return { .kind = Out2Wave::CONSTANT, .level = true };
    if (!c.gate)
        return { .kind = Out2Wave::CONSTANT, .level = false };
    return { .kind = Out2Wave::STEP, .level = false, .edge_tick = t + (c.reload - n) };
}

} // namespace pc

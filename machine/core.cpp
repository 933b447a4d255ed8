// The machine's core: the virtual clock and its deadlines, the interrupt flag, the 8259
// interrupt controller, the vector table, the port table and power-on. The chips are in
// their own files; this file decides when they are called.
#include "machine/core.h"

#include <algorithm>
#include <array>
#include <bit>

#include "machine/devices.h"

namespace pc {

CoreClock core_clock;

namespace {

    // 8259 registers (ports 0x20 and 0x21):
    //   IRR  requested lines, set by a chip's edge, cleared when the CPU takes the interrupt
    //   ISR  lines in service, set when taken, cleared by the end-of-interrupt command 0x20
    //   IMR  masked lines (port 0x21)
    // Priority: IRQ 0 highest. A line is held while it or a higher one is in service.
    struct PicState {
        uint8_t irr = 0;
        uint8_t isr = 0;
        uint8_t imr = 0;
        uint8_t read_isr = 0; // OCW3: next read of port 0x20 gives ISR (else IRR)
    };

    struct CoreState {
        uint64_t run_limit = NEVER;
        std::array<uint64_t, size_t(Event::COUNT)> events = { NEVER, NEVER, NEVER, NEVER };
        bool interrupt_flag = true;
        bool end_requested = false;
        bool park_requested = false; // a chip asked to end the slice here
        bool serving = false; // inside serve(): no re-entry for events
        uint32_t delay_cycle_remainder = 0; // CPU cycles of delay loops not yet a tick
        PicState pic;
        std::array<InterruptVector, 256> vectors = {};
        std::array<uint8_t, 256> psp = {};
        std::string console;
    };

    CoreState core;
    ParkHook park_hook = nullptr;
    MachineConfig config;

    // Set by the tests that prove port_wait's shortcut: every read is then made. Kept across
    // power-on, so that a test can choose before its session starts.
    bool single_reads = false;
    TraceHook trace_hook = nullptr;

    void trace(TraceKind kind, uint16_t port, uint8_t value, uint32_t count = 0)
    {
        if (trace_hook)
            trace_hook({ .kind = kind,
                .tick = core_clock.tick,
                .port = port,
                .value = value,
                .count = count });
    }

    constexpr uint16_t DATA_SEGMENT = 0x1000;

    void update_deadline()
    {
        uint64_t d = core.run_limit;
        for (uint64_t t : core.events)
            d = std::min(d, t);
        core_clock.next_deadline = d;
    }

    // The highest-priority line that may be taken now, or -1: a requested, unmasked line
    // above the highest one in service (a line in service holds itself and all below it).
    int pic_next_irq()
    {
        const unsigned ready = core.pic.irr & ~core.pic.imr & 0xFFu;
        if (ready == 0)
            return -1;
        const unsigned isr = core.pic.isr;
        const unsigned above_service = isr ? (isr & (0u - isr)) - 1 : 0xFFu;
        const unsigned may = ready & above_service;
        return may ? std::countr_zero(may) : -1;
    }

    void update_pending()
    {
        core_clock.interrupt_pending = core.interrupt_flag && pic_next_irq() >= 0;
    }

    void take_interrupts()
    {
        while (core.interrupt_flag) {
            int irq = pic_next_irq();
            if (irq < 0)
                break;
            uint8_t bit = uint8_t(1 << irq);
            core.pic.irr = uint8_t(core.pic.irr & ~bit);
            core.pic.isr = uint8_t(core.pic.isr | bit);
            Registers r;
            bool saved_flag = core.interrupt_flag;
            core.interrupt_flag = false;
            update_pending();
            trace(TraceKind::INTERRUPT, 0, uint8_t(irq));
            InterruptRoutine routine = core.vectors[8 + irq].routine;
            if (routine)
                routine(r);
            core.interrupt_flag = saved_flag; // IRET pops the flags
            update_pending();
        }
    }

    // Everything that falls due at the current clock: chip events, the run limit, interrupts.
    void serve()
    {
        if (!core.serving) {
            core.serving = true;
            for (size_t i = 0; i < core.events.size(); ++i) {
                if (core.events[i] <= core_clock.tick) {
                    core.events[i] = NEVER;
                    update_deadline();
                    switch (Event(i)) {
                    case Event::TIMER:
                        pit_event();
                        break;
                    case Event::KEYBOARD:
                        keyboard_event();
                        break;
                    case Event::FRAME:
                        video_frame_event();
                        break;
                    case Event::VIDEO_WATCH:
                        video_watch_event();
                        break;
                    case Event::COUNT:
                        break;
                    }
                }
            }
            core.serving = false;
        }
        if (core.end_requested)
            throw SessionEnded {};
        const bool park = core_clock.tick >= core.run_limit || core.park_requested;
        core.park_requested = false;
        if (park)
            park_now();
        take_interrupts();
    }

    // ---- port table ------------------------------------------------------------------------

    using PortRead = uint8_t (*)(uint16_t);
    using PortWrite = void (*)(uint16_t, uint8_t);
    using PortSteady = uint64_t (*)(uint16_t, uint8_t);
    // `steady`, where a chip has it, answers right after a read: the first tick at which reading
    // the port again may give another value in the bits of a mask, if nothing is written
    // meanwhile. port_wait counts the reads before that tick instead of making them.
    struct PortRange {
        uint16_t first, last;
        PortRead read;
        PortWrite write;
        PortSteady steady;
    };

    uint64_t never_changes(uint16_t, uint8_t) { return NEVER; }

    // clang-format off
constexpr PortRange PORT_TABLE[] = {
    {0x020, 0x021, pic_read,         pic_write,         nullptr},
    {0x040, 0x043, pit_read,         pit_write,         nullptr},
    {0x060, 0x060, keyboard_read,    nullptr,           nullptr},
    {0x061, 0x061, system_port_read, system_port_write, nullptr},
    {0x201, 0x201, game_port_read,   game_port_write,   game_port_steady_until},
    {0x3D8, 0x3DF, video_read,       video_write,       video_steady_until},
};
    // clang-format on

    // The PC decodes ten address bits on the I/O bus; a 1,024-entry lookup built from the table.
    // A port nothing answers reads 0xFF for ever.
    struct PortLookup {
        std::array<PortRead, 1024> read = {};
        std::array<PortWrite, 1024> write = {};
        std::array<PortSteady, 1024> steady = {};
    };

    constexpr PortLookup make_port_lookup()
    {
        PortLookup l;
        l.steady.fill(never_changes);
        for (const PortRange& range : PORT_TABLE)
            for (unsigned p = range.first; p <= range.last; ++p) {
                l.read[p] = range.read;
                l.write[p] = range.write;
                l.steady[p] = range.steady;
            }
        return l;
    }
    constexpr PortLookup PORTS = make_port_lookup();

} // namespace

// ---- the core's own API ------------------------------------------------------------------

void event_at(Event e, uint64_t tick)
{
    core.events[size_t(e)] = tick;
    update_deadline();
}

void request_park() { core.park_requested = true; }

void park_now()
{
    if (core.end_requested)
        throw SessionEnded {};
    if (!park_hook)
        return;
    park_hook();
    if (core.end_requested)
        throw SessionEnded {};
}

void advance_through_deadlines(uint32_t ticks)
{
    uint64_t remaining = ticks;
    for (;;) {
        uint64_t clock = core_clock.tick;
        uint64_t room = core_clock.next_deadline > clock ? core_clock.next_deadline - clock : 0;
        if (!core_clock.interrupt_pending && remaining < room) {
            core_clock.tick += remaining;
            return;
        }
        uint64_t step = std::min(remaining, room);
        core_clock.tick += step;
        remaining -= step;
        // An interrupt taken here runs its own machine calls; the time it takes does not
        // count towards this call's cost, as a delay loop resumes after the handler.
        serve();
        if (remaining == 0)
            return;
    }
}

void pic_raise(int irq)
{
    core.pic.irr = uint8_t(core.pic.irr | (1 << irq));
    update_pending();
}

void pic_lower(int irq)
{
    core.pic.irr = uint8_t(core.pic.irr & ~(1 << irq));
    update_pending();
}

uint8_t pic_read(uint16_t port)
{
    if (port == 0x21)
        return core.pic.imr;
    return core.pic.read_isr ? core.pic.isr : core.pic.irr;
}

void pic_write(uint16_t port, uint8_t value)
{
    if (port == 0x21) {
        core.pic.imr = value;
    } else if (value == 0x20) {
        // Non-specific end of interrupt: the highest line in service is done.
        for (int irq = 0; irq < 8; ++irq)
            if (core.pic.isr & (1 << irq)) {
                core.pic.isr = uint8_t(core.pic.isr & ~(1 << irq));
                break;
            }
    } else if ((value & 0x18) == 0x08) {
        core.pic.read_isr = (value & 0x03) == 0x03; // OCW3 read register command
    }
    update_pending();
}

// ---- pc.h --------------------------------------------------------------------------------

namespace {

    uint8_t read_port(uint16_t port)
    {
        PortRead read = PORTS.read[port & 0x3FF];
        return read ? read(port) : 0xFF;
    }

    void write_port(uint16_t port, uint8_t value)
    {
        PortWrite write = PORTS.write[port & 0x3FF];
        if (write)
            write(port, value);
    }

    // The port calls that meet a deadline, the run limit, an interrupt or a trace: apart
    // from the usual case, which is then a test, an addition and a jump to the chip.
    [[gnu::noinline]] uint8_t port_in_served(uint16_t port)
    {
        advance_through_deadlines(PORT_COST_TICKS);
        return read_port(port);
    }

    [[gnu::noinline]] void port_out_served(uint16_t port, uint8_t value)
    {
        advance(PORT_COST_TICKS);
        trace(TraceKind::PORT_WRITE, port, value);
        write_port(port, value);
    }

} // namespace

uint8_t port_in(uint16_t port)
{
    if (core_clock.interrupt_pending
        || core_clock.tick + PORT_COST_TICKS >= core_clock.next_deadline) [[unlikely]]
        return port_in_served(port);
    core_clock.tick += PORT_COST_TICKS;
    return read_port(port);
}

void port_out(uint16_t port, uint8_t value)
{
    if (core_clock.interrupt_pending || trace_hook
        || core_clock.tick + PORT_COST_TICKS >= core_clock.next_deadline) [[unlikely]]
        return port_out_served(port, value);
    core_clock.tick += PORT_COST_TICKS;
    write_port(port, value);
}

namespace {

    // The loop of port_wait and port_wait_while: reads `port` until `done` takes the value of
    // its bits under `mask`, at most `limit` reads, counting the reads that found otherwise.
    template <typename Done>
    uint32_t wait_reads(uint16_t port, uint8_t mask, uint32_t limit, uint8_t& seen, Done done)
    {
        const PortSteady steady = PORTS.steady[port & 0x3FF];
        uint32_t count = 0;
        while (count < limit) {
            seen = port_in(port);
            if (done(seen))
                break;
            ++count;
            if (single_reads || !steady || core_clock.interrupt_pending)
                continue;
            // The next reads fall at tick + cost, tick + 2 cost, ...: each finds the same value
            // while it comes before the tick `steady` names, and is a plain addition to the
            // clock while it comes before the next deadline (advance's fast path). Those are
            // counted at once; the first read past either is made in full.
            const uint64_t tick = core_clock.tick;
            const uint64_t stop = std::min(steady(port, mask), core_clock.next_deadline);
            if (stop <= tick + PORT_COST_TICKS)
                continue;
            const uint64_t reads
                = std::min<uint64_t>((stop - tick - 1) / PORT_COST_TICKS, limit - count);
            core_clock.tick += reads * PORT_COST_TICKS;
            count += uint32_t(reads);
        }
        return count;
    }

} // namespace

uint32_t port_wait(uint16_t port, uint8_t mask, uint8_t until, uint32_t limit)
{
    uint8_t seen = 0;
    const uint32_t count = wait_reads(
        port, mask, limit, seen, [=](uint8_t value) { return (value & mask) == until; });
    trace(TraceKind::PORT_WAIT, port, mask, count);
    return count;
}

uint32_t port_wait_while(uint16_t port, uint8_t mask, uint8_t from, uint32_t limit, uint8_t& seen)
{
    const uint32_t count = wait_reads(
        port, mask, limit, seen, [=](uint8_t value) { return (value & mask) != from; });
    trace(TraceKind::PORT_WAIT, port, mask, count);
    return count;
}

void disable_interrupts()
{
    advance(PORT_COST_TICKS);
    core.interrupt_flag = false;
    core_clock.interrupt_pending = false; // no line is taken with the flag clear
}

void enable_interrupts()
{
    core.interrupt_flag = true;
    update_pending();
    advance(PORT_COST_TICKS);
}

bool interrupts_enabled() { return core.interrupt_flag; }

InterruptVector get_vector(uint8_t n) { return core.vectors[n]; }

void set_vector(uint8_t n, InterruptVector v) { core.vectors[n] = v; }

void interrupt(uint8_t n, Registers& r)
{
    advance(PORT_COST_TICKS);
    bool saved_flag = core.interrupt_flag;
    core.interrupt_flag = false;
    core_clock.interrupt_pending = false; // no line is taken with the flag clear
    InterruptRoutine routine = core.vectors[n].routine;
    if (routine)
        routine(r);
    core.interrupt_flag = saved_flag;
    update_pending();
}

void call_vector(uint8_t n, Registers& r) { interrupt(n, r); }

uint8_t* program_segment_prefix() { return core.psp.data(); }

uint16_t data_segment_paragraph() { return DATA_SEGMENT; }

void cpu_delay(uint32_t turns)
{
    // 17 CPU cycles per turn; the CPU clock is 4 times the timer clock (4.77 MHz).
    uint64_t cycles = uint64_t(turns) * 17 + core.delay_cycle_remainder;
    core.delay_cycle_remainder = uint32_t(cycles % 4);
    uint64_t ticks = cycles / 4;
    while (ticks > 0) {
        uint32_t step = uint32_t(std::min<uint64_t>(ticks, 1u << 30));
        advance(step);
        ticks -= step;
    }
}

// ---- machine.h ---------------------------------------------------------------------------

void machine_power_on(const MachineConfig& c)
{
    config = c;
    core = {};
    core_clock = {};
    update_deadline();
    pit_reset();
    system_port_reset();
    speaker_reset();
    keyboard_reset();
    game_port_reset();
    video_reset();
    bios_reset(config);
    dos_reset(config);
    printer_reset(config);
    machine_load_program();
}

void machine_end_session()
{
    dos_end_session();
    printer_end_session();
}

void machine_load_program()
{
    core.psp = {};
    core.psp[0] = 0xCD; // INT 20h at the start of every program segment prefix
    core.psp[1] = 0x20;
    // Word at offset 2: the segment just past the program's memory (all of RAM).
    uint32_t top = uint32_t(config.memory_kb) * 64;
    core.psp[2] = uint8_t(top & 0xFF);
    core.psp[3] = uint8_t(top >> 8);
    core.interrupt_flag = true;
    core.end_requested = false;
    update_pending();
    dos_load_program();
}

const MachineConfig& machine_config() { return config; }

uint64_t now() { return core_clock.tick; }

uint64_t input_polls() { return game_port_reads() + game_port_fires() + bios_keyboard_calls(); }

void set_park_hook(ParkHook hook) { park_hook = hook; }

void port_wait_by_single_reads(bool on) { single_reads = on; }

void set_trace_hook(TraceHook hook) { trace_hook = hook; }

void set_run_limit(uint64_t tick)
{
    core.run_limit = tick;
    update_deadline();
}

uint64_t run_limit() { return core.run_limit; }

void request_session_end()
{
    core.end_requested = true;
    core.run_limit = 0;
    update_deadline();
}

bool session_end_requested() { return core.end_requested; }

std::string console_take_text()
{
    std::string text;
    text.swap(core.console);
    return text;
}

void console_write(char c) { core.console.push_back(c); }

} // namespace pc

// The PC services that the system calls: I/O ports, the interrupt flag and the vector
// table, video memory, BIOS and DOS software interrupts, and the CPU delay loop.
// This is the only machine header the system includes. Every routine here is a machine
// call: it advances the virtual clock by a small fixed cost, and an interrupt that has
// fallen due is taken inside it while the interrupt flag is set.
#pragma once

#include <cstdint>

namespace pc {

constexpr uint32_t TIMER_HZ = 1'193'182; // ticks per second of the virtual clock
constexpr uint32_t FRAME_TICKS = 19'886; // one 60 Hz video frame
constexpr uint32_t FRAME_LINES = 262; // scan lines per frame, beam line 0 = picture row 0
// The picture of the 16-colour graphics mode the programs draw in: SCREEN_WIDTH pixels on
// each of beam lines 0 to SCREEN_HEIGHT - 1. Said here once, for the machine's frames, the
// system and the hosts.
constexpr uint16_t SCREEN_WIDTH = 320;
constexpr uint16_t SCREEN_HEIGHT = 200;
constexpr uint16_t VIDEO_SEGMENT = 0xB800;
constexpr uint32_t VIDEO_BYTES = 32'768;

// The I/O ports of the PC that the programs drive. The bits of a port that one file alone
// uses are described there (display/raster.h, display/video.h, input/tablet.cpp).
constexpr uint16_t INTERRUPT_CONTROLLER_PORT = 0x20; // write 0x20: end of interrupt
constexpr uint16_t TIMER_0_PORT = 0x40; // timer channel 0: IRQ 0, the raster split
constexpr uint16_t TIMER_2_PORT = 0x42; // timer channel 2: the tablet's axis timing
constexpr uint16_t TIMER_CONTROL_PORT = 0x43; // the timer's mode and latch commands
constexpr uint16_t SYSTEM_PORT = 0x61; // the speaker and timer 2's gate:
constexpr uint8_t SYSTEM_PORT_TIMER_2_GATE = 0x01; //   bit 0 lets timer channel 2 count
constexpr uint8_t SYSTEM_PORT_SPEAKER_DATA = 0x02; //   bit 1 drives the speaker with OUT2
constexpr uint16_t GAME_PORT = 0x201; // the tablet's two axes and two buttons
constexpr uint16_t MODE_CONTROL_PORT = 0x3D8; // video mode control
constexpr uint16_t GATE_ARRAY_ADDRESS_PORT = 0x3DA; // write: gate-array register number
constexpr uint16_t STATUS_PORT = 0x3DA; // read: the CRT's status
constexpr uint16_t GATE_ARRAY_DATA_PORT = 0x3DE; // write: the named register's value

struct Registers;

// A routine reached through the vector table: a hardware interrupt handler (vectors 8, 9),
// a software interrupt service (10h, 16h, 21h, ...) or the critical-error handler (24h).
// Returning from it is the IRET.
using InterruptRoutine = void (*)(Registers&);

// One entry of the 256-entry vector table. A program may use a vector as plain storage:
// the offset and segment words (vector 0x63 keeps the data segment in its offset word),
// or a moved handler (vectors 0x61 and 0x62 keep the old timer and keyboard handlers).
// Vector 0x44 points at the 8 x 8 graphics font: `data` holds its address.
struct InterruptVector {
    InterruptRoutine routine = nullptr;
    uint16_t offset = 0;
    uint16_t segment = 0;
    const uint8_t* data = nullptr;
};

// Register file of a software interrupt. `pointer` stands for the far pointer DS:DX
// (or ES:BX) that a program passes to DOS and BIOS: the buffer or name it names.
struct Registers {
    uint16_t ax = 0, bx = 0, cx = 0, dx = 0, si = 0, di = 0, bp = 0;
    uint16_t ds = 0, es = 0;
    uint8_t* pointer = nullptr;
    bool carry = false; // CF on return: set when a DOS call failed
    bool zero = false; // ZF on return: INT 16h function 01h sets it when no key waits
    bool resume_caller = false; // set by an INT 24h handler that returns straight to the
                                // program's own INT 21h call with `ax` and `carry` as its result
    InterruptVector vector; // DOS functions 25h and 35h: the vector set or got (AL = number)

    uint8_t al() const { return uint8_t(ax & 0xFF); }
    uint8_t ah() const { return uint8_t(ax >> 8); }
    void set_al(uint8_t v) { ax = uint16_t((ax & 0xFF00) | v); }
    void set_ah(uint8_t v) { ax = uint16_t((ax & 0x00FF) | (v << 8)); }
    uint8_t dl() const { return uint8_t(dx & 0xFF); }
    uint8_t dh() const { return uint8_t(dx >> 8); }
};

// I/O ports. A port that nothing answers reads 0xFF and ignores writes.
uint8_t port_in(uint16_t port);
void port_out(uint16_t port, uint8_t value);

// A busy wait on a port in one machine call: reads `port` until its value AND `mask` equals
// `until`, at most `limit` reads, and returns how many reads found it otherwise (`limit` when
// it never came). It is exactly the loop
//     for (n = 0; n < limit && (port_in(port) & mask) != until; ++n) { }
// in virtual time: a tick a read, interrupts taken at their ticks while the flag is set, the
// run limit parking it where the loop would park. Only the host's work is saved: reads whose
// answer the machine knows beforehand (a one-shot still running, the beam still on its line)
// are counted instead of made.
uint32_t port_wait(uint16_t port, uint8_t mask, uint8_t until, uint32_t limit);

// The busy wait the other way round: reads `port` while its value AND `mask` equals `from`, at
// most `limit` reads, returns how many reads found it so, and leaves the last value read in
// `seen` (below `limit`, the one that found otherwise). It is exactly the loop
//     for (n = 0; n < limit && ((seen = port_in(port)) & mask) == from; ++n) { }
// in virtual time, as port_wait is.
uint32_t port_wait_while(uint16_t port, uint8_t mask, uint8_t from, uint32_t limit, uint8_t& seen);

// CLI and STI. A due interrupt is taken at the next machine call after STI.
void disable_interrupts();
void enable_interrupts();
bool interrupts_enabled();

// The vector table is memory: reading and writing it costs nothing.
InterruptVector get_vector(uint8_t n);
void set_vector(uint8_t n, InterruptVector v);

// INT n: calls the routine in vector n with the registers (BIOS 10h, 12h, 16h, 17h,
// DOS 21h, or whatever a program put there). The interrupt flag is cleared for the call
// and put back afterwards, as the flags pushed by INT are restored by IRET.
void interrupt(uint8_t n, Registers& r);

// A far call through vector n, the way a handler chains to the old handler it moved
// there (PUSHF; CALL FAR [vector]). Same effect on the interrupt flag as `interrupt`.
void call_vector(uint8_t n, Registers& r);

// Video memory at segment 0xB800: 32 KB, the displayed page. Plain memory: access is free.
// Each access takes the address anew, never keeping it across a machine call: a frame's end
// looks for changes only in memory whose address someone took since the last one.
uint8_t* video_memory();

// The program's own memory as DOS loaded it: the program segment prefix (256 bytes; its
// word at offset 2 is the segment just past the program's memory) and the paragraph of
// the program's data segment.
uint8_t* program_segment_prefix();
uint16_t data_segment_paragraph();

// A delay loop of `turns` iterations of an 8088 at 4.77 MHz (DEC CX / JNZ, 17 cycles each):
// the time passes as virtual time, with interrupts taken on the way while the flag is set.
void cpu_delay(uint32_t turns);

} // namespace pc

// The machine as the host sees it: power-on, the virtual clock and the run limit with its
// park hook, the user's input (keys, stylus, buttons, disk faults), and what comes out
// (frames, speaker samples, prints, console text). The system never includes this header.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "machine/pc.h"

namespace pc {

constexpr uint64_t NEVER = UINT64_MAX;
constexpr uint32_t AUDIO_RATE_HZ = 48'000;
constexpr uint32_t TICKS_PER_DAY = 0x18'00B0; // BIOS time-of-day counts from midnight to midnight

struct MachineConfig {
    uint16_t memory_kb = 640; // what INT 12h reports
    uint32_t time_of_day_ticks = 0; // BIOS time of day at power-on: counts of its 18.2 Hz
                                    // timer since midnight, as the host gives it. The
                                    // machine reads no clock of the host's.
    std::string disk_dir = "."; // the host folder that stands for drive A:
    std::string print_dir; // where prints go; empty: the disk folder
    std::string fallback_dir; // read-only files a program may open when the disk
                              // folder lacks them (the shipped title pictures)
    // Where a file that DOS deletes goes: the host's routine takes it out of the disk folder
    // (into the desktop's Trash) and answers true, or answers false to have DOS remove it
    // for good, as it does when there is no routine.
    bool (*put_away_deleted)(const std::string& host_path) = nullptr;
    // A host that keeps the disk folder elsewhere too (the browser's storage, which other
    // pages of the site change) brings the folder up to date before DOS looks at it afresh:
    // at a search's start and at the lookup of a name to open, create or delete. The routine
    // answers true once the folder holds what is kept there, false while it is still on its
    // way; DOS then waits a millisecond of the machine's time, as for a drive, ends the
    // program's slice (the park hook runs) and asks again. None: the folder is up to date as
    // it stands.
    bool (*disk_up_to_date)() = nullptr;
};

// Power-on: every chip at its reset values, the BIOS vectors and data, empty keyboard,
// video mode 3 (80 x 25 text), clock at 0, a program loaded (`machine_load_program`).
void machine_power_on(const MachineConfig& config);

// DOS loads the next program into the same machine: a fresh program segment prefix, the
// vectors DOS restores (22h to 24h), all files closed. Devices, video memory and the clock
// carry on, so one program can hand the screen over to the next.
void machine_load_program();

const MachineConfig& machine_config();

// The end of a session, after the program thread has stopped: a file still being written
// leaves the disk as it was, and a print without its closing line is written out.
void machine_end_session();

// ---- clock and slices ------------------------------------------------------------------

uint64_t now(); // ticks since power-on

// How often the program has looked at its input since power-on: game-port reads and
// one-shot fires (the tablet's axes and buttons; a wait on the one-shots counts its reads
// without making them) and keyboard services (interrupt 16h). A program that waits
// for the user keeps this growing; a long random session asks it whether a program still
// answers.
uint64_t input_polls();

// The run limit: the first machine call that finds the clock at or past it calls the park
// hook (the session engine parks the program thread there until the host lets it go on).
using ParkHook = void (*)();
void set_park_hook(ParkHook hook);
void set_run_limit(uint64_t tick);
uint64_t run_limit();

// Thrown out of the program's machine call that ends its run: DOS function 4Ch (or an
// abort answered to a critical error) throws ProgramExit; a machine call made after
// `request_session_end` throws SessionEnded. The session engine catches both.
struct ProgramExit {
    int code = 0;
};
struct SessionEnded { };
void request_session_end();
bool session_end_requested();

// ---- proving the shortcuts, for tests ----------------------------------------------------

// With `on`, port_wait makes every read of its loop as a machine call of its own instead of
// counting the reads whose answer is known: the way to show that both give the same run.
void port_wait_by_single_reads(bool on);

// With `on`, every frame's end compares video memory with the last frame's, whether or not
// anyone took its address since (video_memory()): the way to show that a program takes the
// address for every access. The frames found changed though nobody took it are counted, from
// the call on.
void video_compare_every_frame(bool on);
uint64_t video_changes_untaken();

// With `on` false the disk folder goes unwatched, as on a host without inotify (the
// browser's): every search's start and every lookup of a name read the folder anew, and a
// search going on trusts the folder's own status. True again from the next listing on.
void disk_watch_folder(bool on);

// What a trace hook is told, as it happens: every interrupt taken (`value` the IRQ), every
// port write, and every port_wait's answer (`value` its mask, `count` its answer), each with
// the tick of the clock then. Two runs that tell the same trace ran alike tick for tick.
enum class TraceKind : uint8_t { INTERRUPT, PORT_WRITE, PORT_WAIT };
struct TraceEntry {
    TraceKind kind = TraceKind::INTERRUPT;
    uint64_t tick = 0;
    uint16_t port = 0;
    uint8_t value = 0;
    uint32_t count = 0;
    bool operator==(const TraceEntry&) const = default;
};
using TraceHook = void (*)(const TraceEntry&);
void set_trace_hook(TraceHook hook); // nullptr: no trace

// ---- input -----------------------------------------------------------------------------

// A key as a PC keyboard gives it: the scan code and the character (0 for keys without one).
void keyboard_press(uint8_t scan, uint8_t character);
size_t keyboard_pending();
// Keys typed that no program has read yet: those still on their way and those waiting in
// the BIOS's buffer.
size_t keyboard_unread();

// The stylus as one-shot durations of the two game-port axes, in ticks (fractions allowed).
// A program that times an axis the usual way (machine/game_port.h) counts the duration
// rounded up to a whole tick, plus GAME_PORT_MEASURE_OVERHEAD_TICKS.
constexpr uint32_t GAME_PORT_MEASURE_OVERHEAD_TICKS = 4;
// `game_port_set_stylus` moves it at once; `game_port_glide_stylus` moves it steadily from
// where it is at `start_tick` to (x, y) at `end_tick`.
void game_port_set_stylus(double x_ticks, double y_ticks);
void game_port_glide_stylus(double x_ticks, double y_ticks, uint64_t start_tick, uint64_t end_tick);
void game_port_set_button(int button, bool down);
double game_port_stylus_x();
double game_port_stylus_y();
// How many times a program has fired the one-shots since power-on: a tablet reader fires
// them once for each axis it measures, so the count tells a host that the program is reading
// the tablet, and with it its buttons.
uint64_t game_port_fires();
// Ends the slice once the program has fired the one-shots `count` times with the stylus at
// rest (its glide over), counted from this call on: a host that has moved the stylus learns
// at once that the program has read it where it went. 0 switches it off; power-on too.
void game_port_watch_rest_fires(uint64_t count);

// ---- faults on demand -------------------------------------------------------------------

// Disk faults, for tests and for users who want to see how the programs cope. A critical
// code (0 write-protected, 2 not ready, 4 CRC, 6 seek, 7 unknown media, 8 sector not
// found, 10 write fault, 11 read fault, 12 general failure) is raised for every disk
// operation (count -1) or for the next `count` operations, once `after` operations have
// gone through. Write-protected applies to create, write, the close of a written file and
// delete only. The disk operations are create, open, read, write, the close of a file
// that was created or written, delete, and the directory searches (find first and next).
void disk_set_fault(uint8_t critical_code, int32_t count = -1, uint32_t after = 0);
// A DOS error (2 file not found, 5 access denied, ...) answered by DOS itself, without a
// critical error, for disk operations as `disk_set_fault` chooses them. It replaces a
// critical fault set before, as that replaces it.
void disk_set_error(uint16_t dos_error, int32_t count = -1, uint32_t after = 0);
// Disk operations made since power-on, whether they failed or not: a test counts an
// action's operations to place a fault on each in turn.
uint64_t disk_operations();
// A full disk: writes stop short, with no error, once `bytes` more bytes have been written.
void disk_set_full_after(uint64_t bytes);
void disk_set_ok(); // no fault and room without end; the count of operations goes on

enum class PrinterFault : uint8_t { READY, NO_PAPER, IO_ERROR, TIMEOUT };
// The printer reports `fault` from now on, or only after `after_bytes` more bytes.
void printer_set_fault(PrinterFault fault, uint64_t after_bytes = 0);
// The finished prints, oldest first: the bytes as they came, as PRINTnnn.PRN in the print
// folder, and beside them the page as the host's picture hook makes it, PRINTnnn.PNG.
size_t printer_prints_written();
// Bytes a program offered while the printer reported a fault, since power-on: the one that
// found the fault, and any it went on sending.
uint64_t printer_bytes_refused();

// ---- output ----------------------------------------------------------------------------

// A finished print as the printer hands it out: `width` x `height` dots, rows top first,
// each an index into `inks`, the colours a dot can have on paper (red, green, blue).
struct PrintedPage {
    uint32_t width = 0;
    uint32_t height = 0;
    std::span<const uint8_t> dots;
    std::span<const std::array<uint8_t, 3>> inks;
};
// The host's picture of a page: the bytes of a PNG file, saved as PRINTnnn.PNG beside the
// print's bytes (nothing when they are empty). Power-on sets none, and then each print saves
// its bytes alone.
using PrintPictureHook = std::vector<uint8_t> (*)(const PrintedPage& page);
void set_print_picture_hook(PrintPictureHook hook);

// The last complete video frame as SCREEN_WIDTH x SCREEN_HEIGHT RGB, rendered line by line
// with the gate array's state of each line, and the border colour of every beam line: lines
// 0 to 199 show it left and right of their pixels, lines 200 to 223 below the picture and 250 to
// 261 above it (they end one frame and come before the next one's line 0); the retrace lines
// between are dark. `number` counts frames since power-on.
struct Frame {
    uint8_t rgb[SCREEN_HEIGHT][SCREEN_WIDTH][3] = {};
    uint8_t border[FRAME_LINES][3] = {};
    uint64_t number = 0;
};
// Frames are kept (video memory and the register writes of the frame) only while capture
// is on, so a headless run pays nothing for frames nobody looks at.
void video_capture_frames(bool on);
bool video_last_frame(Frame& out); // false before the first complete captured frame
uint64_t video_frames_completed();
// The number of the oldest captured frame that looks exactly like the last complete one:
// the same video memory, mode, colours and border colour on every line (the rest of the gate
// array never reaches the screen). A host that has shown frame n needs no rendering
// while this is at most n. Worked out at each captured frame end; 0 before the first.
uint64_t video_unchanged_since();

// The host's screen, kept up to date line by line: the machine remembers what `screen` was
// last given, and video_update_screen renders into it only the lines (beam lines, 0 to 261)
// whose pixels, colours or border differ from that, tells in `changed` which pixels of each
// changed and whether its border did, and returns how many lines changed (every line, whole,
// at the first call after power-on). In the middle of a frame it
// gives video memory as it is now, each line in the colours and border the beam gave it in
// the last frame, as long as this frame has gone as that one did so far (its passed lines
// and the gate array now, as a raster split that runs the same schedule every frame does);
// otherwise, and at a frame end, the last complete frame. Needs frame capture; nothing
// before the first complete frame.
struct ScreenChange {
    bool border = false; // the line's border colour
    uint16_t first_x = 0, end_x = 0; // its pixels first_x to end_x - 1 (none on lines 200 on)
    bool pixels() const { return end_x > first_x; }
    bool any() const { return border || pixels(); }
};
using ScreenLines = std::array<ScreenChange, FRAME_LINES>;
size_t video_update_screen(Frame& screen, ScreenLines& changed);

// From `tick` on the machine compares video memory with what it held when the watch was set,
// every VIDEO_WATCH_TICKS, and at the first difference ends the slice there: the host learns
// of a drawing within about a millisecond of the machine's time. One change ends one slice;
// the watch is then off until it is set again. NEVER switches it off; power-on too.
constexpr uint32_t VIDEO_WATCH_TICKS = 1'193;
void video_watch_from(uint64_t tick);

// Speaker samples at 48 kHz, signed 16-bit mono, made from the speaker level up to `tick`.
// Returns how many samples were written (at most `max`); later calls continue seamlessly.
size_t speaker_take_samples(int16_t* out, size_t max, uint64_t up_to_tick);
// Moves on as speaker_take_samples would, without making the samples: for a host that keeps
// no sound. A later take continues from there.
void speaker_skip_samples(uint64_t up_to_tick);
uint8_t speaker_level();

// Text a program wrote to the DOS console (function 09h), taken and cleared.
std::string console_take_text();

} // namespace pc

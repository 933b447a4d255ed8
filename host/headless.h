// The headless runner: a program on the session engine with no window and no waiting.
// Input comes from a script (one command a line) or from C++ calls at given virtual
// times; frames, video memory and speaker sound are captured on request. The script
// language is described in docs/headless-scripts.md.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/exit_codes.h"
#include "host/keys.h"
#include "host/screen_layout.h"
#include "host/session.h"
#include "host/wav_file.h"
#include "machine/machine.h"

namespace host {

// The longest script read, and the longest single `wait` or `glide`: a typing slip such as
// `wait 1000000000` would otherwise hold a run for days of virtual time.
constexpr size_t SCRIPT_MAX_BYTES = 16 * 1024 * 1024;
constexpr double SCRIPT_STEP_MAX_MS = 3'600'000.0;

// Virtual time taken by the commands that press something.
constexpr double CLICK_HOLD_MS = 50.0; // click: down, this long, up, this long again
constexpr double TYPE_GAP_MS = 30.0; // type: one character every this long

// The launcher's rule: the program to load into the same machine when `ended` has ended
// with `exit_code`, or null to end there.
using NextProgram = ProgramEntry (*)(ProgramEntry ended, int exit_code);

struct HeadlessOptions {
    pc::MachineConfig machine; // its time of day is midnight unless one is given
    std::string output_dir; // where relative FILE names of a script go; empty: the
                            // script file's folder, or the current folder
    bool power_on = true; // false: load into the running machine (launcher)
    bool entry_is_routine = false; // the entry is a plain routine: it ends with code 0 when it
                                   // returns (session_start_routine)
    ScreenOptions screen; // how `framed` lays the screen out, as the window would
    uint64_t sound_max_bytes = WAV_MAX_DATA_BYTES; // a `sound` file's limit (tests give less)
    NextProgram next_program = nullptr; // null: the run is one program's
    // The desktop's undo keys (host/easel.h), for `undo` and `redo`: true when taken. Null, or
    // false for a key: the program gets Ctrl+Z or Ctrl+Y, as a window gives them.
    bool (*undo_key)(bool redo) = nullptr;
    // Called once the first program has begun, its state reset, before anything else runs.
    void (*started)() = nullptr;
};

struct HeadlessResult {
    int exit_code = 0;
    std::string message; // why a script was refused or a file not written; empty otherwise
};

// ---- the script ------------------------------------------------------------------------

enum class CommandKind : uint8_t {
    MOVE,
    GLIDE,
    DOWN,
    UP,
    CLICK,
    KEY,
    TYPE,
    WAIT,
    SHOT,
    FRAMED,
    DUMP,
    SOUND,
    DISK,
    PRINTER,
    UNDO,
    REDO,
};

enum class DiskCommand : uint8_t { READ_ONLY, NOT_READY, FULL, FAULT, ERROR, OK };

struct ScriptCommand {
    CommandKind kind = CommandKind::WAIT;
    int line = 0;
    int x = 0, y = 0;
    double ms = 0;
    int button = 0;
    int scale = WINDOW_DEFAULT_SCALE; // framed's SCALE
    PcKey key;
    std::string text; // type's text, or the FILE of shot, framed, dump and sound
    DiskCommand disk = DiskCommand::OK;
    uint8_t fault_code = 0; // disk fault's critical CODE, disk error's DOS error CODE
    int32_t fault_count = -1;
    uint32_t fault_after = 0; // operations that go through before the fault
    uint64_t amount = 0; // disk full's bytes, printer's "after N"
    pc::PrinterFault printer = pc::PrinterFault::READY;
};

struct Script {
    std::vector<ScriptCommand> commands;
};

// Parses a whole script before anything runs. On a malformed line returns false with
// `error` as "line 3: glide needs X Y MS".
bool parse_script(std::string_view text, Script& out, std::string& error);

// Reads a script file whole: false with `error` for what is not a readable regular file (a
// folder, a device, a pipe) and for a file over SCRIPT_MAX_BYTES.
bool read_script_file(const std::string& path, std::string& text, std::string& error);

// Text for a message that quotes what a user gave (a script's words, a file name): bytes a
// terminal would not show as they stand become \xNN, and a word of more than 160
// characters keeps its first 100 and last 50 around "...".
std::string message_text(std::string_view text);

// ---- the runner, step by step ------------------------------------------------------------

// Starts `entry` in a session at construction and ends it at destruction. Every call that
// runs the program does so in virtual time counted from the start, so that a sequence of
// calls lands on exact ticks however far a machine call overshoots a slice's end.
class HeadlessRunner {
public:
    explicit HeadlessRunner(ProgramEntry entry, const HeadlessOptions& options = {});
    ~HeadlessRunner();
    HeadlessRunner(const HeadlessRunner&) = delete;
    HeadlessRunner& operator=(const HeadlessRunner&) = delete;

    // Runs the program for `ms` virtual milliseconds (or until it ends). With a launcher's
    // next_program, a program that ends hands the machine to the next one, which runs on
    // from the same tick, until one ends with no program after it.
    void run_ms(double ms);
    void run_until(uint64_t tick);
    uint64_t time_ticks() const { return time_ticks_; } // where the runs so far end

    // The stylus at once on the tablet spot of picture pixel (x, y), or gliding there. A glide
    // takes its time with the next call that runs or looks at the program (a wait, a press,
    // a frame, the state), in the same slice: code that reads the program's own variables
    // right after a glide runs it first with run_ms(0).
    void move(int x, int y);
    void glide(int x, int y, double ms);
    void press(int button = 0);
    void release(int button = 0);
    void click(int button = 0); // press, CLICK_HOLD_MS, release, CLICK_HOLD_MS

    // Keys: at once, no time passes. `key` by name returns false for an unknown name.
    bool key(std::string_view name);
    void key(PcKey k);
    void type(std::string_view text); // each character, TYPE_GAP_MS apart
    // The undo keys as a window gives them, at once: Ctrl+Z (`redo` false) or Ctrl+Y, to the
    // options' undo_key, and as keys to the program where that does not take them.
    void undo_key(bool redo);

    // The last complete frame (all black before the first), and video memory itself.
    const pc::Frame& frame();
    // The last complete frame as the window shows it at `scale`: the picture with the
    // monitor's border around it (as the options give the screen).
    void framed(int scale, RgbImage& out);
    const uint8_t* video_memory();

    // The speaker from now on, as samples at pc::AUDIO_RATE_HZ, kept in memory (for tests;
    // a script's `sound` writes its file as it records instead).
    void start_sound();
    // The script's `sound FILE`: the recording into an earlier FILE is finished, and a new one
    // starts into `path`, which grows as the program runs and is complete at the next
    // record_sound or at finish(). False with `error` when `path` cannot be written.
    bool record_sound(const std::string& path, std::string& error);
    const std::vector<int16_t>& sound() const { return sound_; }
    bool sound_on() const { return recording_; }

    SessionState state();
    bool running() { return state() == SessionState::RUNNING; }
    // The program's exit code; EXIT_STILL_RUNNING while it runs.
    int exit_code();

    // One script command; relative file names go to `output_dir`. False with `error` when
    // a file cannot be written, or the sound recording could not go on.
    bool run_command(
        const ScriptCommand& command, const std::string& output_dir, std::string& error);
    // The end of a script: the sound file is written, a running program ended. Returns the
    // exit code of the run.
    HeadlessResult finish();

private:
    void catch_up(); // runs a glide's time that has not run yet
    void take_sound();
    void end_sound_file(const std::string& why);
    bool close_sound_file(std::string& error);

    ProgramEntry entry_; // the program running now
    NextProgram next_program_;
    bool (*undo_key_)(bool redo) = nullptr;
    pc::MachineConfig machine_;
    uint64_t time_ticks_ = 0;
    bool behind_ = false; // the program has not yet run up to time_ticks_ (a glide)
    uint64_t sound_ticks_ = 0; // samples taken up to here
    bool recording_ = false;
    std::vector<int16_t> sound_;
    WavWriter sound_file_; // a script's `sound`, growing as the program runs
    uint64_t sound_max_bytes_ = WAV_MAX_DATA_BYTES;
    std::string sound_error_; // why the recording into the file had to end early
    std::unique_ptr<pc::Frame> frame_;
    ScreenOptions screen_;
    bool finished_ = false;
};

// A whole script: parsed, then run command by command.
HeadlessResult run_headless(
    ProgramEntry entry, std::string_view script, const HeadlessOptions& options = {});

// A script file; relative FILE names go next to it unless `options.output_dir` says otherwise.
HeadlessResult run_headless_file(
    ProgramEntry entry, const std::string& script_path, HeadlessOptions options = {});

} // namespace host

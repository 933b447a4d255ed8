// The browser's frontend: the suite's two programs on the machine, run by the live loop
// (host/live_loop.h) and driven from the page. The page calls in here (web/page.js through
// the module's exports) with its wall clock whenever the loop asked to be woken or input
// came, and with the user's pointer and keys; it is called back (web/pictavel_library.js)
// to paint the rows that changed onto its canvas, to play the speaker's samples and to keep
// the disk folder in the browser's storage. The programs take turns as the suite's launcher
// has them: 1 from either starts the other, 0 ends the suite.
#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/paint/paint_main.h"
#include "host/easel.h"
#include "host/input_queue.h"
#include "host/keys.h"
#include "host/live_loop.h"
#include "host/screen_layout.h"
#include "host/session.h"
#include "host/speaker_filter.h"
#include "host/tablet_map.h"
#include "host/time_of_day.h"
#include "machine/machine.h"
#include "show/show_main.h"
#include "web/web_recovery.h"

// What the page's library gives the module (web/pictavel_library.js).
extern "C" {
// Rows `y` to `y + h` - 1 of the screen buffer at `rgba` (rows of `width` pixels), columns
// `x` to `x + w` - 1 of them, onto the canvas where the screen lies at (`left`, `top`).
void pictavel_js_paint(
    const uint8_t* rgba, int width, int left, int top, int x, int y, int w, int h);
// `count` speaker samples (-1 to 1) at 48 kHz for the page's sound.
void pictavel_js_sound(const float* samples, int count);
// The suite has ended: the last program's exit code (0 when the user chose DOS), or the
// host's own code for a program that stopped on an error.
void pictavel_js_ended(int exit_code);
// The disk folder changed: the page keeps it in the browser's storage.
void pictavel_js_disk_changed();
// DOS is about to look at the disk folder afresh: the page brings it up to date with the
// browser's storage, where other tabs of the site keep theirs too. 1: done already (the
// page keeps no storage, or its storage failed); 0: the page calls pictavel_disk_refreshed
// once it is done, in a task of its own.
int pictavel_js_disk_refresh();
// What to tell the user for a moment of what the user did ("undone", "redone").
void pictavel_js_note(const char* text);
}

namespace host {

namespace {

    constexpr double SAMPLE_FULL_SCALE = 32'768.0;
    // Steps of the loop one call from the page may take while the loop asks for more at
    // once (a machine catching up runs in slices): the page's turn stays short.
    constexpr int MAX_STEPS_A_TURN = 64;
    // How long a turn of the page waits, while DOS waits for the disk folder, before it looks
    // again by itself (the page's answer comes with a turn of its own).
    constexpr uint64_t DISK_WAIT_WAKE_US = 100'000;

    struct WebHost {
        ProgramEntry program = nullptr; // the one running, or null once the suite ended
        bool ended = false;
        std::string disk_dir;
        std::string assets_dir;

        // The canvas, in its own pixels, and the screen laid out on it.
        int canvas_w = 0, canvas_h = 0;
        ScreenLayout layout;
        bool repaint_all = true;
        std::vector<uint8_t> rgba; // the screen, layout.screen.w x layout.screen.h
        std::vector<uint8_t> row_rgb;

        // The paint program's undo keys and buttons go to its easel in their turn.
        LiveLoop loop { LiveLoopOptions { .undo_key = easel_undo_key } };
        double stylus_x = 0, stylus_y = 0;
        uint64_t now_us = 0; // the page's wall clock at its last call
        uint64_t wake_us = 0; // when the loop wants the page back

        bool sound_on = false;
        SpeakerFilter filter; // the page's sound pauses while the speaker rests
        std::vector<float> sound;

        uint64_t disk_operations = 0;
        size_t prints = 0;
        // The page bringing the disk folder up to date for DOS: asked, and done.
        bool disk_refresh_asked = false;
        bool disk_refresh_done = false;
    };

    WebHost* web = nullptr;

    void lay_out()
    {
        WebHost& w = *web;
        w.layout = screen_layout(w.canvas_w, w.canvas_h, {});
        const size_t width = size_t(std::max(0, w.layout.screen.w));
        w.rgba.assign(width * size_t(std::max(0, w.layout.screen.h)) * 4, 0);
        w.row_rgb.resize(width * 3);
        w.repaint_all = true;
    }

    // The rows whose beam line changed (every row after a new layout) into the screen
    // buffer, and each run of such rows onto the canvas as one rectangle around its changes.
    void paint()
    {
        WebHost& w = *web;
        const PictureRect& screen = w.layout.screen;
        if (!w.loop.shown() || screen.w <= 0 || screen.h <= 0)
            return;
        int band_top = -1, band_left = screen.w, band_right = 0;
        const auto flush = [&](int end_row) {
            if (band_top >= 0)
                pictavel_js_paint(w.rgba.data(), screen.w, screen.x, screen.y, band_left, band_top,
                    band_right - band_left, end_row - band_top);
            band_top = -1;
            band_left = screen.w;
            band_right = 0;
        };
        for (int dy = 0; dy < screen.h; ++dy) {
            const ScreenRow row = screen_row(w.layout, dy);
            const pc::ScreenChange& change = w.loop.changed()[size_t(row.line)];
            int first = 0, end = screen.w;
            if (!w.repaint_all) {
                if (!change.any()) {
                    flush(dy);
                    continue;
                }
                if (!change.border)
                    screen_columns(w.layout, change.first_x, change.end_x, first, end);
            }
            screen_row_pixels(w.loop.frame(), w.layout, dy, w.row_rgb.data(), first, end);
            uint8_t* out = w.rgba.data() + (size_t(dy) * size_t(screen.w) + size_t(first)) * 4;
            const uint8_t* in = w.row_rgb.data() + size_t(first) * 3;
            for (int x = first; x < end; ++x, out += 4, in += 3) {
                out[0] = in[0];
                out[1] = in[1];
                out[2] = in[2];
                out[3] = 0xFF;
            }
            if (band_top < 0)
                band_top = dy;
            band_left = std::min(band_left, first);
            band_right = std::max(band_right, end);
        }
        flush(screen.h);
        w.repaint_all = false;
    }

    // The speaker's samples of the loop's last step go to the page once it plays sound,
    // through the speaker's filter.
    void sound(std::span<const int16_t> samples)
    {
        WebHost& w = *web;
        if (!w.sound_on || samples.empty())
            return;
        w.sound.resize(samples.size());
        for (size_t i = 0; i < samples.size(); ++i)
            w.sound[i]
                = float(std::clamp(w.filter.next(samples[i]) / SAMPLE_FULL_SCALE, -1.0, 1.0));
        pictavel_js_sound(w.sound.data(), int(w.sound.size()));
    }

    // DOS's question before it looks at the disk folder afresh (a search's start, a name's
    // lookup): the first time, the page is asked to bring the folder up to date; until it
    // says it has, each answer of not yet ends the program's slice, and the machine rests
    // (pictavel_step) while the page's storage answers. The page may answer at once, during
    // the ask (no storage, or storage that failed).
    bool disk_up_to_date()
    {
        WebHost& w = *web;
        if (!w.disk_refresh_asked) {
            w.disk_refresh_asked = true;
            if (pictavel_js_disk_refresh() != 0)
                w.disk_refresh_done = true;
        }
        if (!w.disk_refresh_done)
            return false;
        w.disk_refresh_asked = w.disk_refresh_done = false;
        return true;
    }

    void start_program(ProgramEntry entry, bool power_on)
    {
        WebHost& w = *web;
        pc::MachineConfig config;
        config.disk_dir = w.disk_dir;
        config.fallback_dir = w.assets_dir;
        config.disk_up_to_date = disk_up_to_date;
        config.time_of_day_ticks = local_time_of_day_ticks();
        w.program = entry;
        w.disk_refresh_asked = w.disk_refresh_done = false;
        // The paint program starts with a blank picture: nothing of the last one to undo,
        // and a picture of its own to keep.
        if (entry == pictavel_entry) {
            easel_start();
            recovery_forget();
        }
        session_start(entry, config, power_on);
        w.loop.begin(w.now_us);
        w.repaint_all = true;
    }

    // A program that has ended hands the machine to the next one, as the suite's launcher
    // does: 1 from either starts the other; anything else ends the suite.
    void next_program()
    {
        WebHost& w = *web;
        const SessionState state = session_state();
        if (state != SessionState::EXITED) {
            w.program = nullptr;
            w.ended = true;
            pictavel_js_ended(session_exit_code());
            return;
        }
        const int code = session_exit_code();
        if (code != 1) {
            w.program = nullptr;
            w.ended = true;
            pictavel_js_ended(code);
            return;
        }
        start_program(w.program == pictavel_entry ? slidora_entry : pictavel_entry, false);
    }

    // The disk folder changed through the programs (a save, a delete, a print): the page is
    // told, and keeps the folder as it now stands.
    void notice_disk_changes()
    {
        WebHost& w = *web;
        const uint64_t operations = pc::disk_operations();
        const size_t prints = pc::printer_prints_written();
        if (operations != w.disk_operations || prints != w.prints) {
            w.disk_operations = operations;
            w.prints = prints;
            pictavel_js_disk_changed();
        }
    }

    void push_stylus(double canvas_x, double canvas_y)
    {
        WebHost& w = *web;
        double px = 0, py = 0;
        picture_position(
            w.layout.picture, int(std::floor(canvas_x)), int(std::floor(canvas_y)), px, py);
        const double sx = tablet_spot_at_x(px), sy = tablet_spot_at_y(py);
        if (sx == w.stylus_x && sy == w.stylus_y)
            return;
        w.stylus_x = sx;
        w.stylus_y = sy;
        w.loop.push({ .kind = InputKind::MOVE, .stylus_x = sx, .stylus_y = sy });
    }

    // A key for the machine, when it is one a PC has: 1, else 0.
    int push_key(std::optional<PcKey> key)
    {
        if (!key)
            return 0;
        web->loop.push({ .kind = InputKind::KEY, .key = *key });
        return 1;
    }

} // namespace

} // namespace host

using namespace host;

extern "C" {

EMSCRIPTEN_KEEPALIVE void pictavel_start(
    const char* disk_dir, const char* assets_dir, int canvas_w, int canvas_h, double now_ms)
{
    delete web;
    web = new WebHost;
    web->disk_dir = disk_dir;
    web->assets_dir = assets_dir;
    web->canvas_w = canvas_w;
    web->canvas_h = canvas_h;
    web->now_us = uint64_t(std::max(0.0, now_ms) * 1'000);
    lay_out();
    start_program(pictavel_entry, true);
}

EMSCRIPTEN_KEEPALIVE void pictavel_resize(int canvas_w, int canvas_h)
{
    if (!web)
        return;
    web->canvas_w = canvas_w;
    web->canvas_h = canvas_h;
    lay_out();
    if (web->program == nullptr)
        return;
    paint();
}

// One turn of the page at wall-clock time `now_ms` (performance.now()): the live loop's steps
// that are due, what they presented painted, their sound passed on, a program that ended
// followed by the next. The page asks pictavel_wake_ms when to come back.
EMSCRIPTEN_KEEPALIVE void pictavel_step(double now_ms)
{
    if (!web || web->program == nullptr)
        return;
    WebHost& w = *web;
    w.now_us = uint64_t(std::max(0.0, now_ms) * 1'000);
    for (int i = 0; i < MAX_STEPS_A_TURN; ++i) {
        // DOS waits for the page to bring the disk folder up to date: the machine rests
        // until the page has (pictavel_disk_refreshed, then a turn at once), and catches up
        // with the wall clock then, the user's input still waiting where it was.
        if (w.disk_refresh_asked && !w.disk_refresh_done) {
            w.wake_us = w.now_us + DISK_WAIT_WAKE_US;
            return;
        }
        const LiveStep step = w.loop.step(w.now_us);
        sound(w.loop.samples());
        if (step.present || (w.repaint_all && w.loop.shown()))
            paint();
        notice_disk_changes();
        if (const std::string note = easel_take_note(); !note.empty())
            pictavel_js_note(note.c_str());
        if (step.state != SessionState::RUNNING) {
            next_program();
            if (w.program == nullptr)
                return;
            continue;
        }
        w.wake_us = step.wake_us;
        if (step.wake_us > w.now_us)
            return;
    }
    w.wake_us = w.now_us;
}

// How long the page may wait before its next turn, in milliseconds (0: at once).
EMSCRIPTEN_KEEPALIVE double pictavel_wake_ms()
{
    if (!web || web->wake_us <= web->now_us)
        return 0;
    return double(web->wake_us - web->now_us) / 1'000;
}

EMSCRIPTEN_KEEPALIVE void pictavel_pointer_move(double canvas_x, double canvas_y)
{
    if (web)
        push_stylus(canvas_x, canvas_y);
}

// Tablet button 0 (the primary one for a finger and a mouse's left button) or 1 pressed or
// let go at a canvas position: the stylus goes there first, and the input queue holds the
// press until the program has seen it arrive.
EMSCRIPTEN_KEEPALIVE void pictavel_pointer_button(
    double canvas_x, double canvas_y, int button, int down)
{
    if (!web || button < 0 || button > 1)
        return;
    push_stylus(canvas_x, canvas_y);
    web->loop.push({ .kind = InputKind::BUTTON,
        .stylus_x = web->stylus_x,
        .stylus_y = web->stylus_y,
        .button = button,
        .down = down != 0 });
}

// A key by name as key_from_name knows it ("Enter", "Esc", "F1", "Ctrl-A"), or a typed
// character by its Unicode code point.
EMSCRIPTEN_KEEPALIVE int pictavel_key_name(const char* name)
{
    return web ? push_key(key_from_name(name)) : 0;
}

EMSCRIPTEN_KEEPALIVE int pictavel_key_character(uint32_t code_point)
{
    return web ? push_key(key_from_unicode(code_point)) : 0;
}

// Ctrl+Z (`key_name` "Ctrl-Z") or Ctrl+Y ("Ctrl-Y"), with `redo` for Ctrl+Y and
// Ctrl+Shift+Z: to the paint program's easel in its turn, or to the program as that key where
// the easel does not take it (a typing run of Text, the picture show).
EMSCRIPTEN_KEEPALIVE int pictavel_undo_key(const char* key_name, int redo)
{
    const std::optional<PcKey> key = key_from_name(key_name);
    if (!web || !key)
        return 0;
    web->loop.push({ .kind = InputKind::UNDO_KEY, .key = *key, .redo = redo != 0 });
    return 1;
}

// The Undo (`redo` 0) or Redo button beside the screen: to the easel in its turn, and
// nothing where it does not take it.
EMSCRIPTEN_KEEPALIVE void pictavel_undo_button(int redo)
{
    if (web)
        web->loop.push({ .kind = InputKind::UNDO_BUTTON, .redo = redo != 0 });
}

// The page plays sound from now on (it may only once the user has touched it).
EMSCRIPTEN_KEEPALIVE void pictavel_sound_on(int on)
{
    if (web)
        web->sound_on = on != 0;
}

// The disk folder is up to date with the browser's storage, as DOS asked
// (pictavel_js_disk_refresh): the program's call goes on at its next slice.
EMSCRIPTEN_KEEPALIVE void pictavel_disk_refreshed()
{
    if (web && web->disk_refresh_asked)
        web->disk_refresh_done = true;
}

// Which program runs: 1 the paint program, 2 the picture show, 0 none (the suite ended).
EMSCRIPTEN_KEEPALIVE int pictavel_program()
{
    if (!web || web->program == nullptr)
        return 0;
    return web->program == pictavel_entry ? 1 : 2;
}

// The suite anew after it ended, on a machine powered on again.
EMSCRIPTEN_KEEPALIVE void pictavel_restart(double now_ms)
{
    if (!web)
        return;
    web->ended = false;
    web->now_us = uint64_t(std::max(0.0, now_ms) * 1'000);
    lay_out();
    start_program(pictavel_entry, true);
}

} // extern "C"

int main() { return 0; }

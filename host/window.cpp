// The window's host loop. The user's events go to the machine in the order they came, through
// the input queue. The session runs ahead of the wall clock to the end of the frame under
// way, and after input a few milliseconds further at once, so that the program sees and
// draws the move without waiting for the clock; a watch on video memory ends a slice as soon
// as the program draws, and the lines that changed are shown then: at once after input,
// otherwise at the moment of the machine's time they changed, never faster than the display
// refreshes. Each changed line is converted and sent to the display alone, through the
// window surface with the screen layout's nearest-neighbour scaler. A window that shows the
// same picture in silence with no input sleeps for several frames at a time.
#include "host/window.h"

#include <SDL.h>
#include <errno.h> // program_invocation_short_name
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

#include "host/display_watch.h"
#include "host/end_signals.h"
#include "host/exit_codes.h"
#include "host/headless.h"
#include "host/input_queue.h"
#include "host/png_file.h"
#include "host/tablet_map.h"
#include "host/window_manager.h"
#include "machine/machine.h"
#include "machine/output_file.h"

namespace host {

namespace {

    // After input the machine may run this far ahead of where it stands at once, without
    // waiting for the wall clock: a tablet reading takes up to 2.4 ms of machine time and the
    // pointer's average of four readings a few more, so the program sees the move and draws
    // it within this lead. It falls back into step while the program waits.
    constexpr uint64_t INPUT_LEAD_TICKS = 8 * pc::TIMER_HZ / 1000;
    // Never further ahead of the wall clock than the frame under way and that lead.
    constexpr uint64_t MAX_LEAD_TICKS = pc::FRAME_TICKS + INPUT_LEAD_TICKS;
    // While input waits for the program (a button held until it was read), the machine runs
    // in slices this short, so that the next event follows as soon as its turn comes.
    constexpr uint64_t QUEUE_SLICE_TICKS = pc::TIMER_HZ / 1000;

    // Behind the wall clock by more than this, the loop gives up catching up and carries on
    // from now (a stalled host, a debugger).
    constexpr int MAX_LAG_FRAMES = 4;

    // The sound queue: refilled to about three frames of sound whenever it runs short of one,
    // trimmed when it grows past six, so the latency stays small and constant.
    constexpr int SAMPLES_PER_FRAME = int(pc::AUDIO_RATE_HZ / 60);
    constexpr int AUDIO_LOW_SAMPLES = SAMPLES_PER_FRAME;
    constexpr int AUDIO_TARGET_SAMPLES = 3 * SAMPLES_PER_FRAME;
    constexpr int AUDIO_HIGH_SAMPLES = 6 * SAMPLES_PER_FRAME;

    constexpr double FRAME_MS = 1000.0 * pc::FRAME_TICKS / pc::TIMER_HZ;

    constexpr int SCREENSHOT_DIGITS = 4; // SHOT0001.PNG, and SHOT10000.PNG after SHOT9999.PNG
    constexpr uint64_t TITLE_NOTE_MS = 2'000; // F12's note in the title stays this long

    // A program that has shown the same picture in silence, with no input, for a second is
    // waited for in longer sleeps: the loop then wakes once every IDLE_FRAMES frames and runs
    // the frames it slept through in one slice, with no watch on video memory. Input ends
    // such a sleep at once, so the mouse is followed as quickly as ever; a change the program
    // makes by itself shows at most IDLE_FRAMES - 1 frames late, and the machine's time stays
    // with the wall clock.
    constexpr double QUIET_MS_BEFORE_IDLE = 1'000;
    constexpr int IDLE_FRAMES = 6;

    // Presents no closer together than this when the display tells no refresh rate.
    constexpr int FALLBACK_REFRESH_HZ = 60;

    using Clock = std::chrono::steady_clock;

    // A mouse move waiting to be seen under the program's crosshair, for the latency log.
    struct PendingMove {
        uint64_t event_ms = 0;
        int x = 0, y = 0;
    };

    struct WindowState {
        WindowOptions options;
        SDL_Window* window = nullptr;
        SDL_Surface* surface = nullptr; // the window's own, fetched again after a resize
        SDL_AudioDeviceID audio = 0;
        bool audio_tried = false;
        bool closed = false;

        ScreenLayout layout;
        // The screen as the window shows it, kept up to date by the machine line by line.
        std::unique_ptr<pc::Frame> frame = std::make_unique<pc::Frame>();
        pc::ScreenLines changed = {};
        bool have_shown = false;
        bool redraw_all = true;
        std::vector<uint8_t> row_rgb; // one screen row as RGB
        std::vector<SDL_Rect> bands; // the window's rows sent to the display
        Clock::duration present_interval = std::chrono::milliseconds(1'000) / FALLBACK_REFRESH_HZ;
        Clock::time_point last_present;

        // The stylus where the mouse last was, as one-shot durations.
        double stylus_x = 0, stylus_y = 0;
        bool cursor_hidden = false;
        InputQueue input;
        uint64_t lead_until = 0; // after input: the machine may run to here at once
        bool fresh_input = false; // input went to the machine and nothing was shown since
        uint64_t input_tick = 0; // the machine's time when it went

        // Alt held with keypad digits: the code being typed, -1 when none.
        int alt_code = -1;
        char swallow_text = 0; // the digit an Alt+keypad press may also send as text

        Clock::time_point wall_base;
        uint64_t tick_base = 0;
        std::vector<SDL_Event> waiting_events; // came in while the loop slept
        Clock::time_point last_activity; // input, a new picture or sound
        bool idle = false; // waiting in long sleeps

        std::vector<int16_t> samples;
        int16_t last_sample = 0; // the last sample queued, after the speaker's filter
        int16_t last_level = 0; // the last sample the machine made
        // The speaker's cone follows changes of its level, not the level itself: a filter
        // that lets nothing below about 20 Hz through brings a speaker at rest to silence,
        // so the zeros the sound card plays when the queue runs dry (a quiet window sleeps
        // longer than the queue lasts) meet it without a click.
        bool filter_started = false;
        double filter_in = 0, filter_out = 0;

        // Full screen: made by hand where no window manager answers the request, with the
        // window's place and size before it kept for the way back.
        bool fullscreen = false;
        bool fullscreen_by_hand = false;
        SDL_Rect windowed {};
        // The title tells the name of the picture F12 saved until this time (0: no note).
        uint64_t title_note_until_ms = 0;

        std::vector<PendingMove> pending_moves;
        std::vector<double> latencies_ms;
        uint64_t last_present_ms = 0;
        bool first_present_logged = false;
    };

    WindowState* state = nullptr;

    uint64_t ms_now() { return SDL_GetTicks64(); }

    void update_layout()
    {
        WindowState& w = *state;
        w.surface = SDL_GetWindowSurface(w.window);
        if (!w.surface)
            return;
        w.layout = screen_layout(w.surface->w, w.surface->h, w.options.screen);
        w.row_rgb.resize(size_t(std::max(0, w.layout.screen.w)) * 3);
        w.redraw_all = true;
    }

    // RGB pixels in the surface's format: the usual 32-bit ones packed here, others by SDL.
    void pack_pixels(const uint8_t* rgb, int n, const SDL_PixelFormat* f, uint8_t* out)
    {
        if (f->BytesPerPixel != 4 || f->Rloss || f->Gloss || f->Bloss) {
            SDL_ConvertPixels(n, 1, SDL_PIXELFORMAT_RGB24, rgb, n * 3, f->format, out, n * 4);
            return;
        }
        auto* pixel = reinterpret_cast<Uint32*>(out);
        for (int i = 0; i < n; ++i, rgb += 3)
            pixel[i] = Uint32(rgb[0]) << f->Rshift | Uint32(rgb[1]) << f->Gshift
                | Uint32(rgb[2]) << f->Bshift | f->Amask;
    }

    // Copies the parts of screen rows whose beam line changed (everything after an expose or a
    // resize) from the screen frame into the surface, and sends those rectangles to the
    // display: the pixels that changed, or whole rows where the line's border did.
    void draw_changed_rows()
    {
        WindowState& w = *state;
        SDL_Surface* s = w.surface;
        const PictureRect& screen = w.layout.screen;
        const int bpp = s->format->BytesPerPixel;
        if (SDL_MUSTLOCK(s))
            SDL_LockSurface(s);
        if (w.redraw_all)
            SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 0, 0, 0));
        w.bands.clear();
        int converted_line = -1; // picture lines and border lines never share a number
        const uint8_t* previous = nullptr;
        for (int dy = 0; dy < screen.h; ++dy) {
            const ScreenRow row = screen_row(w.layout, dy);
            const pc::ScreenChange& change = w.changed[size_t(row.line)];
            int first = 0, end = screen.w;
            if (!w.redraw_all) {
                if (!change.any())
                    continue;
                if (!change.border)
                    screen_columns(w.layout, change.first_x, change.end_x, first, end);
            }
            uint8_t* line = static_cast<uint8_t*>(s->pixels) + size_t(screen.y + dy) * s->pitch
                + size_t(screen.x) * bpp;
            uint8_t* out = line + size_t(first) * bpp;
            if (row.line == converted_line) {
                std::memcpy(out, previous + size_t(first) * bpp, size_t(end - first) * bpp);
            } else {
                screen_row_pixels(*w.frame, w.layout, dy, w.row_rgb.data(), first, end);
                pack_pixels(w.row_rgb.data() + 3 * first, end - first, s->format, out);
                converted_line = row.line;
                previous = line;
            }
            // Rows that follow one another go to the display as one rectangle around their
            // changes: one request instead of one a row.
            SDL_Rect* band = w.bands.empty() ? nullptr : &w.bands.back();
            if (band && band->y + band->h == screen.y + dy) {
                const int left = std::min(band->x, screen.x + first);
                const int right = std::max(band->x + band->w, screen.x + end);
                *band = { left, band->y, right - left, band->h + 1 };
            } else {
                w.bands.push_back({ screen.x + first, screen.y + dy, end - first, 1 });
            }
        }
        if (SDL_MUSTLOCK(s))
            SDL_UnlockSurface(s);
        if (w.redraw_all)
            SDL_UpdateWindowSurface(w.window);
        else if (!w.bands.empty())
            SDL_UpdateWindowSurfaceRects(w.window, w.bands.data(), int(w.bands.size()));
        w.redraw_all = false;
    }

    // Brings the screen up to date with the machine (only the lines that changed are rendered)
    // and shows what changed, or everything when the window needs painting anew. Returns
    // whether anything was presented.
    bool present()
    {
        WindowState& w = *state;
        if (pc::video_update_screen(*w.frame, w.changed) == 0 && !(w.redraw_all && w.have_shown))
            return false;
        w.have_shown = true;
        if (!w.surface || w.layout.screen.w <= 0 || w.layout.screen.h <= 0)
            return false;
        draw_changed_rows();
        w.fresh_input = false;
        w.last_present = Clock::now();
        w.last_present_ms = ms_now();
        if (w.options.log_latency && !w.first_present_logged) {
            // Wall-clock seconds, so a script can subtract the moment it launched us.
            const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
            std::fprintf(stderr, "first frame presented at %.3f\n",
                std::chrono::duration<double>(since_epoch).count());
            w.first_present_logged = true;
        }
        return true;
    }

    void open_audio_device();

    // Runs `f` with stderr sent to /dev/null: the libraries under SDL (sound servers, X and
    // Wayland clients) say what they lack there, and none of it is the user's business.
    template <typename F> void quietly(F f)
    {
        std::fflush(stderr);
        const int saved_stderr = dup(2);
        const int null_fd = open("/dev/null", O_WRONLY);
        if (null_fd >= 0) {
            dup2(null_fd, 2);
            close(null_fd);
        }
        f();
        if (saved_stderr >= 0) {
            dup2(saved_stderr, 2);
            close(saved_stderr);
        }
    }

    void open_audio()
    {
        state->audio_tried = true;
        // Having no sound card is no error here.
        quietly(open_audio_device);
    }

    void open_audio_device()
    {
        WindowState& w = *state;
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
            return; // no sound here: the programs run silent
        SDL_AudioSpec want {};
        want.freq = int(pc::AUDIO_RATE_HZ);
        want.format = AUDIO_S16SYS;
        want.channels = 1;
        want.samples = 512;
        SDL_AudioSpec have {};
        w.audio = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (w.audio)
            SDL_PauseAudioDevice(w.audio, 0);
        else
            SDL_QuitSubSystem(SDL_INIT_AUDIO); // its device watcher would wake for nothing
    }

    // The speaker's samples up to now go to the sound card. When the queue has run short,
    // silence at the last level tops it up first (a level held, never a jump to zero, so no
    // click); when it has grown long, the oldest new samples are dropped.
    // Returns whether the speaker moved in the samples taken.
    bool queue_audio()
    {
        WindowState& w = *state;
        w.samples.resize(size_t(SAMPLES_PER_FRAME) * (MAX_LAG_FRAMES + IDLE_FRAMES + 2));
        size_t n = pc::speaker_take_samples(w.samples.data(), w.samples.size(), pc::now());
        while (n == w.samples.size()) // a long stall: the rest is stale
            n = pc::speaker_take_samples(w.samples.data(), w.samples.size(), pc::now());
        const bool moved = n > 0
            && std::any_of(w.samples.begin(), w.samples.begin() + long(n),
                [&](int16_t v) { return v != w.last_level; });
        if (n > 0)
            w.last_level = w.samples[n - 1];
        if (!w.audio || n == 0)
            return moved;
        constexpr double KEEP = 0.9974; // 1 - 2 pi 20 Hz / 48 kHz
        if (!w.filter_started) {
            w.filter_in = w.samples[0];
            w.filter_started = true;
        }
        for (size_t i = 0; i < n; ++i) {
            const double in = w.samples[i];
            w.filter_out = in - w.filter_in + KEEP * w.filter_out;
            w.filter_in = in;
            w.samples[i] = int16_t(std::lround(std::clamp(w.filter_out, -32'767.0, 32'767.0)));
        }
        const int queued = int(SDL_GetQueuedAudioSize(w.audio) / sizeof(int16_t));
        if (queued < AUDIO_LOW_SAMPLES) {
            std::vector<int16_t> fill(size_t(AUDIO_TARGET_SAMPLES - queued - int(n) > 0
                                              ? AUDIO_TARGET_SAMPLES - queued - int(n)
                                              : 0),
                w.last_sample);
            if (!fill.empty())
                SDL_QueueAudio(w.audio, fill.data(), Uint32(fill.size() * sizeof(int16_t)));
        }
        size_t skip = 0;
        if (queued + int(n) > AUDIO_HIGH_SAMPLES)
            skip = std::min(n, size_t(queued + int(n) - AUDIO_TARGET_SAMPLES));
        if (skip < n)
            SDL_QueueAudio(w.audio, w.samples.data() + skip, Uint32((n - skip) * sizeof(int16_t)));
        w.last_sample = w.samples[n - 1];
        return moved;
    }

    void set_cursor_hidden(bool hidden)
    {
        if (hidden != state->cursor_hidden) {
            SDL_ShowCursor(hidden ? SDL_DISABLE : SDL_ENABLE);
            state->cursor_hidden = hidden;
        }
    }

    // The mouse at window position (x, y): the stylus spot of the pixel under it.
    void mouse_at(int x, int y, uint64_t event_ms, bool log_move = true)
    {
        WindowState& w = *state;
        const PictureRect& picture = w.layout.picture;
        const bool inside = x >= picture.x && x < picture.x + picture.w && y >= picture.y
            && y < picture.y + picture.h;
        set_cursor_hidden(inside);
        double px = 0, py = 0;
        picture_position(picture, x, y, px, py);
        const double sx = tablet_spot_at_x(px), sy = tablet_spot_at_y(py);
        const bool moved = sx != w.stylus_x || sy != w.stylus_y;
        w.stylus_x = sx;
        w.stylus_y = sy;
        if (!moved)
            return;
        w.input.push({ .kind = InputKind::MOVE, .stylus_x = sx, .stylus_y = sy });
        if (log_move && w.options.log_latency && w.options.program_pointer)
            w.pending_moves.push_back({ event_ms, int(px), int(py) });
    }

    void send_key(PcKey k) { state->input.push({ .kind = InputKind::KEY, .key = k }); }

    // The keys that type no character, by the name key_from_name gives them: the cursor
    // block, and the keypad's keys that stand for it while Num Lock is off (with Num Lock
    // they type digits as text). The keypad's digit, for Alt codes, goes with them.
    struct NamedKey {
        SDL_Keycode sym;
        const char* name;
        bool keypad = false;
        int digit = -1;
    };
    // clang-format off
    constexpr NamedKey NAMED_KEYS[] = {
        {SDLK_RETURN, "Enter"}, {SDLK_KP_ENTER, "Enter"}, {SDLK_ESCAPE, "Esc"},
        {SDLK_BACKSPACE, "Backspace"}, {SDLK_TAB, "Tab"},
        {SDLK_UP, "Up"}, {SDLK_DOWN, "Down"}, {SDLK_LEFT, "Left"}, {SDLK_RIGHT, "Right"},
        {SDLK_HOME, "Home"}, {SDLK_END, "End"}, {SDLK_PAGEUP, "PgUp"}, {SDLK_PAGEDOWN, "PgDn"},
        {SDLK_INSERT, "Ins"}, {SDLK_DELETE, "Del"},
        {SDLK_KP_8, "Up", true, 8},   {SDLK_KP_2, "Down", true, 2}, {SDLK_KP_4, "Left", true, 4},
        {SDLK_KP_6, "Right", true, 6}, {SDLK_KP_7, "Home", true, 7}, {SDLK_KP_1, "End", true, 1},
        {SDLK_KP_9, "PgUp", true, 9}, {SDLK_KP_3, "PgDn", true, 3}, {SDLK_KP_0, "Ins", true, 0},
        {SDLK_KP_PERIOD, "Del", true}, {SDLK_KP_5, nullptr, true, 5},
    };
    // clang-format on

    const NamedKey* named_key(SDL_Keycode sym)
    {
        for (const NamedKey& k : NAMED_KEYS)
            if (k.sym == sym)
                return &k;
        return nullptr;
    }

    // Keys that type no character, as the BIOS gives them.
    std::optional<PcKey> key_without_character(const SDL_Keysym& key)
    {
        if (key.sym == SDLK_TAB && (key.mod & KMOD_SHIFT))
            return PcKey { 0x0F, 0 }; // Shift+Tab, the back tab: no character
        if (key.sym >= SDLK_F1 && key.sym <= SDLK_F10) {
            const std::string f = "F" + std::to_string(key.sym - SDLK_F1 + 1);
            return key_from_name(f);
        }
        const NamedKey* named = named_key(key.sym);
        if (named && named->name && !(named->keypad && (key.mod & KMOD_NUM)))
            return key_from_name(named->name);
        // Ctrl with a letter types a control character, which the text events leave out.
        if ((key.mod & KMOD_CTRL) && !(key.mod & KMOD_ALT) && key.sym >= SDLK_a
            && key.sym <= SDLK_z)
            return key_from_name(std::string("Ctrl-") + char(key.sym));
        return std::nullopt;
    }

    int keypad_digit(SDL_Keycode sym)
    {
        const NamedKey* named = named_key(sym);
        return named ? named->digit : -1;
    }

    // The window's title tells `note` for a while after its own name.
    void note_in_title(const std::string& note)
    {
        WindowState& w = *state;
        const std::string title = w.options.title + " - " + note;
        SDL_SetWindowTitle(w.window, title.c_str());
        w.title_note_until_ms = ms_now() + TITLE_NOTE_MS;
    }

    // F12: the 320 x 200 picture; Shift+F12: the screen as the window shows it, its border
    // and scaling included.
    void save_screenshot(bool as_shown)
    {
        WindowState& w = *state;
        if (!w.have_shown)
            return;
        std::string error;
        std::vector<uint8_t> png;
        bool encoded;
        if (as_shown) {
            RgbImage image;
            render_screen(*w.frame, w.layout, image);
            encoded = encode_png(image, png, &error);
        } else {
            encoded = encode_frame_png(*w.frame, png, &error);
        }
        std::string written;
        if (encoded)
            written = write_screenshot(w.options.screenshot_dir, png, error);
        if (written.empty()) {
            std::fprintf(stderr, "%s: could not save the picture: %s\n",
                program_invocation_short_name, message_text(error).c_str());
            return;
        }
        // The window's title says where it went, for a while.
        note_in_title("saved " + std::filesystem::path(written).filename().string());
    }

    void end_title_note()
    {
        WindowState& w = *state;
        if (w.title_note_until_ms != 0 && ms_now() >= w.title_note_until_ms) {
            SDL_SetWindowTitle(w.window, w.options.title.c_str());
            w.title_note_until_ms = 0;
        }
    }

    // Full screen on the window's display and back. A window manager makes it on request;
    // where there is none to ask (a bare X server), the window is made borderless and as
    // big as the display by hand, and given back its place and size.
    void set_fullscreen(bool on)
    {
        WindowState& w = *state;
        if (on == w.fullscreen)
            return;
        if (on) {
            SDL_GetWindowPosition(w.window, &w.windowed.x, &w.windowed.y);
            SDL_GetWindowSize(w.window, &w.windowed.w, &w.windowed.h);
            w.fullscreen_by_hand = !window_manager_makes_fullscreen(w.window);
            if (w.fullscreen_by_hand) {
                SDL_Rect bounds;
                SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(w.window)), &bounds);
                SDL_SetWindowBordered(w.window, SDL_FALSE);
                SDL_SetWindowPosition(w.window, bounds.x, bounds.y);
                SDL_SetWindowSize(w.window, bounds.w, bounds.h);
                SDL_RaiseWindow(w.window);
            } else {
                SDL_SetWindowFullscreen(w.window, SDL_WINDOW_FULLSCREEN_DESKTOP);
            }
        } else if (w.fullscreen_by_hand) {
            SDL_SetWindowBordered(w.window, SDL_TRUE);
            SDL_SetWindowSize(w.window, w.windowed.w, w.windowed.h);
            SDL_SetWindowPosition(w.window, w.windowed.x, w.windowed.y);
        } else {
            SDL_SetWindowFullscreen(w.window, 0);
        }
        w.fullscreen = on;
        update_layout();
    }

    void key_down(const SDL_KeyboardEvent& e)
    {
        WindowState& w = *state;
        w.swallow_text = 0;
        const SDL_Keysym& k = e.keysym;
        if (k.sym == SDLK_F11) {
            if (!e.repeat)
                set_fullscreen(!state->fullscreen);
            return;
        }
        if (k.sym == SDLK_F12) {
            if (!e.repeat)
                save_screenshot((k.mod & KMOD_SHIFT) != 0);
            return;
        }
        // Ctrl+Z undoes, Ctrl+Y and Ctrl+Shift+Z redo, where the undo keys are taken.
        if ((k.mod & KMOD_CTRL) && !(k.mod & KMOD_ALT) && (k.sym == SDLK_z || k.sym == SDLK_y)) {
            w.input.push({ .kind = InputKind::UNDO_KEY,
                .key = *key_from_name(k.sym == SDLK_z ? "Ctrl-Z" : "Ctrl-Y"),
                .redo = k.sym == SDLK_y || (k.mod & KMOD_SHIFT) });
            return;
        }
        const int digit = keypad_digit(k.sym);
        if ((k.mod & KMOD_ALT) && digit >= 0) {
            w.alt_code = (std::max(w.alt_code, 0) * 10 + digit) % 1000;
            w.swallow_text = char('0' + digit);
            return;
        }
        if (std::optional<PcKey> pc_key = key_without_character(k))
            send_key(*pc_key);
    }

    void key_up(const SDL_KeyboardEvent& e)
    {
        WindowState& w = *state;
        if (e.keysym.sym != SDLK_LALT && e.keysym.sym != SDLK_RALT)
            return;
        // Letting go of Alt types the code, as the PC's BIOS does: scan code 0.
        if (w.alt_code > 0 && (w.alt_code & 0xFF) != 0)
            send_key({ 0, uint8_t(w.alt_code & 0xFF) });
        w.alt_code = -1;
    }

    // Decodes UTF-8 text, one code point at a time.
    void text_input(const char* text)
    {
        WindowState& w = *state;
        const auto* p = reinterpret_cast<const uint8_t*>(text);
        while (*p) {
            uint32_t cp = *p;
            int extra = cp < 0x80 ? 0 : cp < 0xE0 ? 1 : cp < 0xF0 ? 2 : 3;
            cp &= extra == 0 ? 0x7F : extra == 1 ? 0x1F : extra == 2 ? 0x0F : 0x07;
            ++p;
            for (int i = 0; i < extra && (*p & 0xC0) == 0x80; ++i, ++p)
                cp = cp << 6 | (*p & 0x3F);
            if (w.swallow_text && cp == uint32_t(uint8_t(w.swallow_text))) {
                w.swallow_text = 0;
                continue;
            }
            if (std::optional<PcKey> k = key_from_unicode(cp))
                send_key(*k);
        }
        w.swallow_text = 0;
    }

    // One event. Returns false when the user closed the window.
    bool handle_event(const SDL_Event& e)
    {
        WindowState& w = *state;
        switch (e.type) {
        case SDL_QUIT:
            return false;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_CLOSE)
                return false;
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED
                || e.window.event == SDL_WINDOWEVENT_RESIZED)
                update_layout();
            else if (e.window.event == SDL_WINDOWEVENT_EXPOSED)
                w.redraw_all = true;
            else if (e.window.event == SDL_WINDOWEVENT_LEAVE)
                set_cursor_hidden(false);
            break;
        case SDL_MOUSEMOTION:
            mouse_at(e.motion.x, e.motion.y, e.motion.timestamp);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            const int button = e.button.button == SDL_BUTTON_LEFT ? 0
                : e.button.button == SDL_BUTTON_RIGHT             ? 1
                                                                  : -1;
            if (button < 0)
                break;
            mouse_at(e.button.x, e.button.y, e.button.timestamp, false);
            w.input.push({ .kind = InputKind::BUTTON,
                .stylus_x = w.stylus_x,
                .stylus_y = w.stylus_y,
                .button = button,
                .down = e.type == SDL_MOUSEBUTTONDOWN });
            break;
        }
        case SDL_KEYDOWN:
            key_down(e.key);
            break;
        case SDL_KEYUP:
            key_up(e.key);
            break;
        case SDL_TEXTINPUT:
            text_input(e.text.text);
            break;
        case SDL_DROPFILE:
            if (w.options.file_dropped) {
                const std::string note = w.options.file_dropped(e.drop.file);
                if (!note.empty())
                    note_in_title(note);
            }
            SDL_free(e.drop.file);
            break;
        default:
            break;
        }
        return true;
    }

    // The events that came in (while the loop slept, and since) go into the input queue.
    // Returns false when the user closed the window or an end signal came; `input` tells
    // whether any came.
    bool pump_events(bool& input)
    {
        WindowState& w = *state;
        if (end_signal() != 0)
            return false; // as if closed: the picture is saved before the process ends
        input = !w.waiting_events.empty();
        for (const SDL_Event& e : w.waiting_events)
            if (!handle_event(e))
                return false;
        w.waiting_events.clear();
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            input = true;
            if (!handle_event(e))
                return false;
        }
        return true;
    }

    Clock::time_point wall_time_of(uint64_t tick)
    {
        const double seconds = double(int64_t(tick - state->tick_base)) / pc::TIMER_HZ;
        return state->wall_base
            + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    }

    // The machine's time that the wall clock has reached.
    uint64_t tick_of_wall_now()
    {
        const double seconds
            = std::chrono::duration<double>(Clock::now() - state->wall_base).count();
        return state->tick_base + uint64_t(std::max(0.0, seconds) * pc::TIMER_HZ);
    }

    // Sleeps until `deadline`, keeping the events that come in meanwhile (with their arrival
    // times) for the next turn; with `wake_on_event` the first of them ends the sleep.
    void sleep_until(Clock::time_point deadline, bool wake_on_event)
    {
        WindowState& w = *state;
        for (;;) {
            const auto left = deadline - Clock::now();
            if (left <= Clock::duration::zero())
                return;
            const int left_ms
                = int(std::chrono::duration_cast<std::chrono::milliseconds>(left).count());
            if (left_ms < 1) {
                std::this_thread::sleep_until(deadline);
                return;
            }
            SDL_Event e;
            if (SDL_WaitEventTimeout(&e, left_ms)) {
                w.waiting_events.push_back(e);
                if (wake_on_event)
                    return;
            }
        }
    }

    // A loop that has fallen far behind the wall clock (a stalled host, a debugger) carries
    // on from now instead of racing to catch up.
    void keep_pace()
    {
        WindowState& w = *state;
        if (tick_of_wall_now() > pc::now() + uint64_t(MAX_LAG_FRAMES) * pc::FRAME_TICKS) {
            w.wall_base = Clock::now();
            w.tick_base = pc::now();
        }
    }

    // How far the machine may run now: to the end of the frame the wall clock is in, and
    // after input further at once; in short slices while input waits for its turn.
    uint64_t run_target()
    {
        WindowState& w = *state;
        const uint64_t wall = tick_of_wall_now();
        uint64_t target = std::max((wall / pc::FRAME_TICKS + 1) * pc::FRAME_TICKS, w.lead_until);
        if (!w.input.empty())
            target = std::min(target, pc::now() + QUEUE_SLICE_TICKS);
        return target;
    }

    // When what the machine shows now may go to the display: the first change after input at
    // once; otherwise never sooner than a display refresh after the last present, and then
    // at once within the lead after input (and in the idle sleeps, which nobody watches
    // closely), else when the wall clock reaches the machine's time.
    Clock::time_point show_time()
    {
        WindowState& w = *state;
        const bool leading = pc::now() <= w.lead_until;
        if (w.fresh_input && leading)
            return Clock::now(); // input first: what it made the program draw shows at once
        const Clock::time_point when = w.idle || leading ? Clock::now() : wall_time_of(pc::now());
        return std::max(when, w.last_present + w.present_interval);
    }

    // The wall-clock time at which run_target() passes the machine's time again: the start of
    // the frame it stands in (at a frame's end, that end); in the idle sleeps IDLE_FRAMES - 1
    // frames later.
    Clock::time_point next_run_time()
    {
        WindowState& w = *state;
        const uint64_t now = pc::now();
        uint64_t start = now % pc::FRAME_TICKS ? now - now % pc::FRAME_TICKS : now;
        if (w.idle)
            start += uint64_t(IDLE_FRAMES - 1) * pc::FRAME_TICKS;
        Clock::time_point when = wall_time_of(start);
        // A lead held back by MAX_LEAD_TICKS goes on a millisecond later.
        if (w.fresh_input && w.lead_until < w.input_tick + INPUT_LEAD_TICKS)
            when = std::min(when, wall_time_of(now + QUEUE_SLICE_TICKS - MAX_LEAD_TICKS));
        return when;
    }

    // Why SDL found no display: none named, or the one named that did not answer.
    std::string missing_display_reason()
    {
        std::string named[2];
        int count = 0;
        for (const char* variable : { "WAYLAND_DISPLAY", "DISPLAY" })
            if (const char* value = SDL_getenv(variable); value && *value)
                named[count++] = std::string(value) + " (" + variable + ")";
        if (count == 0)
            return "no display (DISPLAY or WAYLAND_DISPLAY is not set)";
        if (count == 1)
            return "the display " + named[0] + " cannot be opened";
        return "neither the display " + named[0] + " nor " + named[1] + " can be opened";
    }

    // The display went away under the window (the X server ended, the window was destroyed):
    // the program is ended as on a closed window, so that no file it was writing is left
    // half done, and the process ends with a code that no program uses.
    [[noreturn]] void display_lost(const char* why)
    {
        std::fprintf(stderr, "%s: the display was lost: %s\n", program_invocation_short_name, why);
        int code = EXIT_DISPLAY_LOST;
        if (state && !state->closed) {
            // The program is parked while the window is in a call to the display: the app
            // saves its picture as on a close, with no window to hide.
            state->closed = true;
            if (state->options.on_close)
                if (const int own = state->options.on_close("the display was lost"); own >= 0)
                    code = own;
        }
        session_end();
        std::fflush(nullptr);
        std::_Exit(code);
    }

    // Moves that the program's crosshair now stands on (or passed for a later one) are seen.
    void resolve_latency()
    {
        WindowState& w = *state;
        if (!w.options.log_latency || !w.options.program_pointer || w.pending_moves.empty())
            return;
        int x = 0, y = 0;
        w.options.program_pointer(x, y);
        size_t seen = 0;
        for (size_t i = w.pending_moves.size(); i > 0; --i)
            if (w.pending_moves[i - 1].x == x && w.pending_moves[i - 1].y == y) {
                seen = i;
                break;
            }
        for (size_t i = 0; i < seen; ++i) {
            const PendingMove& m = w.pending_moves[i];
            const double ms
                = w.last_present_ms > m.event_ms ? double(w.last_present_ms - m.event_ms) : 0.0;
            w.latencies_ms.push_back(ms);
            std::fprintf(stderr, "move to %d,%d seen after %.1f ms (%.2f frames)\n", m.x, m.y, ms,
                ms / FRAME_MS);
        }
        w.pending_moves.erase(w.pending_moves.begin(), w.pending_moves.begin() + long(seen));
    }

    // Presents what changed and keeps the books: the window is awake while the picture moves,
    // the latency log learns what the program's crosshair shows, and the sound device is
    // opened after the first picture (opening it can take a while).
    void show()
    {
        WindowState& w = *state;
        if (present()) {
            w.last_activity = Clock::now();
            w.idle = false;
        }
        resolve_latency();
        if (!w.audio_tried && w.have_shown)
            open_audio();
    }

} // namespace

std::string write_screenshot(
    const std::string& dir, std::span<const uint8_t> png, std::string& error)
{
    const pc::NumberedPart parts[] = { { "PNG", png } };
    const unsigned n = pc::write_numbered_files(dir, "SHOT", SCREENSHOT_DIGITS, parts, 1, error);
    if (n == 0)
        return "";
    return (std::filesystem::path(dir) / pc::numbered_name("SHOT", SCREENSHOT_DIGITS, n, "PNG"))
        .string();
}

bool window_open(const WindowOptions& options, std::string& error)
{
    window_close();
    // The window surface, not an OpenGL renderer: under a software X server the renderer
    // costs half a core, the surface almost nothing.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // SDL's own log lines are for its developers; what the user needs to know comes back
    // through the calls' results.
    SDL_LogSetOutputFunction([](void*, int, SDL_LogPriority, const char*) {}, nullptr);
    // SIGINT and SIGTERM are the app's to catch (host/end_signals.h), with SIGHUP and SIGQUIT:
    // SDL's own handlers would give them back to the default, which kills, as it quits.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // Xlib's handling of a lost or refusing display is ours before SDL connects, so that SDL
    // gives it back, not Xlib's exit with code 1, when it lets go of the connection.
    watch_display(display_lost);
    int video = -1;
    quietly([&] { video = SDL_InitSubSystem(SDL_INIT_VIDEO); });
    if (video != 0) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return false;
    }
    // SDL falls back on a window nobody sees when there is no display; unless the user
    // asked for such a driver, that is no window at all.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    if (driver && (!asked || !*asked)
        && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) {
        error = "cannot open a window: " + missing_display_reason();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    state = new WindowState;
    state->options = options;
    state->input.undo_key = options.undo_key;
    state->options.scale = std::clamp(options.scale, 1, WINDOW_MAX_SCALE);
    const PictureRect size = window_default_size(state->options.scale, options.screen);
    quietly([&] {
        state->window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED,
            SDL_WINDOWPOS_CENTERED, size.w, size.h, SDL_WINDOW_RESIZABLE);
    });
    if (!state->window) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        window_close();
        return false;
    }
    SDL_SetWindowMinimumSize(state->window, PICTURE_W, PICTURE_H);
    SDL_DisplayMode mode {};
    if (SDL_GetCurrentDisplayMode(std::max(0, SDL_GetWindowDisplayIndex(state->window)), &mode) == 0
        && mode.refresh_rate > 0)
        state->present_interval = std::chrono::duration_cast<Clock::duration>(
            std::chrono::duration<double>(1.0 / mode.refresh_rate));
    update_layout();
    if (driver && std::strcmp(driver, "x11") == 0)
        watch_display(display_lost);
    if (options.fullscreen)
        set_fullscreen(true);
    return true;
}

SessionState window_run_session()
{
    if (!state || state->closed) {
        session_end();
        return SessionState::ENDED;
    }
    WindowState& w = *state;
    pc::video_capture_frames(true);
    w.input.clear();
    w.lead_until = 0;
    w.wall_base = Clock::now();
    w.tick_base = pc::now();
    w.last_activity = w.wall_base;
    w.idle = false;
    bool unshown = false; // the machine has run since the screen was brought up to date
    for (;;) {
        bool input = false;
        if (!pump_events(input)) {
            w.closed = true;
            if (w.options.on_close) {
                SDL_HideWindow(w.window);
                const int signal = end_signal();
                w.options.on_close(signal
                        ? (std::string("ended by ") + end_signal_name(signal)).c_str()
                        : "the window was closed");
            }
            session_end();
            return SessionState::ENDED;
        }
        if (input) {
            w.last_activity = Clock::now();
            w.idle = false;
        }
        end_title_note();
        const bool running = session_state() == SessionState::RUNNING;
        bool delivered = false;
        if (running && w.input.deliver() > 0) {
            w.fresh_input = true;
            w.input_tick = pc::now();
            delivered = true;
        }
        // The lead grows with the wall clock up to its length while what the input did has
        // not shown yet, so that a burst of input never leaves the machine waiting a frame.
        if (w.fresh_input)
            w.lead_until = std::max(w.lead_until,
                std::min(w.input_tick + INPUT_LEAD_TICKS, tick_of_wall_now() + MAX_LEAD_TICKS));
        const bool leading = pc::now() <= w.lead_until;
        // Input just handed over runs first: the picture that follows shows what it did.
        if (unshown && !delivered) {
            const Clock::time_point when = running ? show_time() : Clock::now();
            if (Clock::now() >= when) {
                unshown = false;
                show();
            } else if (!leading) {
                // The machine waits where the program changed the picture until the wall
                // clock gets there; after input it runs on, and the picture follows when
                // the display may take it.
                sleep_until(when, true);
                continue;
            }
        }
        if (!running)
            break;
        keep_pace();
        const uint64_t target = run_target();
        if (target <= pc::now()) {
            Clock::time_point wake = next_run_time();
            if (unshown)
                wake = std::min(wake, show_time());
            sleep_until(wake, true);
            continue;
        }
        // A change ends the slice when it may show at once: unless a present already waits for
        // the display, and never in the idle sleeps.
        pc::video_watch_from(w.idle || (unshown && !w.fresh_input) ? pc::NEVER : pc::now());
        const uint8_t level_before = pc::speaker_level();
        session_run_until(target);
        if (w.options.take_title_note)
            if (const std::string note = w.options.take_title_note(); !note.empty())
                note_in_title(note);
        // Input first: what it made the program draw goes to the display before anything else.
        if (w.fresh_input && pc::now() < target && session_state() == SessionState::RUNNING) {
            show();
            unshown = false;
            continue;
        }
        unshown = true;
        if (queue_audio() || pc::speaker_level() != level_before)
            w.last_activity = Clock::now();
        if (Clock::now() - w.last_activity
            > std::chrono::duration<double, std::milli>(QUIET_MS_BEFORE_IDLE))
            w.idle = true;
    }
    return session_state();
}

void window_close()
{
    if (!state)
        return;
    WindowState& w = *state;
    if (w.options.log_latency && !w.latencies_ms.empty()) {
        double sum = 0, worst = 0;
        for (double ms : w.latencies_ms) {
            sum += ms;
            worst = std::max(worst, ms);
        }
        const double mean = sum / double(w.latencies_ms.size());
        std::fprintf(stderr,
            "latency: %zu moves, mean %.1f ms (%.2f frames), worst %.1f ms (%.2f frames)\n",
            w.latencies_ms.size(), mean, mean / FRAME_MS, worst, worst / FRAME_MS);
    }
    if (w.audio)
        SDL_CloseAudioDevice(w.audio);
    stop_watching_display();
    if (w.window)
        SDL_DestroyWindow(w.window);
    delete state;
    state = nullptr;
    SDL_Quit();
}

} // namespace host

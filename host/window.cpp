// The SDL window: the live loop (host/live_loop.h) runs the program against the wall clock,
// and the window gives it the user's events and shows what it says to show. Each changed
// line is converted and sent to the display alone, through the window surface with the
// screen layout's nearest-neighbour scaler; the speaker goes to the sound card through SDL's
// queue. Between steps the window sleeps in SDL's event wait, which an event ends at once.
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
#include <vector>

#include "host/display_watch.h"
#include "host/end_signals.h"
#include "host/exit_codes.h"
#include "host/headless.h"
#include "host/live_loop.h"
#include "host/png_file.h"
#include "host/speaker_filter.h"
#include "host/tablet_map.h"
#include "host/window_manager.h"
#include "machine/machine.h"
#include "machine/output_file.h"

namespace host {

namespace {

    // The sound queue: refilled to about three frames of sound whenever it runs short of one,
    // trimmed when it grows past what the machine may run ahead of the wall clock and those
    // three frames, so the latency stays small and constant.
    constexpr int SAMPLES_PER_FRAME = int(pc::AUDIO_RATE_HZ / 60);
    constexpr int AUDIO_LOW_SAMPLES = SAMPLES_PER_FRAME;
    constexpr int AUDIO_TARGET_SAMPLES = 3 * SAMPLES_PER_FRAME;
    constexpr int AUDIO_HIGH_SAMPLES
        = AUDIO_TARGET_SAMPLES + int(uint64_t(pc::AUDIO_RATE_HZ) * MAX_AHEAD_TICKS / pc::TIMER_HZ);

    constexpr double FRAME_MS = 1000.0 * pc::FRAME_TICKS / pc::TIMER_HZ;

    // What a window manager's frame is taken to add around the window before it is known:
    // borders this wide, and a title bar this tall with its border.
    constexpr int FRAME_SIDE_PX = 4;
    constexpr int FRAME_TOP_PX = 32;

    constexpr int SCREENSHOT_DIGITS = 4; // SHOT0001.PNG, and SHOT10000.PNG after SHOT9999.PNG
    constexpr uint64_t TITLE_NOTE_MS = 2'000; // F12's note in the title stays this long

    // A mouse move waiting to be seen under the program's crosshair, for the latency log.
    struct PendingMove {
        uint64_t event_ms = 0;
        int x = 0, y = 0;
    };

    struct SdlWindowDeleter {
        void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
    };

    // The sound card, through SDL's queue, with the speaker's filter in front of it.
    struct Sound {
        SDL_AudioDeviceID device = 0;
        bool tried = false;
        int16_t last_sample = 0; // the last sample queued, after the filter
        // The zeros the sound card plays when the queue runs dry (a quiet window sleeps
        // longer than the queue lasts) meet the filtered speaker without a click.
        SpeakerFilter filter;
        std::vector<int16_t> filtered;
    };

    // Full screen: made by hand where no window manager answers the request, with the
    // window's place and size before it kept for the way back.
    struct FullScreen {
        bool on = false;
        bool by_hand = false;
        SDL_Rect windowed {};
    };

    // The latency log (PICTAVEL_LOG_LATENCY): mouse moves waiting to be seen, and the times.
    struct LatencyLog {
        std::vector<PendingMove> pending;
        std::vector<double> ms;
        uint64_t last_present_ms = 0;
        bool first_present_logged = false;
    };

    struct WindowState {
        WindowOptions options;
        std::unique_ptr<SDL_Window, SdlWindowDeleter> window;
        SDL_Surface* surface = nullptr; // the window's own, fetched again after a resize
        bool closed = false;
        LiveLoop loop;

        ScreenLayout layout;
        bool redraw_all = true; // an expose or a resize: every row anew
        std::vector<uint8_t> row_rgb; // one screen row as RGB
        std::vector<SDL_Rect> bands; // the window's rows sent to the display

        // The stylus where the mouse last was, as one-shot durations.
        double stylus_x = 0, stylus_y = 0;
        bool cursor_hidden = false;
        // Alt held with keypad digits: the code being typed, -1 when none.
        int alt_code = -1;
        char swallow_text = 0; // the digit an Alt+keypad press may also send as text
        // The title tells the name of the picture F12 saved until this time (0: no note).
        uint64_t title_note_until_ms = 0;

        Sound sound;
        FullScreen fullscreen;
        LatencyLog latency;

        explicit WindowState(const WindowOptions& o, const LiveLoopOptions& loop_options)
            : options(o)
            , loop(loop_options)
        {
        }
    };

    std::unique_ptr<WindowState> state;

    uint64_t ms_now() { return SDL_GetTicks64(); }

    // The steady clock the live loop runs on.
    uint64_t us_now()
    {
        return uint64_t(std::chrono::duration_cast<std::chrono::microseconds>(
            std::chrono::steady_clock::now().time_since_epoch())
                            .count());
    }

    void update_layout()
    {
        WindowState& w = *state;
        w.surface = SDL_GetWindowSurface(w.window.get());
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
            const pc::ScreenChange& change = w.loop.changed()[size_t(row.line)];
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
                screen_row_pixels(w.loop.frame(), w.layout, dy, w.row_rgb.data(), first, end);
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
            SDL_UpdateWindowSurface(w.window.get());
        else if (!w.bands.empty())
            SDL_UpdateWindowSurfaceRects(w.window.get(), w.bands.data(), int(w.bands.size()));
        w.redraw_all = false;
    }

    // Brings the screen up to date with the machine (only the lines that changed are rendered)
    // and shows what changed, or everything when the window needs painting anew. Returns

    // Shows what the loop brought up to date (or everything when the window needs painting
    // anew), and keeps the books: the latency log learns when it went, and the sound device
    // is opened after the first picture (opening it can take a while).
    void resolve_latency();
    void open_audio();

    void show(bool changed)
    {
        WindowState& w = *state;
        if (!w.loop.shown() || !w.surface || w.layout.screen.w <= 0 || w.layout.screen.h <= 0)
            return;
        if (!changed && !w.redraw_all)
            return;
        draw_changed_rows();
        if (!changed)
            return;
        w.latency.last_present_ms = ms_now();
        if (w.options.log_latency && !w.latency.first_present_logged) {
            // Wall-clock seconds, so a script can subtract the moment it launched us.
            const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
            std::fprintf(stderr, "first frame presented at %.3f\n",
                std::chrono::duration<double>(since_epoch).count());
            w.latency.first_present_logged = true;
        }
        resolve_latency();
        if (!w.sound.tried) {
            open_audio();
            w.loop.resync(us_now());
        }
    }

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

    void open_audio_device();

    void open_audio()
    {
        state->sound.tried = true;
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
        w.sound.device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (w.sound.device)
            SDL_PauseAudioDevice(w.sound.device, 0);
        else
            SDL_QuitSubSystem(SDL_INIT_AUDIO); // its device watcher would wake for nothing
    }

    // The speaker's samples up to now go to the sound card. When the queue has run short,
    // silence at the last level tops it up first (a level held, never a jump to zero, so no
    // click); when it has grown long, the oldest new samples are dropped.

    // The speaker's samples of a step go to the sound card. When the queue has run short,
    // silence at the last level tops it up first (a level held, never a jump to zero, so no
    // click); when it has grown long, the oldest new samples are dropped.
    void queue_audio(std::span<const int16_t> samples)
    {
        Sound& s = state->sound;
        if (!s.device || samples.empty())
            return;
        s.filtered.resize(samples.size());
        for (size_t i = 0; i < samples.size(); ++i)
            s.filtered[i]
                = int16_t(std::lround(std::clamp(s.filter.next(samples[i]), -32'767.0, 32'767.0)));
        const int n = int(s.filtered.size());
        const int queued = int(SDL_GetQueuedAudioSize(s.device) / sizeof(int16_t));
        if (queued < AUDIO_LOW_SAMPLES && AUDIO_TARGET_SAMPLES - queued - n > 0) {
            const std::vector<int16_t> fill(
                size_t(AUDIO_TARGET_SAMPLES - queued - n), s.last_sample);
            SDL_QueueAudio(s.device, fill.data(), Uint32(fill.size() * sizeof(int16_t)));
        }
        int skip = 0;
        if (queued + n > AUDIO_HIGH_SAMPLES)
            skip = std::min(n, queued + n - AUDIO_TARGET_SAMPLES);
        if (skip < n)
            SDL_QueueAudio(
                s.device, s.filtered.data() + skip, Uint32(size_t(n - skip) * sizeof(int16_t)));
        s.last_sample = s.filtered.back();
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
        w.loop.push({ .kind = InputKind::MOVE, .stylus_x = sx, .stylus_y = sy });
        if (log_move && w.options.log_latency && w.options.program_pointer)
            w.latency.pending.push_back({ event_ms, int(px), int(py) });
    }

    void send_key(PcKey k) { state->loop.push({ .kind = InputKind::KEY, .key = k }); }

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
        SDL_SetWindowTitle(w.window.get(), title.c_str());
        w.title_note_until_ms = ms_now() + TITLE_NOTE_MS;
    }

    // F12: the 320 x 200 picture; Shift+F12: the screen as the window shows it, its border
    // and scaling included.
    void save_screenshot(bool as_shown)
    {
        WindowState& w = *state;
        if (!w.loop.shown())
            return;
        std::string error;
        std::vector<uint8_t> png;
        bool encoded;
        if (as_shown) {
            RgbImage image;
            render_screen(w.loop.frame(), w.layout, image);
            encoded = encode_png(image, png, &error);
        } else {
            encoded = encode_frame_png(w.loop.frame(), png, &error);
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
            SDL_SetWindowTitle(w.window.get(), w.options.title.c_str());
            w.title_note_until_ms = 0;
        }
    }

    // Full screen on the window's display and back. A window manager makes it on request;
    // where there is none to ask (a bare X server), the window is made borderless and as
    // big as the display by hand, and given back its place and size.
    void set_fullscreen(bool on)
    {
        WindowState& w = *state;
        FullScreen& f = w.fullscreen;
        SDL_Window* window = w.window.get();
        if (on == f.on)
            return;
        if (on) {
            SDL_GetWindowPosition(window, &f.windowed.x, &f.windowed.y);
            SDL_GetWindowSize(window, &f.windowed.w, &f.windowed.h);
            f.by_hand = !window_manager_makes_fullscreen(window);
            if (f.by_hand) {
                SDL_Rect bounds;
                SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window)), &bounds);
                SDL_SetWindowBordered(window, SDL_FALSE);
                SDL_SetWindowPosition(window, bounds.x, bounds.y);
                SDL_SetWindowSize(window, bounds.w, bounds.h);
                SDL_RaiseWindow(window);
            } else {
                SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
            }
        } else if (f.by_hand) {
            SDL_SetWindowBordered(window, SDL_TRUE);
            SDL_SetWindowSize(window, f.windowed.w, f.windowed.h);
            SDL_SetWindowPosition(window, f.windowed.x, f.windowed.y);
        } else {
            SDL_SetWindowFullscreen(window, 0);
        }
        f.on = on;
        update_layout();
    }

    void key_down(const SDL_KeyboardEvent& e)
    {
        WindowState& w = *state;
        w.swallow_text = 0;
        const SDL_Keysym& k = e.keysym;
        if (k.sym == SDLK_F11) {
            if (!e.repeat)
                set_fullscreen(!state->fullscreen.on);
            return;
        }
        if (k.sym == SDLK_F12) {
            if (!e.repeat)
                save_screenshot((k.mod & KMOD_SHIFT) != 0);
            return;
        }
        // Ctrl+Z undoes, Ctrl+Y and Ctrl+Shift+Z redo, where the undo keys are taken.
        if ((k.mod & KMOD_CTRL) && !(k.mod & KMOD_ALT) && (k.sym == SDLK_z || k.sym == SDLK_y)) {
            w.loop.push({ .kind = InputKind::UNDO_KEY,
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
            w.loop.push({ .kind = InputKind::BUTTON,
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

    // The events that came go into the live loop (one pump of SDL's queue, then all it holds).
    // Returns false when the user closed the window.
    bool take_events()
    {
        SDL_PumpEvents();
        SDL_Event events[64];
        for (;;) {
            const int n = SDL_PeepEvents(events, 64, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
            for (int i = 0; i < n; ++i)
                if (!handle_event(events[i]))
                    return false;
            if (n < 64)
                return true;
        }
    }

    // Sleeps until the wall time `wake_us` or the next event, whichever comes first. SDL
    // counts whole milliseconds: the wait is rounded up, so that it never ends early and
    // costs a second wake. Returns false when it slept its time out: no event came.
    bool wait_for_event(uint64_t wake_us)
    {
        const uint64_t now = us_now();
        if (wake_us <= now)
            return true;
        const uint64_t ms = (wake_us - now + 999) / 1'000;
        return SDL_WaitEventTimeout(nullptr, int(std::min<uint64_t>(ms, 1'000))) != 0;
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

    // The display that the mouse is on, where the window opens (the first one when the mouse
    // is on none).
    int display_under_mouse()
    {
        int x = 0, y = 0;
        SDL_GetGlobalMouseState(&x, &y);
        const SDL_Point mouse { x, y };
        for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
            SDL_Rect bounds;
            if (SDL_GetDisplayBounds(i, &bounds) == 0 && SDL_PointInRect(&mouse, &bounds))
                return i;
        }
        return 0;
    }

    // Sizes the new window for its scale and puts it in the middle of the usable part of the
    // screen it opens on (what panels and docks leave), its frame and title bar included.
    // Without a scale it is the largest that fits; a scale that does not fit is reduced, and
    // the terminal says so. Returns the scale.
    int place_window(SDL_Window* window, const WindowOptions& options)
    {
        const int display = display_under_mouse();
        SDL_Rect area {};
        if (SDL_GetDisplayUsableBounds(display, &area) != 0 || area.w <= 0 || area.h <= 0)
            SDL_GetDisplayBounds(display, &area);
        // A window manager's frame is not known before the window is shown: a title bar and
        // thin borders, as most draw them.
        const bool framed = window_manager_frames(window);
        const int frame_side = framed ? FRAME_SIDE_PX : 0, frame_top = framed ? FRAME_TOP_PX : 0;
        const int fitting = window_fitting_scale(
            area.w, area.h, 2 * frame_side, frame_top + frame_side, options.screen);
        int scale = options.scale > 0 ? std::min(options.scale, WINDOW_MAX_SCALE) : fitting;
        if (scale > fitting) {
            std::fprintf(stderr,
                "%s: --scale %d does not fit the screen (%d x %d usable): the window opens at "
                "scale %d\n",
                program_invocation_short_name, scale, area.w, area.h, fitting);
            scale = fitting;
        }
        const PictureRect size = window_default_size(scale, options.screen);
        SDL_SetWindowSize(window, size.w, size.h);
        const int outer_w = size.w + 2 * frame_side, outer_h = size.h + frame_top + frame_side;
        SDL_SetWindowPosition(window, area.x + frame_side + std::max(0, (area.w - outer_w) / 2),
            area.y + frame_top + std::max(0, (area.h - outer_h) / 2));
        return scale;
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
        if (!w.options.log_latency || !w.options.program_pointer || w.latency.pending.empty())
            return;
        int x = 0, y = 0;
        w.options.program_pointer(x, y);
        size_t seen = 0;
        for (size_t i = w.latency.pending.size(); i > 0; --i)
            if (w.latency.pending[i - 1].x == x && w.latency.pending[i - 1].y == y) {
                seen = i;
                break;
            }
        for (size_t i = 0; i < seen; ++i) {
            const PendingMove& m = w.latency.pending[i];
            const double ms = w.latency.last_present_ms > m.event_ms
                ? double(w.latency.last_present_ms - m.event_ms)
                : 0.0;
            w.latency.ms.push_back(ms);
            std::fprintf(stderr, "move to %d,%d seen after %.1f ms (%.2f frames)\n", m.x, m.y, ms,
                ms / FRAME_MS);
        }
        w.latency.pending.erase(w.latency.pending.begin(), w.latency.pending.begin() + long(seen));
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
    SDL_Window* window = nullptr;
    quietly([&] {
        window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_UNDEFINED,
            SDL_WINDOWPOS_UNDEFINED, PICTURE_W, PICTURE_H,
            SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN);
    });
    if (!window) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        SDL_Quit();
        return false;
    }
    WindowOptions chosen = options;
    chosen.scale = place_window(window, options);
    // Presents no closer together than the display refreshes.
    LiveLoopOptions loop;
    loop.undo_key = options.undo_key;
    SDL_DisplayMode mode {};
    if (SDL_GetCurrentDisplayMode(std::max(0, SDL_GetWindowDisplayIndex(window)), &mode) == 0
        && mode.refresh_rate > 0)
        loop.present_interval_us = uint64_t(1'000'000 / mode.refresh_rate);
    state = std::make_unique<WindowState>(chosen, loop);
    state->window.reset(window);
    SDL_SetWindowMinimumSize(window, PICTURE_W, PICTURE_H);
    SDL_ShowWindow(window);
    update_layout();
    if (driver && std::strcmp(driver, "x11") == 0)
        watch_display(display_lost);
    if (options.fullscreen)
        set_fullscreen(true);
    return true;
}

namespace {

    // The pace log: how the machine's clock kept to the wall clock in the session that ends.
    void log_pace()
    {
        const LivePace& pace = state->loop.pace();
        const double wall_s = double(us_now() - pace.start_us) / 1e6;
        const double machine_s = double(pc::now() - pace.start_tick) / pc::TIMER_HZ;
        const double frame = double(pc::FRAME_TICKS);
        std::fprintf(stderr,
            "pace: %.3f s of wall time, the machine's %.3f s (%+.3f %%), at most %.2f frames "
            "behind and %.2f ahead, %llu stalls, %llu slices\n",
            wall_s, machine_s, wall_s > 0 ? 100 * (machine_s - wall_s) / wall_s : 0.0,
            double(pace.most_behind_ticks) / frame, double(pace.most_ahead_ticks) / frame,
            static_cast<unsigned long long>(pace.stalls),
            static_cast<unsigned long long>(pace.slices));
    }

} // namespace

SessionState window_run_session()
{
    if (!state || state->closed) {
        session_end();
        return SessionState::ENDED;
    }
    WindowState& w = *state;
    w.loop.begin(us_now());
    for (bool events = true;;) {
        // After a wait that timed out SDL's queue is known to be empty: no pump. An end
        // signal ends the session as a close does: the picture is saved first.
        if (end_signal() != 0 || (events && !take_events())) {
            w.closed = true;
            if (w.options.on_close) {
                SDL_HideWindow(w.window.get());
                const int signal = end_signal();
                w.options.on_close(signal
                        ? (std::string("ended by ") + end_signal_name(signal)).c_str()
                        : "the window was closed");
            }
            if (w.options.log_pace)
                log_pace();
            session_end();
            return SessionState::ENDED;
        }
        end_title_note();
        const LiveStep step = w.loop.step(us_now());
        if (w.options.take_title_note)
            if (const std::string note = w.options.take_title_note(); !note.empty())
                note_in_title(note);
        queue_audio(w.loop.samples());
        show(step.present);
        if (step.state != SessionState::RUNNING) {
            if (w.options.log_pace)
                log_pace();
            return step.state;
        }
        events = wait_for_event(step.wake_us);
    }
}

void window_close()
{
    if (!state)
        return;
    WindowState& w = *state;
    if (w.options.log_latency && !w.latency.ms.empty()) {
        double sum = 0, worst = 0;
        for (double ms : w.latency.ms) {
            sum += ms;
            worst = std::max(worst, ms);
        }
        const double mean = sum / double(w.latency.ms.size());
        std::fprintf(stderr,
            "latency: %zu moves, mean %.1f ms (%.2f frames), worst %.1f ms (%.2f frames)\n",
            w.latency.ms.size(), mean, mean / FRAME_MS, worst, worst / FRAME_MS);
    }
    if (w.sound.device)
        SDL_CloseAudioDevice(w.sound.device);
    stop_watching_display();
    state.reset();
    SDL_Quit();
}

} // namespace host

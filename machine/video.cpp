// The video chip: video memory, the gate array and mode control, the CRT beam and the frame
// renderer. Every register write is logged with its tick, so a captured frame can be drawn
// line by line with the state that was in force on each line; the BIOS sets the modes.
#include "machine/video.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "machine/core.h"
#include "machine/devices.h"
#include "machine/font.h"
#include "machine/machine.h"

namespace pc {

namespace {

    constexpr size_t GATE_ARRAY_REGISTERS = 32;
    constexpr uint8_t BORDER_REGISTER = 0x02;
    constexpr uint8_t PALETTE_REGISTER = 0x10;
    // Log target of a mode-control write; gate-array registers are logged by their number.
    constexpr uint8_t MODE_CONTROL_TARGET = 0x20;
    constexpr int NO_REGISTER = -1;

    constexpr std::array<uint8_t, GATE_ARRAY_REGISTERS> power_on_gate_array()
    {
        std::array<uint8_t, GATE_ARRAY_REGISTERS> r = {};
        for (uint8_t i = 0; i < 16; ++i)
            r[PALETTE_REGISTER + i] = i; // palette entry i shows hardware colour i; border 0
        return r;
    }

    // Mode control by BIOS mode. Only bit 3 (video on) changes what the renderer shows; the
    // mode itself comes from the BIOS mode set.
    // clang-format off
constexpr uint8_t MODE_CONTROL_OF_MODE[11] = {
    0x2C, 0x28, 0x2D, 0x29,   // 40 and 80 column text
    0x2A, 0x2E, 0x1E,         // 4-colour and 2-colour graphics
    0x29,                     // (monochrome text: not on this machine)
    0x1A, 0x0B, 0x1B,         // 160, 320 and 640 wide 16/4-colour graphics
};
    // clang-format on
    constexpr uint8_t MODE_CONTROL_OTHER = 0x09;

    bool is_text_mode(uint8_t mode) { return mode <= 3 || mode == 7; }

    uint8_t mode_control_of(uint8_t mode)
    {
        return mode < std::size(MODE_CONTROL_OF_MODE) ? MODE_CONTROL_OF_MODE[mode]
                                                      : MODE_CONTROL_OTHER;
    }

    // What the beam sees of the registers.
    struct VideoRegisters {
        std::array<uint8_t, GATE_ARRAY_REGISTERS> gate_array = power_on_gate_array();
        uint8_t mode_control = MODE_CONTROL_OF_MODE[3];
        bool operator==(const VideoRegisters&) const = default;
    };

    struct RegisterWrite {
        uint64_t tick = 0;
        uint8_t target = 0; // gate-array register number, or MODE_CONTROL_TARGET
        uint8_t value = 0;
    };

    void apply(VideoRegisters& r, const RegisterWrite& w)
    {
        if (w.target == MODE_CONTROL_TARGET)
            r.mode_control = w.value;
        else
            r.gate_array[w.target] = w.value;
    }

    // The hardware colour (0 to 15) that each colour index shows on a line: the palette
    // registers, or black for all while the video signal is off. With the mode and video
    // memory this is all that reaches the picture; the border colour of every beam line is
    // all that reaches the frame around it.
    using LineLook = std::array<uint8_t, 16>;
    struct FrameLook {
        std::array<LineLook, SCREEN_HEIGHT> lines = {};
        std::array<uint8_t, FRAME_LINES> border = {};
        bool operator==(const FrameLook&) const = default;
    };

    LineLook line_look(const VideoRegisters& r)
    {
        LineLook look = {}; // hardware colour 0 is black
        if (r.mode_control & MODE_CONTROL_VIDEO_ON)
            for (size_t i = 0; i < 16; ++i)
                look[i] = uint8_t(r.gate_array[PALETTE_REGISTER + i] & 0x0F);
        return look;
    }

    // The border colour a line shows: the border register, black while the video signal is
    // off, and nothing but black during the vertical retrace, when the beam flies back dark.
    uint8_t line_border(const VideoRegisters& r, uint32_t line)
    {
        const bool retrace = line >= RETRACE_FIRST_LINE && line < RETRACE_END_LINE;
        if (retrace || !(r.mode_control & MODE_CONTROL_VIDEO_ON))
            return 0;
        return uint8_t(r.gate_array[BORDER_REGISTER] & 0x0F);
    }

    // Each line's look and border, with the registers in force where its displayed part ends
    // (where it would end, below the picture): the border left and right of a line goes with
    // its pixels.
    void frame_look(FrameLook& out, VideoRegisters state, const std::vector<RegisterWrite>& writes,
        uint64_t start_tick)
    {
        size_t next = 0;
        for (uint32_t y = 0; y < FRAME_LINES; ++y) {
            uint64_t display_end = start_tick + video_line_blanking_ticks(y);
            while (next < writes.size() && writes[next].tick < display_end)
                apply(state, writes[next++]);
            if (y < SCREEN_HEIGHT)
                out.lines[y] = line_look(state);
            out.border[y] = line_border(state, y);
        }
    }

    // A complete frame as the beam drew it: its mode and each line's look (the memory is
    // `captured_ram`). Rendered only when someone asks.
    struct FrameRecord {
        bool valid = false;
        uint8_t mode = 3;
        uint64_t number = 0;
        uint64_t unchanged_since = 0; // the oldest frame number that looked the same
        FrameLook look = {};
    };

    // What the host's screen was last given (video_update_screen): the mode, each line's look
    // and border, and the memory in `screen_ram`.
    struct ScreenRecord {
        bool valid = false;
        uint8_t mode = 3;
        FrameLook look = {};
    };

    struct VideoChip {
        uint8_t mode = 3;
        VideoRegisters registers;
        int selected_register = NO_REGISTER; // named through 0x3DA, used up by 0x3DE
        uint64_t frame_start_tick = 0;
        uint64_t frames_completed = 0;
        VideoRegisters frame_start_registers; // the state when the current frame began
        std::vector<RegisterWrite> frame_writes;
        // The last complete frame's start state and writes, while frames are captured: how
        // the frame under way should go if it goes as that one did.
        VideoRegisters last_start_registers;
        std::vector<RegisterWrite> last_writes;
        bool capture = false;
        FrameRecord last;
        FrameLook look = {}; // the frame just ended, before it is compared with `last`
        uint8_t status = 0; // port 0x3DA as last read ...
        uint64_t status_until_tick = 0; // ... which holds up to this tick
        ScreenRecord screen;
        uint64_t watch_tick = NEVER; // the next look at memory for the host, or NEVER
        // Whether memory may have changed since the last frame's end: someone has taken its
        // address (video_memory(), which every access of the program goes through), or the
        // machine has written it (a mode set, a DOS read into it).
        bool memory_taken = true;
    };

    VideoChip chip;
    // Set by the tests that prove the programs take video memory's address for every access:
    // every frame's end then compares memory, and counts the changes nobody took the address
    // for. Kept across power-on, so that a test can choose before its session starts.
    bool compare_every_frame = false;
    uint64_t changes_untaken = 0;
    // Kept apart from the state struct so that the page's address never changes and a reset
    // does not build 128 KB on the stack.
    std::array<uint8_t, VIDEO_BYTES> video_ram = {};
    std::array<uint8_t, VIDEO_BYTES> captured_ram = {};
    std::array<uint8_t, VIDEO_BYTES> screen_ram = {};
    std::array<uint8_t, VIDEO_BYTES> watched_ram = {}; // memory when the watch was set

    // The bytes of video memory that line y shows in a mode: every renderer reads its line
    // here, and the screen compares these bytes to tell a changed line and its changed
    // pixels (each `unit_bytes` bytes show `unit_pixels` of the frame's 320). A text row's
    // bytes serve its eight lines; a mode the renderer does not show has none.
    struct LineSpan {
        size_t offset = 0;
        size_t bytes = 0;
        size_t unit_bytes = 1, unit_pixels = 0;
    };

    LineSpan line_span(uint8_t mode, int y)
    {
        const size_t row = size_t(y / 8), line = size_t(y);
        switch (mode) {
        case 0:
        case 1:
            return { row * 40 * 2, 40 * 2, 2, 8 };
        case 2:
        case 3:
            return { row * 80 * 2, 80 * 2, 2, 4 };
        case 4:
        case 5:
        case 6:
            return { line % 2 * 0x2000 + line / 2 * 80, 80, 1, 4 };
        case 9:
            return { line % 4 * 0x2000 + line / 4 * 160, 160, 1, 2 };
        default:
            return {};
        }
    }

    // The pixels of a line whose bytes differ between `now` and `before`: an empty range when
    // none do.
    ScreenChange changed_pixels(const LineSpan& span, const uint8_t* now, const uint8_t* before)
    {
        const uint8_t* a = now + span.offset;
        const uint8_t* b = before + span.offset;
        // Most lines are as they were: one fast comparison tells, the byte scans are for the
        // few that changed.
        if (std::memcmp(a, b, span.bytes) == 0)
            return {};
        size_t first = 0, end = span.bytes;
        while (a[first] == b[first])
            ++first;
        while (a[end - 1] == b[end - 1])
            --end;
        ScreenChange c;
        c.first_x = uint16_t(first / span.unit_bytes * span.unit_pixels);
        c.end_x = uint16_t((end - 1) / span.unit_bytes * span.unit_pixels + span.unit_pixels);
        return c;
    }

    void clear_memory(uint8_t mode)
    {
        chip.memory_taken = true;
        if (is_text_mode(mode)) {
            for (size_t i = 0; i < VIDEO_BYTES; i += 2) {
                video_ram[i] = 0x20; // a space ...
                video_ram[i + 1] = 0x07; // ... light grey on black
            }
        } else {
            video_ram.fill(0);
        }
    }

    // Whether this frame's register writes are the last frame's, each at the same point of
    // its frame, from the same start state: then its lines look as the last frame's did.
    bool writes_as_last()
    {
        if (!(chip.frame_start_registers == chip.last_start_registers)
            || chip.frame_writes.size() != chip.last_writes.size())
            return false;
        for (size_t i = 0; i < chip.frame_writes.size(); ++i) {
            const RegisterWrite& now = chip.frame_writes[i];
            const RegisterWrite& then = chip.last_writes[i];
            if (now.tick - then.tick != FRAME_TICKS || now.target != then.target
                || now.value != then.value)
                return false;
        }
        return true;
    }

    // Frame end: the frame becomes the last complete one if frames are captured. This costs a
    // counter and clearing the write log, plus, while capture is on, telling whether the
    // frame looks as the last one did, so that a viewer can tell an unchanged frame without
    // rendering it: the lines' looks are worked out only when the register writes differ
    // from the last frame's, and the 32 KB of memory compared (and copied when they differ)
    // only when someone may have changed it since.
    void end_frame()
    {
        ++chip.frames_completed;
        if (chip.capture) {
            FrameRecord& last = chip.last;
            bool same = last.valid && last.mode == chip.mode;
            if (same && !writes_as_last()) {
                frame_look(chip.look, chip.frame_start_registers, chip.frame_writes,
                    chip.frame_start_tick);
                same = last.look == chip.look;
            } else if (!same) {
                frame_look(chip.look, chip.frame_start_registers, chip.frame_writes,
                    chip.frame_start_tick);
            }
            if (compare_every_frame && last.valid && !chip.memory_taken
                && captured_ram != video_ram)
                ++changes_untaken;
            same = same
                && ((!chip.memory_taken && !compare_every_frame) || captured_ram == video_ram);
            if (!same) {
                captured_ram = video_ram;
                last.look = chip.look;
                last.mode = chip.mode;
                last.unchanged_since = chip.frames_completed;
            }
            last.valid = true;
            last.number = chip.frames_completed;
            chip.memory_taken = false;
        }
        if (chip.capture) {
            chip.last_writes.swap(chip.frame_writes);
            chip.last_start_registers = chip.frame_start_registers;
        }
        chip.frame_writes.clear();
        chip.frame_start_registers = chip.registers;
        chip.frame_start_tick += FRAME_TICKS;
    }

    // Out of catch_up's way, so that the chip's port calls within a frame save no registers
    // for it.
    [[gnu::noinline]] void end_passed_frames()
    {
        uint64_t t = clock_now();
        while (t >= chip.frame_start_tick + FRAME_TICKS)
            end_frame();
        event_at(Event::FRAME, chip.frame_start_tick + FRAME_TICKS);
    }

    void catch_up()
    {
        if (clock_now() >= chip.frame_start_tick + FRAME_TICKS)
            end_passed_frames();
    }

    void log_write(uint8_t target, uint8_t value)
    {
        RegisterWrite w { .tick = clock_now(), .target = target, .value = value };
        apply(chip.registers, w);
        chip.frame_writes.push_back(w);
    }

    // The status bits change only where a line's blanking starts and where a line starts, so
    // an answer holds until the next of those ticks: a busy wait on the retrace reads the
    // port thousands of times a frame and works the beam position out once a line.
    uint8_t status()
    {
        uint64_t t = clock_now();
        if (t < chip.status_until_tick)
            return chip.status;
        uint64_t scaled = (t - chip.frame_start_tick) * FRAME_LINES;
        uint32_t line = uint32_t(scaled / FRAME_TICKS);
        uint32_t phase = uint32_t(scaled % FRAME_TICKS);
        bool displaying = line < SCREEN_HEIGHT && phase < LINE_DISPLAY_PHASE;
        uint8_t s = 0;
        if (!displaying)
            s |= STATUS_BLANKING;
        if (line >= RETRACE_FIRST_LINE && line < RETRACE_END_LINE)
            s |= STATUS_RETRACE;
        chip.status = s;
        chip.status_until_tick = chip.frame_start_tick
            + (displaying ? video_line_blanking_ticks(line) : video_line_start_ticks(line + 1));
        return s;
    }

    // ---- renderer ------------------------------------------------------------------------------

    using LineColours = std::array<std::array<uint8_t, 3>, 16>;

    LineColours line_colours(const LineLook& look)
    {
        LineColours c = {};
        for (size_t i = 0; i < 16; ++i) {
            uint32_t rgb = RGBI_COLOURS[look[i]];
            c[i] = { uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb) };
        }
        return c;
    }

    void put(Frame& out, int x, int y, const std::array<uint8_t, 3>& rgb)
    {
        std::memcpy(out.rgb[y][x], rgb.data(), 3);
    }

    // Mode 9: line y at (y mod 4) * 0x2000 + (y div 4) * 160, two pixels a byte, even x high.
    void render_16_colour_line(Frame& out, int y, const uint8_t* line, const LineColours& c)
    {
        for (int i = 0; i < 160; ++i) {
            put(out, 2 * i, y, c[line[i] >> 4]);
            put(out, 2 * i + 1, y, c[line[i] & 0x0F]);
        }
    }

    // Modes 4 and 5: line y at (y mod 2) * 0x2000 + (y div 2) * 80, four pixels a byte, the
    // leftmost in bits 7-6; pixel value v shows palette entry v.
    void render_4_colour_line(Frame& out, int y, const uint8_t* line, const LineColours& c)
    {
        for (int x = 0; x < SCREEN_WIDTH; ++x)
            put(out, x, y, c[(line[x / 4] >> (6 - 2 * (x % 4))) & 3]);
    }

    // Mode 6: 640 pixels a line, one bit each, laid out as mode 4; two pixels make one of the
    // frame's, lit if either is.
    void render_2_colour_line(Frame& out, int y, const uint8_t* line, const LineColours& c)
    {
        for (int x = 0; x < SCREEN_WIDTH; ++x) {
            int pair = (line[x / 4] >> (6 - 2 * (x % 4))) & 3;
            put(out, x, y, c[pair ? 1 : 0]);
        }
    }

    // Text: cell (column, row) is the character and attribute at offset (row * columns +
    // column) * 2; foreground attribute bits 0-3, background bits 4-6 (bit 7 does not blink).
    // 80-column cells are 4 pixels wide, each pixel lit if either of its two glyph columns is.
    void render_text_line(Frame& out, int y, const uint8_t* row, const LineColours& c, int columns)
    {
        int glyph_row = y % 8;
        int cell_width = SCREEN_WIDTH / columns;
        for (int column = 0; column < columns; ++column) {
            const uint8_t* cell = row + column * 2;
            uint8_t bits = TEXT_FONT[size_t(cell[0]) * 8 + glyph_row];
            const auto& fg = c[cell[1] & 0x0F];
            const auto& bg = c[(cell[1] >> 4) & 0x07];
            for (int px = 0; px < cell_width; ++px) {
                bool lit;
                if (cell_width == 8)
                    lit = bits & (0x80 >> px);
                else
                    lit = bits & (0xC0 >> (2 * px));
                put(out, column * cell_width + px, y, lit ? fg : bg);
            }
        }
    }

    void render_line(Frame& out, int y, uint8_t mode, const uint8_t* ram, const LineColours& c)
    {
        ram += line_span(mode, y).offset;
        switch (mode) {
        case 0:
        case 1:
            render_text_line(out, y, ram, c, 40);
            break;
        case 2:
        case 3:
            render_text_line(out, y, ram, c, 80);
            break;
        case 4:
        case 5:
            render_4_colour_line(out, y, ram, c);
            break;
        case 6:
            render_2_colour_line(out, y, ram, c);
            break;
        case 9:
            render_16_colour_line(out, y, ram, c);
            break;
        default:
            std::memset(out.rgb[y], 0, sizeof out.rgb[y]);
            break; // not shown: black
        }
    }

    // Whether the frame under way has so far gone as the last complete one: every line the
    // beam has passed in the colours and border it had there, and the gate array now as it
    // was at the same point of that frame. A raster split that runs the same schedule every
    // frame goes so, and then the last frame's colours are those this frame gives its lines.
    bool frame_goes_as_last()
    {
        const FrameRecord& f = chip.last;
        if (!f.valid || f.number != chip.frames_completed || f.mode != chip.mode)
            return false;
        const uint64_t now = clock_now();
        const uint64_t into = now - chip.frame_start_tick;
        const uint64_t last_start = chip.frame_start_tick - FRAME_TICKS;
        VideoRegisters then = chip.last_start_registers;
        for (const RegisterWrite& w : chip.last_writes) {
            if (w.tick - last_start >= into)
                break;
            apply(then, w);
        }
        if (!(then == chip.registers))
            return false;
        VideoRegisters state = chip.frame_start_registers;
        size_t next = 0;
        for (uint32_t y = 0; y < FRAME_LINES; ++y) {
            const uint64_t display_end = chip.frame_start_tick + video_line_blanking_ticks(y);
            if (display_end > now)
                break;
            while (next < chip.frame_writes.size() && chip.frame_writes[next].tick < display_end)
                apply(state, chip.frame_writes[next++]);
            if (y < SCREEN_HEIGHT && line_look(state) != f.look.lines[y])
                return false;
            if (line_border(state, y) != f.look.border[y])
                return false;
        }
        return true;
    }

} // namespace

// ---- devices.h -----------------------------------------------------------------------------

void video_reset()
{
    chip = {};
    uint64_t t = clock_now();
    chip.frame_start_tick = t - t % FRAME_TICKS;
    chip.frames_completed = t / FRAME_TICKS;
    clear_memory(chip.mode);
    captured_ram.fill(0);
    screen_ram.fill(0);
    event_at(Event::FRAME, chip.frame_start_tick + FRAME_TICKS);
}

uint8_t video_read(uint16_t port)
{
    catch_up();
    if (port == 0x3DA)
        return status();
    return 0xFF;
}

uint64_t video_steady_until(uint16_t port, uint8_t mask)
{
    // status() has just answered and knows until when its answer holds; the other ports
    // read 0xFF. A wait on the retrace bit alone holds until the retrace starts or ends,
    // whatever the blanking does line by line. A frame's end is a deadline of its own, so no
    // wait runs past it unseen.
    if (port != 0x3DA)
        return NEVER;
    if ((mask & 0x0F) != STATUS_RETRACE)
        return chip.status_until_tick;
    const uint64_t into = clock_now() - chip.frame_start_tick;
    if (into < video_line_start_ticks(RETRACE_FIRST_LINE))
        return chip.frame_start_tick + video_line_start_ticks(RETRACE_FIRST_LINE);
    if (into < video_line_start_ticks(RETRACE_END_LINE))
        return chip.frame_start_tick + video_line_start_ticks(RETRACE_END_LINE);
    return chip.frame_start_tick + FRAME_TICKS;
}

void video_write(uint16_t port, uint8_t value)
{
    catch_up();
    switch (port) {
    case 0x3D8:
        log_write(MODE_CONTROL_TARGET, value);
        break;
    case 0x3DA:
        chip.selected_register = value & 0x1F;
        break;
    case 0x3DE:
        if (chip.selected_register != NO_REGISTER) {
            uint8_t reg = uint8_t(chip.selected_register);
            bool colour = reg == BORDER_REGISTER || reg >= PALETTE_REGISTER;
            log_write(reg, colour ? uint8_t(value & 0x0F) : value);
            chip.selected_register = NO_REGISTER;
        }
        break;
    default:
        break; // 0x3DF page register and the rest: nothing to do
    }
}

void video_frame_event()
{
    catch_up();
    event_at(Event::FRAME, chip.frame_start_tick + FRAME_TICKS); // the core cleared it
}

void video_watch_event()
{
    if (chip.watch_tick == NEVER)
        return;
    if (video_ram != watched_ram) {
        chip.watch_tick = NEVER; // one change, one early end, until the host asks again
        request_park();
        return;
    }
    chip.watch_tick += VIDEO_WATCH_TICKS;
    event_at(Event::VIDEO_WATCH, chip.watch_tick);
}

void video_set_mode(uint8_t mode)
{
    catch_up();
    chip.mode = mode;
    chip.selected_register = NO_REGISTER;
    clear_memory(mode);
    // Logged like the program's own writes, so the lines below the mode set show them.
    VideoRegisters power_on;
    for (size_t i = 0; i < GATE_ARRAY_REGISTERS; ++i)
        if (chip.registers.gate_array[i] != power_on.gate_array[i])
            log_write(uint8_t(i), power_on.gate_array[i]);
    log_write(MODE_CONTROL_TARGET, mode_control_of(mode));
}

uint8_t video_mode() { return chip.mode; }

void video_memory_written(const uint8_t* at, size_t bytes)
{
    if (bytes > 0 && at < video_ram.data() + VIDEO_BYTES && at + bytes > video_ram.data())
        chip.memory_taken = true;
}

// ---- pc.h ------------------------------------------------------------------------------------

uint8_t* video_memory()
{
    chip.memory_taken = true;
    return video_ram.data();
}

// ---- machine.h ---------------------------------------------------------------------------------

void video_capture_frames(bool on) { chip.capture = on; }

void video_compare_every_frame(bool on)
{
    compare_every_frame = on;
    changes_untaken = 0;
}

uint64_t video_changes_untaken() { return changes_untaken; }

bool video_last_frame(Frame& out)
{
    const FrameRecord& f = chip.last;
    if (!f.valid)
        return false;
    for (uint32_t y = 0; y < SCREEN_HEIGHT; ++y)
        render_line(out, int(y), f.mode, captured_ram.data(), line_colours(f.look.lines[y]));
    for (uint32_t y = 0; y < FRAME_LINES; ++y) {
        const uint32_t rgb = RGBI_COLOURS[f.look.border[y]];
        out.border[y][0] = uint8_t(rgb >> 16);
        out.border[y][1] = uint8_t(rgb >> 8);
        out.border[y][2] = uint8_t(rgb);
    }
    out.number = f.number;
    return true;
}

uint64_t video_unchanged_since() { return chip.last.valid ? chip.last.unchanged_since : 0; }

size_t video_update_screen(Frame& screen, ScreenLines& changed)
{
    catch_up();
    changed.fill({});
    const FrameRecord& f = chip.last;
    if (!f.valid)
        return 0;
    // Mid-frame, memory as it is now wherever the beam gives it the last frame's colours;
    // otherwise the frame that ended last, as it ended.
    const uint8_t* ram = frame_goes_as_last() ? video_ram.data() : captured_ram.data();
    ScreenRecord& shown = chip.screen;
    const bool all = !shown.valid || shown.mode != f.mode;
    size_t count = 0;
    for (uint32_t y = 0; y < FRAME_LINES; ++y) {
        ScreenChange& c = changed[y];
        c.border = all || shown.look.border[y] != f.look.border[y];
        if (y < SCREEN_HEIGHT) {
            if (all || shown.look.lines[y] != f.look.lines[y]) {
                c.end_x = SCREEN_WIDTH;
            } else {
                const ScreenChange p
                    = changed_pixels(line_span(f.mode, int(y)), ram, screen_ram.data());
                c.first_x = p.first_x;
                c.end_x = p.end_x;
            }
        }
        count += c.any();
    }
    for (uint32_t y = 0; y < FRAME_LINES; ++y) {
        if (!changed[y].any())
            continue;
        if (y < SCREEN_HEIGHT)
            render_line(screen, int(y), f.mode, ram, line_colours(f.look.lines[y]));
        const uint32_t rgb = RGBI_COLOURS[f.look.border[y]];
        screen.border[y][0] = uint8_t(rgb >> 16);
        screen.border[y][1] = uint8_t(rgb >> 8);
        screen.border[y][2] = uint8_t(rgb);
    }
    // Only the changed lines' bytes: the rest is as it was, and no line shows anything else.
    for (uint32_t y = 0; y < SCREEN_HEIGHT; ++y)
        if (changed[y].pixels()) {
            const LineSpan span = line_span(f.mode, int(y));
            std::memcpy(screen_ram.data() + span.offset, ram + span.offset, span.bytes);
        }
    shown.valid = true;
    shown.mode = f.mode;
    shown.look = f.look;
    screen.number = f.number;
    return count;
}

void video_watch_from(uint64_t tick)
{
    chip.watch_tick = tick;
    if (tick != NEVER)
        watched_ram = video_ram;
    event_at(Event::VIDEO_WATCH, tick);
}

uint64_t video_frames_completed() { return chip.frames_completed; }

} // namespace pc

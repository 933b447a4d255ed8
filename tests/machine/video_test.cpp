// The video chip as a program and a viewer see it: the status port against the clock, the
// gate array and mode control taking effect on the right lines, and the rendered frame of
// the 16-colour page and the text modes.
#include "machine/video.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "machine/devices.h"
#include "machine/font.h"
#include "machine/machine.h"

namespace {

constexpr uint16_t STATUS_PORT = 0x3DA;
constexpr uint16_t VALUE_PORT = 0x3DE;
constexpr uint16_t MODE_CONTROL_PORT = 0x3D8;
constexpr uint16_t UNUSED_PORT = 0x80; // a port nothing answers: one tick, no effect

// The hardware colours as a viewer sees them.
constexpr uint32_t BLACK = 0x000000, BLUE = 0x0000AA, RED = 0xAA0000, BROWN = 0xAA5500;
constexpr uint32_t LIGHT_GREY = 0xAAAAAA, LIGHT_RED = 0xFF5555, YELLOW = 0xFFFF55;
constexpr uint32_t WHITE = 0xFFFFFF;
constexpr uint32_t EXPECTED_COLOURS[16] = {
    0x000000,
    0x0000AA,
    0x00AA00,
    0x00AAAA,
    0xAA0000,
    0xAA00AA,
    0xAA5500,
    0xAAAAAA,
    0x555555,
    0x5555FF,
    0x55FF55,
    0x55FFFF,
    0xFF5555,
    0xFF55FF,
    0xFFFF55,
    0xFFFFFF,
};

// First tick of a beam line into its frame: 262 lines share 19,886 ticks exactly.
constexpr uint64_t line_start(uint64_t line) { return (line * 19'886 + 261) / 262; }

void power_on()
{
    pc::MachineConfig config;
    config.time_of_day_ticks = 0;
    pc::machine_power_on(config);
    pc::disable_interrupts(); // no timer handler between the test's exact ticks
    pc::video_capture_frames(true);
}

// Lets the clock run to `tick` one port access (one tick) at a time.
void run_to(uint64_t tick)
{
    ASSERT_LE(pc::now(), tick);
    while (pc::now() < tick)
        pc::port_in(UNUSED_PORT);
}

uint64_t next_frame_start() { return (pc::now() / pc::FRAME_TICKS + 1) * pc::FRAME_TICKS; }

// A gate-array write whose value lands at `tick` (the register number one tick before).
void gate_array_write_at(uint64_t tick, uint8_t reg, uint8_t value)
{
    run_to(tick - 2);
    pc::port_out(STATUS_PORT, reg);
    pc::port_out(VALUE_PORT, value);
    ASSERT_EQ(pc::now(), tick);
}

void mode_control_write_at(uint64_t tick, uint8_t value)
{
    run_to(tick - 1);
    pc::port_out(MODE_CONTROL_PORT, value);
    ASSERT_EQ(pc::now(), tick);
}

// Waits, as a program does, for status bit 0 to rise: the start of a line's blanking.
void wait_blanking_start()
{
    while (pc::port_in(STATUS_PORT) & pc::STATUS_BLANKING) { }
    while (!(pc::port_in(STATUS_PORT) & pc::STATUS_BLANKING)) { }
}

// The ticks at which the machine called its park hook.
std::vector<uint64_t> parked_at;
void note_park() { parked_at.push_back(pc::now()); }

// Runs to the end of the frame that starts at `frame_start` and renders it.
std::unique_ptr<pc::Frame> frame_ending(uint64_t frame_start)
{
    run_to(frame_start + pc::FRAME_TICKS);
    auto frame = std::make_unique<pc::Frame>();
    EXPECT_TRUE(pc::video_last_frame(*frame));
    return frame;
}

uint32_t pixel(const pc::Frame& f, int x, int y)
{
    const uint8_t* p = f.rgb[y][x];
    return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
}

// The one colour of a whole line, or 0xFFFFFFFF if the line is not of one colour.
uint32_t line_colour(const pc::Frame& f, int y)
{
    uint32_t c = pixel(f, 0, y);
    for (int x = 1; x < 320; ++x)
        if (pixel(f, x, y) != c)
            return 0xFFFFFFFF;
    return c;
}

// Mode 9 with every pixel colour index 1.
void fill_with_colour_1()
{
    pc::video_set_mode(9);
    std::memset(pc::video_memory(), 0x11, pc::VIDEO_BYTES);
}

TEST(VideoTest, PaletteWriteShowsFromTheLineWhoseDisplayEndsAfterIt)
{
    constexpr int DISPLAYED = 1000; // written 20 ticks into the line, well inside its display
    struct Case {
        int line;
        int from_blanking; // ticks from the start of the line's blanking, or DISPLAYED
        int first_changed; // 200: no line of this frame changes
    };
    // clang-format off
    const Case cases[] = {
        {0,   DISPLAYED, 0},
        {0,   -1,        0},
        {0,   0,         1},
        {0,   2,         1},
        {1,   DISPLAYED, 1},
        {57,  DISPLAYED, 57},
        {123, -1,        123},
        {123, 0,         124},
        {150, DISPLAYED, 150},
        {198, 3,         199},
        {199, DISPLAYED, 199},
        {199, -1,        199},
        {199, 0,         200},
        {230, DISPLAYED, 200},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "line " << c.line << ", " << c.from_blanking);
        power_on();
        fill_with_colour_1();
        uint64_t frame = next_frame_start();
        uint64_t tick = frame + line_start(c.line) + 20;
        if (c.from_blanking != DISPLAYED) {
            // Find where the line's blanking starts, as a program would, one frame earlier.
            run_to(tick - pc::FRAME_TICKS);
            wait_blanking_start();
            tick = pc::now() + pc::FRAME_TICKS + c.from_blanking;
        }
        gate_array_write_at(tick, 0x11, 4);
        auto f = frame_ending(frame);
        for (int y = 0; y < 200; ++y) {
            SCOPED_TRACE(testing::Message() << "y " << y);
            EXPECT_EQ(line_colour(*f, y), y < c.first_changed ? BLUE : RED);
        }
        // The new value is in force for the whole of the next frame.
        auto next = frame_ending(frame + pc::FRAME_TICKS);
        EXPECT_EQ(line_colour(*next, 0), RED);
        EXPECT_EQ(line_colour(*next, 199), RED);
    }
}

TEST(VideoTest, VerticalRetraceComesOncePerFrameAndEndsTwelveLinesBeforeLineZero)
{
    power_on();
    std::vector<uint64_t> rises, falls;
    bool previous = pc::port_in(STATUS_PORT) & pc::STATUS_RETRACE;
    while (pc::now() < 3 * pc::FRAME_TICKS + 100) {
        bool retrace = pc::port_in(STATUS_PORT) & pc::STATUS_RETRACE;
        if (retrace && !previous)
            rises.push_back(pc::now());
        if (!retrace && previous)
            falls.push_back(pc::now());
        previous = retrace;
    }
    ASSERT_EQ(rises.size(), 3u);
    ASSERT_EQ(falls.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(testing::Message() << "frame " << i);
        EXPECT_EQ(rises[i], i * pc::FRAME_TICKS + line_start(224));
        EXPECT_EQ(falls[i], i * pc::FRAME_TICKS + line_start(250));
        EXPECT_EQ((i + 1) * pc::FRAME_TICKS - falls[i], pc::FRAME_TICKS - line_start(250));
    }
    EXPECT_EQ(rises[1] - rises[0], pc::FRAME_TICKS);
    EXPECT_EQ(rises[2] - rises[1], pc::FRAME_TICKS);
}

TEST(VideoTest, BlankingBitRisesOncePerDisplayedLineAndStaysUpBelowThePicture)
{
    power_on();
    uint64_t frame = next_frame_start();
    run_to(frame);
    std::vector<uint64_t> rises;
    int low_ticks_below_picture = 0;
    bool previous = true; // a frame begins in the undisplayed lines' blanking
    while (pc::now() < frame + pc::FRAME_TICKS - 1) {
        bool blanking = pc::port_in(STATUS_PORT) & pc::STATUS_BLANKING;
        uint64_t into_frame = pc::now() - frame;
        if (blanking && !previous)
            rises.push_back(into_frame);
        if (!blanking && into_frame >= line_start(200))
            ++low_ticks_below_picture;
        previous = blanking;
    }
    ASSERT_EQ(rises.size(), 200u);
    for (uint64_t line = 0; line < 200; ++line) {
        SCOPED_TRACE(testing::Message() << "line " << line);
        // About 80 % of a line (76 ticks) is displayed before the blanking starts.
        EXPECT_GE(rises[line], line_start(line) + 58);
        EXPECT_LE(rises[line], line_start(line) + 62);
        EXPECT_LT(rises[line], line_start(line + 1));
    }
    EXPECT_EQ(low_ticks_below_picture, 0);
}

TEST(VideoTest, LinesWithTheVideoSignalOffAreBlack)
{
    struct Switch {
        int line;
        bool in_blanking;
    };
    struct Case {
        Switch off, on; // on.line < 0: left off
        int first_black, end_black;
    };
    // clang-format off
    const Case cases[] = {
        {{50,  false}, {60,  false}, 50,  60},
        {{100, true},  {101, true},  101, 102},   // a palette load at one line's blanking
        {{0,   false}, {0,   true},  0,   1},
        {{195, false}, {-1,  false}, 195, 200},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "off at " << c.off.line << ", on at " << c.on.line);
        power_on();
        fill_with_colour_1();
        uint64_t frame = next_frame_start();
        auto switch_at = [&](const Switch& s, uint8_t value) {
            uint64_t tick = frame + line_start(s.line) + 20;
            if (s.in_blanking) {
                run_to(tick);
                wait_blanking_start();
                tick = pc::now() + 1;
            }
            mode_control_write_at(tick, value);
        };
        switch_at(c.off, 0x03);
        if (c.on.line >= 0)
            switch_at(c.on, 0x0B);
        auto f = frame_ending(frame);
        for (int y = 0; y < 200; ++y) {
            SCOPED_TRACE(testing::Message() << "y " << y);
            bool black = y >= c.first_black && y < c.end_black;
            EXPECT_EQ(line_colour(*f, y), black ? BLACK : BLUE);
        }
        if (c.on.line < 0) {
            auto next = frame_ending(frame + pc::FRAME_TICKS);
            EXPECT_EQ(line_colour(*next, 0), BLACK);
        }
    }
}

TEST(VideoTest, GateArrayTakesOneValuePerRegisterNumber)
{
    struct Write {
        uint16_t port;
        uint8_t value;
    };
    struct Case {
        const char* name;
        std::vector<Write> writes;
        uint32_t colour_1; // what colour index 1 shows afterwards
    };
    const Case cases[] = {
        { "one value", { { STATUS_PORT, 0x11 }, { VALUE_PORT, 4 } }, RED },
        { "only 4 bits", { { STATUS_PORT, 0x11 }, { VALUE_PORT, 0x1C } }, LIGHT_RED },
        { "second value needs a number",
            { { STATUS_PORT, 0x11 }, { VALUE_PORT, 4 }, { VALUE_PORT, 2 } }, RED },
        { "closing zero", { { STATUS_PORT, 0x11 }, { VALUE_PORT, 6 }, { STATUS_PORT, 0 } }, BROWN },
        { "other register", { { STATUS_PORT, 0x12 }, { VALUE_PORT, 4 } }, BLUE },
        { "border", { { STATUS_PORT, 0x02 }, { VALUE_PORT, 4 } }, BLUE },
        { "page register ignored", { { 0x3DF, 0x3F } }, BLUE },
        { "value without number", { { VALUE_PORT, 4 } }, BLUE },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        power_on();
        fill_with_colour_1();
        uint64_t frame = next_frame_start();
        for (const Write& w : c.writes)
            pc::port_out(w.port, w.value);
        auto f = frame_ending(frame);
        EXPECT_EQ(line_colour(*f, 0), c.colour_1);
        EXPECT_EQ(line_colour(*f, 199), c.colour_1);
    }
}

TEST(VideoTest, SixteenColourPageShowsTheStandardColoursThroughThePalette)
{
    power_on();
    pc::video_set_mode(9);
    uint8_t* ram = pc::video_memory();
    for (int x = 0; x < 320; x += 2) // line 0: twenty pixels of each colour index
        ram[x / 2] = uint8_t((x / 20) << 4 | ((x + 1) / 20));
    std::memset(ram + 160, 0x33, 160); // line 4: colour index 3 throughout
    uint64_t frame = next_frame_start();
    pc::port_out(STATUS_PORT, 0x13);
    pc::port_out(VALUE_PORT, 6);
    auto f = frame_ending(frame);
    for (int x = 0; x < 320; ++x) {
        SCOPED_TRACE(testing::Message() << "x " << x);
        uint32_t expected = x / 20 == 3 ? BROWN : EXPECTED_COLOURS[x / 20];
        EXPECT_EQ(pixel(*f, x, 0), expected);
    }
    EXPECT_EQ(line_colour(*f, 4), BROWN);
    EXPECT_EQ(line_colour(*f, 1), BLACK);
}

TEST(VideoTest, SixteenColourPageLayout)
{
    struct Case {
        size_t offset;
        uint8_t value;
        int x, y; // the pixel of the high nibble; the low nibble is x + 1
    };
    // clang-format off
    const Case cases[] = {
        {159,                    0xAB, 318, 0},
        {160,                    0x34, 0,   4},
        {0x2000 + 160,           0x12, 0,   5},
        {0x2000,                 0x5E, 0,   1},
        {0x4000 + 80,            0x9F, 160, 2},
        {0x6000 + 49 * 160 + 159, 0xCD, 318, 199},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "offset " << c.offset);
        power_on();
        pc::video_set_mode(9);
        pc::video_memory()[c.offset] = c.value;
        auto f = frame_ending(next_frame_start());
        int lit = 0;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 320; ++x)
                lit += pixel(*f, x, y) != BLACK;
        EXPECT_EQ(lit, 2);
        EXPECT_EQ(pixel(*f, c.x, c.y), EXPECTED_COLOURS[c.value >> 4]);
        EXPECT_EQ(pixel(*f, c.x + 1, c.y), EXPECTED_COLOURS[c.value & 0x0F]);
    }
}

// Checks the 8 x 8 pixels of text cell (column, row) of a 40-column screen.
void expect_cell(
    const pc::Frame& f, int column, int row, uint8_t character, uint32_t fg, uint32_t bg)
{
    for (int gy = 0; gy < 8; ++gy)
        for (int gx = 0; gx < 8; ++gx) {
            SCOPED_TRACE(testing::Message() << "glyph pixel " << gx << "," << gy);
            bool lit = pc::TEXT_FONT[character * 8 + gy] & (0x80 >> gx);
            EXPECT_EQ(pixel(f, column * 8 + gx, row * 8 + gy), lit ? fg : bg);
        }
}

TEST(VideoTest, FortyColumnTextCellsShowCharacterAndAttribute)
{
    struct Case {
        int column, row;
        uint8_t character, attribute;
        uint32_t fg, bg;
    };
    // clang-format off
    const Case cases[] = {
        {0,  0,  0xDB, 0x1E, YELLOW,     BLUE},
        {5,  3,  0xB1, 0x1E, YELLOW,     BLUE},
        {20, 12, 0xB1, 0x9C, LIGHT_RED,  BLUE},        // bit 7 does not blink
        {39, 24, 'A',  0x4F, WHITE,      RED},
        {1,  0,  ' ',  0x70, BLACK,      LIGHT_GREY},
        {7,  9,  0xB1, 0xF0, BLACK,      LIGHT_GREY},  // background from bits 4-6 only
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "cell " << c.column << "," << c.row);
        power_on();
        pc::video_set_mode(1);
        uint8_t* cell = pc::video_memory() + 80 * c.row + 2 * c.column;
        cell[0] = c.character;
        cell[1] = c.attribute;
        auto f = frame_ending(next_frame_start());
        expect_cell(*f, c.column, c.row, c.character, c.fg, c.bg);
        // Every other cell is still a blank light grey on black.
        int other_column = (c.column + 1) % 40;
        expect_cell(*f, other_column, c.row, ' ', LIGHT_GREY, BLACK);
    }
    power_on();
    pc::video_set_mode(1);
    uint8_t* ram = pc::video_memory();
    ram[0] = 0xDB;
    ram[1] = 0x01;
    auto f = frame_ending(next_frame_start());
    EXPECT_EQ(pixel(*f, 0, 0), BLUE);
    EXPECT_EQ(pixel(*f, 7, 7), BLUE);
    EXPECT_EQ(pixel(*f, 8, 0), BLACK);
    pc::port_out(STATUS_PORT, 0x11); // text colours go through the palette as well
    pc::port_out(VALUE_PORT, 4);
    auto g = frame_ending(next_frame_start());
    EXPECT_EQ(pixel(*g, 0, 0), RED);
}

TEST(VideoTest, EightyColumnTextIsHalfWidthCells)
{
    power_on();
    pc::video_set_mode(3);
    uint8_t* ram = pc::video_memory();
    ram[160 * 24 + 2 * 79] = 0xDB;
    ram[160 * 24 + 2 * 79 + 1] = 0x0F;
    auto f = frame_ending(next_frame_start());
    for (int y = 192; y < 200; ++y) {
        for (int x = 316; x < 320; ++x)
            EXPECT_EQ(pixel(*f, x, y), WHITE) << x << "," << y;
        EXPECT_EQ(pixel(*f, 315, y), BLACK) << y;
    }
    EXPECT_EQ(pixel(*f, 319, 191), BLACK);
}

TEST(VideoTest, ModeSetClearsMemoryAndResetsThePalette)
{
    struct Case {
        uint8_t mode;
        uint8_t even, odd; // every even and odd byte of video memory after the mode set
    };
    const Case cases[]
        = { { 9, 0x00, 0x00 }, { 1, 0x20, 0x07 }, { 3, 0x20, 0x07 }, { 4, 0x00, 0x00 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << int(c.mode));
        power_on();
        std::memset(pc::video_memory(), 0xFF, pc::VIDEO_BYTES);
        pc::port_out(STATUS_PORT, 0x11);
        pc::port_out(VALUE_PORT, 4);
        pc::port_out(MODE_CONTROL_PORT, 0x03);
        pc::video_set_mode(c.mode);
        EXPECT_EQ(pc::video_mode(), c.mode);
        const uint8_t* ram = pc::video_memory();
        size_t wrong = 0;
        for (size_t i = 0; i < pc::VIDEO_BYTES; i += 2)
            wrong += ram[i] != c.even || ram[i + 1] != c.odd;
        EXPECT_EQ(wrong, 0u);
    }
    power_on();
    pc::port_out(STATUS_PORT, 0x11);
    pc::port_out(VALUE_PORT, 4);
    pc::port_out(MODE_CONTROL_PORT, 0x03);
    fill_with_colour_1(); // sets mode 9 again: identity palette, video on
    auto f = frame_ending(next_frame_start());
    EXPECT_EQ(line_colour(*f, 0), BLUE);
    EXPECT_EQ(line_colour(*f, 199), BLUE);
}

TEST(VideoTest, PowerOnIsBlankEightyColumnText)
{
    power_on();
    EXPECT_EQ(pc::video_mode(), 3);
    const uint8_t* ram = pc::video_memory();
    EXPECT_EQ(ram[0], 0x20);
    EXPECT_EQ(ram[1], 0x07);
    EXPECT_EQ(ram[pc::VIDEO_BYTES - 2], 0x20);
    EXPECT_EQ(ram[pc::VIDEO_BYTES - 1], 0x07);
}

TEST(VideoTest, FramesAreKeptOnlyWhileCaptureIsOn)
{
    power_on();
    pc::video_capture_frames(false);
    fill_with_colour_1();
    run_to(3 * pc::FRAME_TICKS);
    EXPECT_EQ(pc::video_frames_completed(), 3u);
    auto f = std::make_unique<pc::Frame>();
    EXPECT_FALSE(pc::video_last_frame(*f));
    pc::video_capture_frames(true);
    run_to(4 * pc::FRAME_TICKS - 1);
    EXPECT_FALSE(pc::video_last_frame(*f));
    run_to(4 * pc::FRAME_TICKS);
    ASSERT_TRUE(pc::video_last_frame(*f));
    EXPECT_EQ(f->number, 4u);
    EXPECT_EQ(line_colour(*f, 100), BLUE);
    // A later change of memory waits for the next frame end.
    std::memset(pc::video_memory(), 0x44, pc::VIDEO_BYTES);
    ASSERT_TRUE(pc::video_last_frame(*f));
    EXPECT_EQ(line_colour(*f, 100), BLUE);
    run_to(5 * pc::FRAME_TICKS);
    ASSERT_TRUE(pc::video_last_frame(*f));
    EXPECT_EQ(f->number, 5u);
    EXPECT_EQ(line_colour(*f, 100), RED);
}

// A viewer asks whether the last frame looks like one it has shown: changes that reach the
// picture start a new run of frames, writes that show nothing new do not.
uint32_t border_colour(const pc::Frame& f, int line)
{
    const uint8_t* p = f.border[line];
    return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
}

// The border register shows on every beam line outside the retrace by the pixels' rule (from
// the line whose display ends after the write), black while the video signal is off; a frame
// whose border changed is a new frame.
TEST(VideoTest, BorderFollowsTheBeamOnEveryLineButTheRetrace)
{
    power_on();
    fill_with_colour_1();
    run_to(2 * pc::FRAME_TICKS);
    const uint64_t frame = 2 * pc::FRAME_TICKS;
    gate_array_write_at(frame + line_start(120) + 20, 0x02, 4); // red
    gate_array_write_at(frame + line_start(210) + 20, 0x02, 1); // blue, below the picture
    mode_control_write_at(frame + line_start(215) + 20, 0x03);
    mode_control_write_at(frame + line_start(216) + 20, 0x0B);
    gate_array_write_at(frame + line_start(230) + 20, 0x02, 14); // yellow, in the retrace
    auto third = frame_ending(frame);
    EXPECT_EQ(pc::video_unchanged_since(), 3u);
    struct Band {
        int first, last;
        uint32_t colour;
    };
    // clang-format off
    const Band bands[] = {
        {0, 119, BLACK}, {120, 209, RED}, {210, 214, BLUE}, {215, 215, BLACK},
        {216, 223, BLUE}, {224, 249, BLACK}, {250, 261, YELLOW},
    };
    // clang-format on
    for (const Band& b : bands)
        for (int line = b.first; line <= b.last; ++line)
            ASSERT_EQ(border_colour(*third, line), b.colour) << "line " << line;
    for (int y = 0; y < 200; ++y)
        ASSERT_EQ(line_colour(*third, y), BLUE) << "the picture keeps its colours, line " << y;

    // The next frame starts yellow, so it is new as well; the one after it is the same.
    auto fourth = frame_ending(frame + pc::FRAME_TICKS);
    EXPECT_EQ(pc::video_unchanged_since(), 4u);
    for (int line = 0; line < 262; ++line)
        ASSERT_EQ(border_colour(*fourth, line), line >= 224 && line < 250 ? BLACK : YELLOW)
            << "line " << line;
    frame_ending(frame + 2 * pc::FRAME_TICKS);
    EXPECT_EQ(pc::video_unchanged_since(), 4u);
}

TEST(VideoTest, UnchangedSinceNamesTheOldestFrameThatLooksLikeTheLast)
{
    constexpr size_t BYTE = 0x2000 + 160 * 25 + 7; // line 101, pixels 14 and 15
    struct Case {
        const char* name;
        void (*during)(uint64_t frame); // what happens in frame 3, which starts at `frame`
        bool changed;
        bool lasting; // frame 4 looks like frame 3 (else like frames 1 and 2 again)
    };
    // clang-format off
    const Case cases[] = {
        {"one byte of video memory", [](uint64_t) { pc::video_memory()[BYTE] = 0x12; }, true, true},
        {"a byte rewritten as it was", [](uint64_t) { pc::video_memory()[BYTE] = 0x11; }, false, false},
        {"palette entry 1 red on line 120 only", [](uint64_t frame) {
             gate_array_write_at(frame + line_start(120) + 20, 0x11, 4);
             gate_array_write_at(frame + line_start(121) + 20, 0x11, 1);
         }, true, false},
        {"palette entry 1 given the colour it has", [](uint64_t frame) {
             gate_array_write_at(frame + line_start(120) + 20, 0x11, 1);
         }, false, false},
        {"register 3, which nothing shows", [](uint64_t frame) {
             gate_array_write_at(frame + line_start(120) + 20, 0x03, 4);
         }, false, false},
        {"the video signal off for line 50", [](uint64_t frame) {
             mode_control_write_at(frame + line_start(50) + 20, 0x03);
             mode_control_write_at(frame + line_start(51) + 20, 0x0B);
         }, true, false},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        power_on();
        EXPECT_EQ(pc::video_unchanged_since(), 0u);
        fill_with_colour_1();
        run_to(2 * pc::FRAME_TICKS);
        EXPECT_EQ(pc::video_unchanged_since(), 1u); // frame 2 is frame 1 again
        c.during(2 * pc::FRAME_TICKS);
        auto third = frame_ending(2 * pc::FRAME_TICKS);
        EXPECT_EQ(pc::video_unchanged_since(), c.changed ? 3u : 1u);
        auto fourth = frame_ending(3 * pc::FRAME_TICKS);
        EXPECT_EQ(pc::video_unchanged_since(), !c.changed ? 1u : c.lasting ? 3u : 4u);
        // What the frames show agrees: frame 4 is drawn from the memory kept at frame 3.
        bool same = std::memcmp(third->rgb, fourth->rgb, sizeof third->rgb) == 0;
        EXPECT_EQ(same, !c.changed || c.lasting);
    }
}

// The status port read after gaps of any length, over three frames, answers from the beam
// position of the moment of the read.
TEST(VideoTest, StatusAfterAnyGapFollowsTheBeam)
{
    power_on();
    uint32_t seed = 12'345;
    int reads = 0;
    while (pc::now() < 3 * pc::FRAME_TICKS) {
        seed = seed * 1'103'515'245 + 12'345;
        for (uint32_t gap = (seed >> 16) % 150; gap > 0; --gap)
            pc::port_in(UNUSED_PORT);
        uint8_t status = pc::port_in(STATUS_PORT);
        uint64_t into_frame = pc::now() % pc::FRAME_TICKS;
        uint64_t line = into_frame * 262 / 19'886;
        bool displayed = line < 200 && into_frame * 262 % 19'886 < 19'886 * 4 / 5;
        bool retrace = line >= 224 && line < 250;
        ASSERT_EQ(status & 0x09, (displayed ? 0 : 0x01) | (retrace ? 0x08 : 0))
            << "tick " << pc::now();
        ++reads;
    }
    EXPECT_GT(reads, 500);
}

// A palette load as the programs' split schedules make it: wait for the retrace to end,
// let `delay_ticks` pass, then load at a line blanking with the video off for one line.
TEST(VideoTest, SplitSchedulesLandInTheirBands)
{
    struct Case {
        uint32_t delay_ticks;
        int lowest, highest; // the band the first changed line must lie in
    };
    // clang-format off
    const Case cases[] = {
        {13'780,          150, 174},   // main menu: picture colours above the swatch strip
        {7'560,           84,  91},    // colour menu: below the colour grid
        {7'560 + 5'542 + 150, 160, 174},   // colour menu: picture colours for the swatches
        {7'700,           81,  106},   // pattern editor: above the enlarged pattern
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.delay_ticks << " ticks");
        power_on();
        fill_with_colour_1();
        while (!(pc::port_in(STATUS_PORT) & pc::STATUS_RETRACE)) { }
        while (pc::port_in(STATUS_PORT) & pc::STATUS_RETRACE) { }
        uint64_t frame = next_frame_start();
        run_to(pc::now() + c.delay_ticks);
        wait_blanking_start();
        pc::port_out(MODE_CONTROL_PORT, 0x03);
        for (uint8_t reg = 0x10; reg < 0x20; ++reg) {
            pc::port_out(STATUS_PORT, reg);
            pc::port_out(VALUE_PORT, 4);
        }
        pc::port_out(STATUS_PORT, 0);
        wait_blanking_start();
        pc::port_out(MODE_CONTROL_PORT, 0x0B);
        auto f = frame_ending(frame);
        int first_changed = 0;
        while (first_changed < 200 && line_colour(*f, first_changed) == BLUE)
            ++first_changed;
        EXPECT_GE(first_changed, c.lowest);
        EXPECT_LE(first_changed, c.highest);
        for (int y = first_changed + 2; y < 200; ++y)
            EXPECT_EQ(line_colour(*f, y), RED) << y;
    }
}

// The host's screen, brought up to date mid-frame: the lines the program changed, and only
// those, in the colours the beam gives each line, as long as the frame goes as the last one.
// A split that turns palette entry 1 from blue to red on line 120 every frame: a frame of it,
// then in the next a change above and below the split, before that frame ends.
TEST(VideoTest, TheScreenGetsTheChangedLinesMidFrameInTheColoursOfTheirSideOfTheSplit)
{
    constexpr size_t LINE_40 = 40 % 4 * 0x2000 + 40 / 4 * 160;
    constexpr size_t LINE_150 = 150 % 4 * 0x2000 + 150 / 4 * 160;
    struct Case {
        const char* what;
        bool split_this_frame; // the frame under way runs the split as the last one did
        bool border_changes; // ... and turns the border yellow at its start
        bool palette_changes; // ... and turns palette entry 1 yellow just before the change
        int expected_changes; // lines given mid-frame
    };
    // clang-format off
    const Case cases[] = {
        {"a frame that goes as the last",        true,  false, false, 2},
        {"a frame without the split",            false, false, false, 0},
        {"a frame whose border changed above",   true,  true,  false, 0},
        {"a frame whose palette changed just now", true, false, true,  0},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        power_on();
        fill_with_colour_1();
        auto screen = std::make_unique<pc::Frame>();
        pc::ScreenLines changed;
        for (uint64_t frame = 1; frame <= 2; ++frame) {
            const uint64_t start = frame * pc::FRAME_TICKS;
            gate_array_write_at(start + line_start(120) + 5, 0x11, 4); // red from line 120
            gate_array_write_at(start + line_start(230), 0x11, 1); // blue again
            run_to(start + pc::FRAME_TICKS);
            EXPECT_EQ(pc::video_update_screen(*screen, changed), frame == 1 ? 262u : 0u);
        }
        // Frame 3, beam on line 180: a line above the split and one below turn colour 2.
        const uint64_t third = 3 * pc::FRAME_TICKS;
        if (c.border_changes)
            gate_array_write_at(third + line_start(10), 0x02, 14);
        if (c.split_this_frame)
            gate_array_write_at(third + line_start(120) + 5, 0x11, 4);
        if (c.palette_changes)
            gate_array_write_at(third + line_start(180) - 3, 0x11, 14);
        run_to(third + line_start(180));
        pc::video_memory()[LINE_40 + 10] = 0x22;
        pc::video_memory()[LINE_150 + 10] = 0x22;
        EXPECT_EQ(pc::video_update_screen(*screen, changed), size_t(c.expected_changes));
        for (int line = 0; line < 262; ++line)
            ASSERT_EQ(
                changed[size_t(line)].any(), c.expected_changes > 0 && (line == 40 || line == 150))
                << "line " << line;
        if (c.expected_changes > 0) {
            // Byte 10 of the line is pixels 20 and 21; the border stays.
            EXPECT_EQ(changed[40].first_x, 20);
            EXPECT_EQ(changed[40].end_x, 22);
            EXPECT_FALSE(changed[40].border);
            EXPECT_EQ(pixel(*screen, 20, 40), 0x00AA00u) << "colour 2, green";
            EXPECT_EQ(pixel(*screen, 22, 40), BLUE) << "colour 1 above the split";
            EXPECT_EQ(pixel(*screen, 22, 150), RED) << "colour 1 below the split";
            EXPECT_EQ(pc::now() < 4 * pc::FRAME_TICKS, true) << "before the frame ends";
        }
        // At the frame's end the frame as it ended, whatever came mid-frame.
        if (c.split_this_frame)
            gate_array_write_at(third + line_start(230), 0x11, 1);
        run_to(4 * pc::FRAME_TICKS);
        pc::video_update_screen(*screen, changed);
        auto ended = std::make_unique<pc::Frame>();
        ASSERT_TRUE(pc::video_last_frame(*ended));
        EXPECT_EQ(std::memcmp(screen->rgb, ended->rgb, sizeof ended->rgb), 0);
        EXPECT_EQ(std::memcmp(screen->border, ended->border, sizeof ended->border), 0);
        EXPECT_EQ(pc::video_update_screen(*screen, changed), 0u) << "nothing new";
    }
}

// The watch ends a slice a millisecond or so after video memory changes from the screen
// given last; unchanged memory, or the watch off, lets the slice run to its end.
TEST(VideoTest, TheWatchEndsTheSliceSoonAfterMemoryChanges)
{
    struct Case {
        const char* what;
        bool change;
        bool watch;
        bool parked_early;
    };
    const Case cases[] = {
        { "memory changed", true, true, true },
        { "nothing changed", false, true, false },
        { "the watch off", true, false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        power_on();
        fill_with_colour_1();
        run_to(2 * pc::FRAME_TICKS);
        auto screen = std::make_unique<pc::Frame>();
        pc::ScreenLines changed;
        pc::video_update_screen(*screen, changed);
        parked_at.clear();
        pc::set_park_hook(note_park);
        pc::set_run_limit(3 * pc::FRAME_TICKS);
        pc::video_watch_from(c.watch ? pc::now() : pc::NEVER);
        run_to(2 * pc::FRAME_TICKS + 5'000);
        if (c.change)
            pc::video_memory()[123] = 0x77;
        const uint64_t changed_at = pc::now();
        run_to(3 * pc::FRAME_TICKS);
        pc::set_park_hook(nullptr);
        pc::set_run_limit(pc::NEVER);
        ASSERT_FALSE(parked_at.empty());
        if (c.parked_early) {
            EXPECT_GT(parked_at[0], changed_at);
            EXPECT_LE(parked_at[0], changed_at + pc::VIDEO_WATCH_TICKS + 1);
            EXPECT_EQ(parked_at.size(), 2u) << "once for the change, once at the run limit";
        } else {
            EXPECT_EQ(parked_at[0], 3 * pc::FRAME_TICKS);
        }
    }
}

} // namespace

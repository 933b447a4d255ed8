// The tablet as the user meets it: the stylus's one-shot timed in ticks, every picture
// pixel reachable at its spot, the calibration widening to odd readings, the jump filter
// and average, the show program's learned calibration, and the buttons and keys as events.
#include "input/tablet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "core/entry.h"
#include "core/paint/paint_main.h"
#include "core/program/program.h"
#include "display/raster.h"
#include "display/video.h"
#include "host/headless.h"
#include "host/tablet_map.h"
#include "input/keyboard.h"
#include "input/pointer.h"
#include "machine/game_port.h"
#include "machine/machine.h"
#include "machine/pc.h"
#include "show/show_main.h"

namespace {

class TabletTest : public ::testing::Test {
protected:
    void SetUp() override { start(PAINT_PROGRAM); }

    static void start(const ProgramInfo& info)
    {
        pc::machine_power_on({ .time_of_day_ticks = 0 });
        reset_program_state(info);
        set_video_mode(9);
    }
    static void stylus_at_pixel(int x, int y)
    {
        pc::game_port_set_stylus(host::tablet_spot_x(x), host::tablet_spot_y(y));
    }
    // The stylus where read_axis counts `rx` and `ry` ticks.
    static void stylus_at_count(int rx, int ry)
    {
        pc::game_port_set_stylus(double(rx) - pc::GAME_PORT_MEASURE_OVERHEAD_TICKS,
            double(ry) - pc::GAME_PORT_MEASURE_OVERHEAD_TICKS);
    }
    static void read_times(int n)
    {
        for (int i = 0; i < n; ++i)
            read_tablet();
    }
    // Types a key and waits until the BIOS has it in its buffer.
    static void type_key(uint8_t scan, uint8_t character)
    {
        pc::keyboard_press(scan, character);
        for (int i = 0; i < 1'000 && !key_waiting(); ++i)
            pc::cpu_delay(100);
        ASSERT_TRUE(key_waiting());
    }
};

TEST_F(TabletTest, ReadAxisCountsTheOneShotEvenUnderTheRasterSplit)
{
    struct Case {
        double stylus_ticks;
        uint16_t count;
    };
    // A one-shot that runs far past full scale (a tablet that does not answer) times out: 0.
    const Case cases[] = { { 200.0, 204 }, { 583.5, 588 }, { 1'400.0, 1'404 }, { 2'000.0, 2'004 },
        { 40'000.0, 0 } };
    for (bool split : { false, true }) {
        start(PAINT_PROGRAM);
        if (split) {
            install_interrupts();
            select_schedule(schedule_colour_menu);
        }
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << (split ? "split " : "") << c.stylus_ticks);
            pc::game_port_set_stylus(c.stylus_ticks, c.stylus_ticks);
            for (int i = 0; i < 20; ++i) {
                ASSERT_EQ(read_axis(0), c.count);
                ASSERT_EQ(read_axis(1), c.count);
            }
        }
    }
}

TEST_F(TabletTest, EveryPixelSpotGivesThatPixelAfterFourReadings)
{
    stylus_at_pixel(0, 100);
    read_times(5);
    for (int x = 0; x <= 319; ++x) {
        stylus_at_pixel(x, 100);
        read_times(4);
        ASSERT_EQ(tablet.tablet_x, x);
        ASSERT_EQ(tablet.tablet_y, 100) << "x " << x;
    }
    stylus_at_pixel(160, 0);
    read_times(5);
    for (int y = 0; y <= 199; ++y) {
        stylus_at_pixel(160, y);
        read_times(4);
        ASSERT_EQ(tablet.tablet_y, y);
        ASSERT_EQ(tablet.tablet_x, 160) << "y " << y;
    }
}

TEST_F(TabletTest, JumpsAreDroppedAndSmallStepsAveraged)
{
    stylus_at_pixel(100, 50);
    read_times(5);
    ASSERT_EQ(tablet.tablet_x, 100);
    struct Step {
        int scaled_x;
        int16_t tablet_x; // the average of this reading and the three accepted before it
    };
    const Step steps[] = {
        { 103, 100 }, // (103 + 100 + 100 + 100) div 4
        { 104, 101 }, // (104 + 103 + 100 + 100) div 4
        { 111, 101 }, // 7 from the last reading: dropped, the position stays
        { 112, 104 }, // 1 from the dropped 111: (112 + 104 + 103 + 100) div 4
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << "reading " << s.scaled_x);
        stylus_at_pixel(s.scaled_x, 50);
        read_tablet();
        EXPECT_EQ(tablet.tablet_x, s.tablet_x);
        EXPECT_EQ(tablet.tablet_y, 50);
    }
}

TEST_F(TabletTest, AReadingSixOrMoreFromTheLastIsDroppedInEitherAxis)
{
    struct Case {
        int dx, dy;
        int16_t tablet_x, tablet_y; // after the one reading at (100 + dx, 50 + dy)
    };
    // clang-format off
    const Case cases[] = {
        { 5,  0, 101, 50},    // (105 + 3 x 100) div 4
        { 6,  0, 100, 50},    // dropped
        {-5,  0,  98, 50},    // (95 + 300) div 4
        {-6,  0, 100, 50},
        { 0,  5, 100, 51},    // (55 + 3 x 50) div 4
        { 0,  6, 100, 50},
        { 0, -5, 100, 48},
        { 0, -6, 100, 50},
        { 5,  5, 101, 51},
        { 5,  6, 100, 50},    // a jump in y drops x as well
        {-6, -5, 100, 50},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "step " << c.dx << "," << c.dy);
        start(PAINT_PROGRAM);
        stylus_at_pixel(100, 50);
        read_times(5);
        ASSERT_EQ(tablet.tablet_x, 100);
        ASSERT_EQ(tablet.tablet_y, 50);
        stylus_at_pixel(100 + c.dx, 50 + c.dy);
        read_tablet();
        EXPECT_EQ(tablet.tablet_x, c.tablet_x);
        EXPECT_EQ(tablet.tablet_y, c.tablet_y);
    }
}

TEST_F(TabletTest, ReadingsAtAndBeyondTheEdgesMapToTheEdges)
{
    struct Case {
        const char* name;
        int raw;
        int16_t pixel;
        int16_t minimum, maximum;
    };
    const Case cases[] = {
        { "inside the low margin", 210, 0, 200, 1'400 },
        { "inside the high margin", 1'390, 319, 200, 1'400 },
        { "below the minimum", 150, 0, 150, 1'400 },
        { "above the maximum", 1'500, 319, 200, 1'500 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start(PAINT_PROGRAM);
        stylus_at_count(c.raw, 700);
        read_times(6);
        EXPECT_EQ(tablet.tablet_x, c.pixel);
        EXPECT_EQ(tablet.axis_x.minimum, c.minimum);
        EXPECT_EQ(tablet.axis_x.maximum, c.maximum);
    }
}

TEST_F(TabletTest, WidenedRangeRescalesTheWholeTablet)
{
    stylus_at_count(1'500, 700);
    read_times(6);
    // 1,300 counts now: margin 19, span 1,262, factor 25, divisor 98.
    struct Case {
        int raw;
        int16_t pixel;
    };
    const Case cases[] = { { 219, 0 }, { 850, 160 }, { 1'480, 319 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "count " << c.raw);
        stylus_at_count(c.raw, 700);
        read_times(6);
        EXPECT_EQ(tablet.tablet_x, c.pixel);
    }
}

TEST_F(TabletTest, ShowProgramLearnsTheRangeFromTwoOppositeCorners)
{
    // The user touches the top-left and the bottom-right corner of the picture.
    start(SHOW_PROGRAM);
    stylus_at_pixel(0, 0);
    read_times(3);
    stylus_at_pixel(319, 199);
    read_times(3);
    for (int x = 0; x <= 319; ++x) {
        stylus_at_pixel(x, 120);
        read_times(6);
        ASSERT_EQ(tablet.tablet_x, x);
        ASSERT_EQ(tablet.tablet_y, 120) << "x " << x;
    }
    for (int y = 0; y <= 199; ++y) {
        stylus_at_pixel(40, y);
        read_times(6);
        ASSERT_EQ(tablet.tablet_y, y);
        ASSERT_EQ(tablet.tablet_x, 40) << "y " << y;
    }
}

TEST_F(TabletTest, ShowProgramPointerRunsToTheEdgesBeforeTheRangeIsLearned)
{
    start(SHOW_PROGRAM);
    stylus_at_count(700, 700);
    read_times(5);
    EXPECT_EQ(tablet.axis_x.minimum, 700);
    EXPECT_EQ(tablet.axis_x.maximum, 700);
    EXPECT_TRUE(tablet.tablet_x == 0 || tablet.tablet_x == 319) << tablet.tablet_x;
}

struct Poll {
    bool primary_down;
    bool secondary_down;
    uint8_t key; // typed before the poll; 0 for none
    uint16_t event;
};

TEST_F(TabletTest, ButtonsAndKeysBecomeEvents)
{
    struct Case {
        const char* name;
        uint16_t primary_button;
        std::vector<Poll> polls;
    };
    const Case cases[] = {
        { "primary press, hold, release", 0,
            { { false, false, 0, EVENT_UP }, { true, false, 0, EVENT_PRESSED },
                { true, false, 0, EVENT_HELD }, { false, false, 0, EVENT_RELEASED },
                { false, false, 0, EVENT_UP } } },
        { "secondary held gives one event", 0,
            { { false, true, 0, EVENT_SECONDARY }, { false, true, 0, EVENT_RELEASED },
                { false, true, 0, EVENT_UP }, { false, false, 0, EVENT_UP },
                { false, true, 0, EVENT_SECONDARY } } },
        { "key while the primary is held", 0,
            { { true, false, 0, EVENT_PRESSED }, { true, false, 0, EVENT_HELD },
                { true, false, 'a', EVENT_KEY }, { true, false, 0, EVENT_HELD } } },
        { "key with nothing held", 0,
            { { false, false, 'q', EVENT_KEY }, { false, false, 0, EVENT_RELEASED },
                { false, false, 0, EVENT_UP } } },
        { "button 1 as the primary", 1,
            { { true, false, 0, EVENT_PRESSED }, { true, true, 0, EVENT_SECONDARY },
                { true, true, 0, EVENT_HELD } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start(PAINT_PROGRAM);
        tablet.primary_button = c.primary_button;
        int step = 0;
        for (const Poll& p : c.polls) {
            SCOPED_TRACE(testing::Message() << "poll " << step++);
            pc::game_port_set_button(int(c.primary_button), p.primary_down);
            pc::game_port_set_button(int(c.primary_button ^ 1), p.secondary_down);
            if (p.key)
                type_key(0x10, p.key);
            poll_buttons();
            EXPECT_EQ(pointer.event, p.event);
            if (p.key) {
                EXPECT_EQ(pointer.key, p.key);
            }
        }
    }
}

TEST_F(TabletTest, KeyEventsKeepSevenBitsOfTheCharacter)
{
    struct Case {
        uint8_t character;
        uint8_t key;
    };
    const Case cases[] = { { 'a', 'a' }, { 0xE1, 0x61 }, { 0x00, 0x00 }, { 0x80, 0x00 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "character " << int(c.character));
        type_key(0x48, c.character);
        EXPECT_EQ(poll_key(), 1);
        EXPECT_EQ(pointer.event, EVENT_KEY);
        EXPECT_EQ(pointer.key, c.key);
        EXPECT_EQ(key_waiting(), 0);
        EXPECT_EQ(poll_key(), 0);
    }
}

TEST_F(TabletTest, FirstButtonFoundPressedBecomesThePrimary)
{
    for (int button : { 0, 1 }) {
        SCOPED_TRACE(testing::Message() << "button " << button);
        start(PAINT_PROGRAM);
        pc::game_port_set_button(button, true);
        learn_primary_button();
        EXPECT_EQ(tablet.primary_button, button);
    }
}

// The buttons to press at the next park, and the press.
int buttons_to_press = 0;
void press_buttons()
{
    for (int b : { 0, 1 })
        if (buttons_to_press & (1 << b))
            pc::game_port_set_button(b, true);
    pc::set_run_limit(pc::NEVER);
}

// The title's wait counts the reads that find both buttons up in one machine call: it must
// end on the tick and with the button that reading one button after the other, as the loop
// reads them, gives, whichever buttons go down after an odd or an even number of reads, with
// the raster split's interrupts or without.
TEST_F(TabletTest, LearningThePrimaryButtonEndsAsTheLoopOfSingleReadsDoes)
{
    for (bool split : { false, true })
        for (int buttons : { 1, 2, 3 })
            for (uint64_t after : { 1'000u, 1'001u, 1'002u, 1'003u, 200'001u }) {
                SCOPED_TRACE(testing::Message()
                    << (split ? "split, " : "") << "buttons " << buttons << " after " << after);
                uint16_t primary[2] = {}, secondary[2] = {};
                uint64_t ended[2] = {};
                for (int counted = 0; counted < 2; ++counted) {
                    start(PAINT_PROGRAM);
                    if (split) {
                        install_interrupts();
                        select_schedule(schedule_colour_menu);
                    }
                    buttons_to_press = buttons;
                    pc::set_park_hook(press_buttons);
                    pc::set_run_limit(pc::now() + after);
                    if (counted) {
                        learn_primary_button();
                    } else {
                        tablet.primary_button = 0;
                        while (!read_button(tablet.primary_button))
                            tablet.primary_button ^= 1;
                        // and the secondary button's history as the title leaves it
                        tablet.secondary_history = read_button(tablet.primary_button ^ 1) ? 3 : 0;
                    }
                    primary[counted] = tablet.primary_button;
                    secondary[counted] = tablet.secondary_history;
                    ended[counted] = pc::now();
                    pc::set_park_hook(nullptr);
                    if (split)
                        remove_interrupts();
                }
                EXPECT_EQ(primary[1], primary[0]);
                EXPECT_EQ(secondary[1], secondary[0]);
                EXPECT_EQ(ended[1], ended[0]);
                if (buttons != 3) {
                    EXPECT_EQ(primary[1], buttons - 1) << "the one button pressed";
                }
            }
}

TEST_F(TabletTest, AnyButtonAndKeyOrButtonSeeWhatStopsALongOperation)
{
    EXPECT_EQ(any_button_down(), 0);
    EXPECT_EQ(key_or_button(), 0);
    pc::game_port_set_button(1, true);
    EXPECT_EQ(any_button_down(), 1);
    EXPECT_EQ(key_or_button(), 1);
    pc::game_port_set_button(1, false);
    type_key(0x39, ' ');
    EXPECT_EQ(key_or_button(), 1);
    EXPECT_EQ(pointer.event, EVENT_KEY);
    EXPECT_EQ(pointer.key, ' ');
}

// The paint program worked as a user works it, under the timer's raster splits (the main
// menu's two steps, the colour menu's three) and the plain schedule of picture mode.
constexpr const char* RECORDED_SESSION = R"(
wait 1200
click
wait 300
glide 40 30 200
glide 250 120 300
wait 200
key c
wait 400
glide 100 50 300
click
wait 300
key Esc
wait 400
key Space
wait 300
glide 60 60 100
down
glide 200 150 400
glide 300 20 300
up
wait 200
key Space
wait 500
)";

std::vector<pc::TraceEntry> session_trace;

void keep_trace(const pc::TraceEntry& e) { session_trace.push_back(e); }

// The session run with every read of the tablet's and the raster's waits made one by one, as
// the program's own loops made them, and again with the reads the machine foresees counted:
// the same interrupts at the same ticks, the same port writes, the same wait answers, hence
// the same axis counts and the same measurements repeated after an interrupt.
TEST(TabletWaitTest, CountingTheReadsRunsARecordedSessionTickForTick)
{
    host::Script script;
    std::string error;
    ASSERT_TRUE(host::parse_script(RECORDED_SESSION, script, error)) << error;
    std::vector<pc::TraceEntry> traces[2];
    std::vector<uint8_t> screens[2];
    for (int counted = 0; counted < 2; ++counted) {
        pc::port_wait_by_single_reads(!counted);
        session_trace.clear();
        pc::set_trace_hook(keep_trace);
        {
            host::HeadlessOptions options;
            options.machine.fallback_dir = std::string(PICTAVEL_SOURCE_DIR) + "/assets";
            host::HeadlessRunner runner(pictavel_entry, options);
            for (const host::ScriptCommand& c : script.commands)
                ASSERT_TRUE(runner.run_command(c, "", error)) << error;
            screens[counted].assign(runner.video_memory(), runner.video_memory() + pc::VIDEO_BYTES);
        }
        pc::set_trace_hook(nullptr);
        pc::port_wait_by_single_reads(false);
        traces[counted] = std::move(session_trace);
    }
    const std::vector<pc::TraceEntry>& reads = traces[0];
    const std::vector<pc::TraceEntry>& counted = traces[1];
    size_t first_difference = 0;
    while (first_difference < std::min(reads.size(), counted.size())
        && reads[first_difference] == counted[first_difference])
        ++first_difference;
    EXPECT_EQ(first_difference, reads.size()) << "the traces part there";
    EXPECT_EQ(counted.size(), reads.size());
    EXPECT_EQ(screens[1], screens[0]);

    // What the session went through: axis measurements by the thousand, repeats after an
    // interrupt among them, and the interrupts of the splits.
    int axis_waits = 0, axis_readings = 0, interrupts = 0;
    for (const pc::TraceEntry& e : reads) {
        axis_waits += e.kind == pc::TraceKind::PORT_WAIT && e.port == pc::GAME_PORT
            && (e.value == 0x01 || e.value == 0x02);
        // read_axis ends by putting channel 2 back into square-wave mode.
        axis_readings += e.kind == pc::TraceKind::PORT_WRITE && e.port == pc::TIMER_CONTROL_PORT
            && e.value == 0xB6;
        interrupts += e.kind == pc::TraceKind::INTERRUPT;
    }
    EXPECT_GT(axis_readings, 4'000);
    EXPECT_GT(axis_waits - axis_readings, 200) << "measurements repeated after an interrupt";
    EXPECT_GT(interrupts, 400);
}

} // namespace

// The raster split as the user sees it: the palette bands of each schedule on rendered
// frames, the BIOS time of day kept right under a split, how long a schedule change takes,
// and the BIOS timer and keyboard handlers given back intact.
#include "display/raster.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>

#include "core/entry.h"
#include "core/paint/paint_main.h"
#include "core/program/program.h"
#include "display/video.h"
#include "host/session.h"
#include "machine/machine.h"
#include "machine/pc.h"

namespace {

class RasterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pc::machine_power_on({ .time_of_day_ticks = 0 });
        reset_program_state(PAINT_PROGRAM);
    }
    void TearDown() override { pc::video_capture_frames(false); }
};

uint32_t time_of_day()
{
    pc::Registers r;
    r.ax = 0x0000;
    pc::interrupt(0x1A, r);
    return uint32_t(r.cx) << 16 | r.dx;
}

// Lets the program's time pass in short delay loops, interrupts taken on the way (the time
// a handler takes comes on top of a loop's own, so the loops are kept short).
void run_for_ticks(uint64_t ticks)
{
    uint64_t end = pc::now() + ticks;
    while (pc::now() + 64 < end)
        pc::cpu_delay(uint32_t(std::min<uint64_t>((end - pc::now()) * 4 / 17, 1'000)));
}

// The colour a frame shows, told apart by its strongest channels: the test screen shows
// colour index 1 everywhere, which each palette makes a different hardware colour.
enum class Shown { BLACK, BLUE, GREEN, YELLOW, MAGENTA, OTHER };

Shown classify(const uint8_t* p)
{
    int r = p[0], g = p[1], b = p[2];
    if (r < 0x30 && g < 0x30 && b < 0x30)
        return Shown::BLACK;
    if (b > r && b > g)
        return Shown::BLUE;
    if (g > r && g > b)
        return Shown::GREEN;
    if (r > b && g > b && r > 0x80 && g > 0x80)
        return Shown::YELLOW;
    if (r > g && b > g)
        return Shown::MAGENTA;
    return Shown::OTHER;
}

const char* name(Shown s)
{
    constexpr const char* NAMES[] = { "black", "blue", "green", "yellow", "magenta", "other" };
    return NAMES[int(s)];
}

// Index 1: the menu palette gives green (2), the standard palette blue (1), and the test's
// picture palette yellow (14).
constexpr Shown MENU = Shown::GREEN;
constexpr Shown STANDARD = Shown::BLUE;
constexpr Shown PICTURE = Shown::YELLOW;

void show_colour_one_with(RasterSchedule schedule)
{
    install_interrupts();
    set_video_mode(9);
    fill_screen(0x1111);
    raster.picture_palette.fill(14);
    select_schedule(schedule);
    pc::video_capture_frames(true);
    // The split begins once the plain step loaded before the switch has run out.
    run_for_ticks(65'536 + 3 * pc::FRAME_TICKS);
}

std::unique_ptr<pc::Frame> last_frame()
{
    auto frame = std::make_unique<pc::Frame>();
    EXPECT_TRUE(pc::video_last_frame(*frame));
    return frame;
}

struct Band {
    int first_row, last_row;
    Shown shown;
};

void expect_bands(const pc::Frame& frame, std::initializer_list<Band> bands)
{
    for (const Band& band : bands)
        for (int y = band.first_row; y <= band.last_row; ++y)
            for (int x : { 0, 160, 319 }) {
                SCOPED_TRACE(testing::Message() << "row " << y << " x " << x);
                EXPECT_STREQ(name(classify(frame.rgb[y][x])), name(band.shown));
            }
}

TEST_F(RasterTest, SplitSchedulesShowTheirBandsWithEverySwitchInTheGap)
{
    struct Case {
        const char* name;
        RasterSchedule schedule;
        std::initializer_list<Band> bands;
    };
    const Case cases[] = {
        { "main menu", schedule_menu, { { 0, 149, MENU }, { 175, 199, PICTURE } } },
        { "colour menu", schedule_colour_menu,
            { { 0, 83, STANDARD }, { 92, 159, MENU }, { 175, 199, PICTURE } } },
        { "pattern editor", schedule_pattern_editor, { { 0, 80, MENU }, { 107, 199, PICTURE } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pc::machine_power_on({ .time_of_day_ticks = 0 });
        reset_program_state(PAINT_PROGRAM);
        show_colour_one_with(c.schedule);
        expect_bands(*last_frame(), c.bands);
    }
}

TEST_F(RasterTest, PlainScheduleLeavesTheLoadedPaletteOverTheWholeScreen)
{
    show_colour_one_with(schedule_menu);
    select_schedule(schedule_plain);
    write_picture_palette();
    run_for_ticks(3 * pc::FRAME_TICKS);
    expect_bands(*last_frame(), { { 0, 199, PICTURE } });
}

TEST_F(RasterTest, PictureColourChangedInTheColourMenuShowsInTheSwatchStripOnly)
{
    show_colour_one_with(schedule_colour_menu);
    raster.picture_palette.fill(13);
    run_for_ticks(2 * pc::FRAME_TICKS);
    expect_bands(
        *last_frame(), { { 0, 83, STANDARD }, { 92, 159, MENU }, { 175, 199, Shown::MAGENTA } });
}

TEST_F(RasterTest, TimeOfDayKeepsItsRateUnderEverySchedule)
{
    struct Case {
        const char* name;
        RasterSchedule schedule;
    };
    const Case cases[] = {
        { "main menu", schedule_menu },
        { "colour menu", schedule_colour_menu },
        { "plain", schedule_plain },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pc::machine_power_on({ .time_of_day_ticks = 0 });
        reset_program_state(PAINT_PROGRAM);
        install_interrupts();
        set_video_mode(9);
        select_schedule(c.schedule);
        uint32_t before = time_of_day();
        uint64_t start = pc::now();
        run_for_ticks(60ull * pc::TIMER_HZ);
        // 60 s is 1,092.4 counts of the 18.2 Hz clock; one frame's credit is a third of one.
        double seconds = double(pc::now() - start) / pc::TIMER_HZ;
        ASSERT_NEAR(seconds, 60.0, 0.01);
        double counts = double(time_of_day() - before);
        EXPECT_NEAR(counts, 60.0 * pc::TIMER_HZ / 65'536, 1.0);
    }
}

TEST_F(RasterTest, SelectScheduleFromThePlainOneReturnsWithinTwoPeriods)
{
    install_interrupts();
    set_video_mode(9);
    select_schedule(schedule_plain);
    for (int i = 0; i < 5; ++i) {
        run_for_ticks(uint64_t(i) * 17'000);
        uint64_t start = pc::now();
        select_schedule(schedule_menu);
        uint64_t took = pc::now() - start;
        EXPECT_LE(took, uint64_t(0.110 * pc::TIMER_HZ)) << "pass " << i;
        EXPECT_EQ(raster.next_step, schedule_menu) << "pass " << i;
        select_schedule(schedule_plain);
    }
}

// The timer interrupts that a test hook sees after the program's handlers are gone.
struct TimerWatch {
    uint64_t ticks[8] = {};
    int seen = 0;
};
TimerWatch watch;

void watching_timer(pc::Registers& r)
{
    if (watch.seen < 8)
        watch.ticks[watch.seen++] = pc::now();
    pc::call_vector(0x70, r);
}

TEST_F(RasterTest, RemoveInterruptsGivesBackTheBiosHandlersAndRate)
{
    pc::InterruptVector timer = pc::get_vector(8);
    pc::InterruptVector keyboard = pc::get_vector(9);
    install_interrupts();
    EXPECT_EQ(pc::get_vector(8).routine, timer_isr);
    EXPECT_EQ(pc::get_vector(9).routine, key_isr);
    EXPECT_EQ(pc::get_vector(DATA_SEGMENT_VECTOR).offset, pc::data_segment_paragraph());
    set_video_mode(9);
    select_schedule(schedule_menu);
    run_for_ticks(10 * pc::FRAME_TICKS);
    remove_interrupts();
    EXPECT_EQ(pc::get_vector(8).routine, timer.routine);
    EXPECT_EQ(pc::get_vector(9).routine, keyboard.routine);

    // The BIOS rate: 65,536 ticks between timer interrupts.
    watch = {};
    pc::set_vector(0x70, pc::get_vector(8));
    pc::set_vector(8, { .routine = watching_timer });
    run_for_ticks(5 * 65'536);
    ASSERT_GE(watch.seen, 3);
    for (int i = 1; i < watch.seen; ++i)
        EXPECT_NEAR(double(watch.ticks[i] - watch.ticks[i - 1]), 65'536.0, 8.0);
}

TEST_F(RasterTest, KeyboardHookKeepsTheBiosBuffer)
{
    install_interrupts();
    pc::keyboard_press(0x1E, 'a');
    run_for_ticks(20'000);
    pc::Registers r;
    r.ax = 0x0000;
    pc::interrupt(0x16, r);
    EXPECT_EQ(r.al(), 'a');
    EXPECT_EQ(r.ah(), 0x1E);
}

// The main menu's split, and in the middle of a frame, with the beam on line 100, the left
// halves of line 60 (the menu's band) and line 190 (the picture's) turned colour 2.
uint64_t drawn_at = 0;

void draw_under_the_menu_split_mid_frame()
{
    reset_program_state(PAINT_PROGRAM);
    show_colour_one_with(schedule_menu);
    raster.picture_palette[2] = 13;
    run_for_ticks(2 * pc::FRAME_TICKS);
    const uint64_t line_100 = (100 * pc::FRAME_TICKS + 261) / 262;
    while (pc::now() % pc::FRAME_TICKS < line_100 || pc::now() % pc::FRAME_TICKS > line_100 + 200)
        pc::cpu_delay(20);
    for (int y : { 60, 190 })
        std::memset(pc::video_memory() + y % 4 * 0x2000 + y / 4 * 160, 0x22, 50);
    drawn_at = pc::now();
    run_for_ticks(10 * pc::FRAME_TICKS);
}

uint32_t rgb(const pc::Frame& f, int x, int y)
{
    return uint32_t(f.rgb[y][x][0]) << 16 | uint32_t(f.rgb[y][x][1]) << 8 | f.rgb[y][x][2];
}

// The host runs the program in slices to the frame ends with the watch on, as the window
// does, and brings its screen up to date whenever a slice ends: the change comes before
// its frame's end, in the menu's colours above the swatch strip and the picture's in it.
TEST_F(RasterTest, AChangeMidFrameReachesTheHostBeforeTheFrameEndsInItsBandsColours)
{
    drawn_at = 0;
    host::session_start_routine(draw_under_the_menu_split_mid_frame, { .time_of_day_ticks = 0 });
    auto screen = std::make_unique<pc::Frame>();
    pc::ScreenLines changed;
    bool seen = false;
    uint64_t seen_at = 0;
    while (!seen && host::session_state() == host::SessionState::RUNNING) {
        const uint64_t frame_end = (pc::now() / pc::FRAME_TICKS + 1) * pc::FRAME_TICKS;
        pc::video_watch_from(pc::now());
        host::session_run_until(frame_end);
        pc::video_update_screen(*screen, changed);
        seen = drawn_at != 0 && changed[60].any() && changed[190].any();
        seen_at = pc::now();
    }
    host::session_end();
    ASSERT_TRUE(seen) << "the change never came";
    EXPECT_GT(seen_at, drawn_at);
    EXPECT_LE(seen_at, drawn_at + pc::VIDEO_WATCH_TICKS + 64) << "within about a millisecond";
    EXPECT_EQ(seen_at / pc::FRAME_TICKS, drawn_at / pc::FRAME_TICKS) << "before its frame ended";
    EXPECT_EQ(rgb(*screen, 10, 60), 0xAA0000u) << "menu colour 2, red";
    EXPECT_EQ(rgb(*screen, 200, 60), 0x00AA00u) << "menu colour 1, green";
    EXPECT_EQ(rgb(*screen, 10, 190), 0xFF55FFu) << "picture colour 2";
    EXPECT_EQ(rgb(*screen, 200, 190), 0xFFFF55u) << "picture colour 1";
    int others = 0;
    for (size_t line = 0; line < pc::FRAME_LINES; ++line)
        others += changed[line].any() && line != 60 && line != 190;
    EXPECT_EQ(others, 0) << "only the two lines drawn";
}

} // namespace

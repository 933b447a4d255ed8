// The headless runner through the real machine: time, stylus, buttons and keys reach the
// program as the commands say; shots, dumps and sound come out the same on every run.
#include "host/headless.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include <unistd.h>

#include "host/png_file.h"
#include "host/png_read.h"
#include "host/tablet_map.h"
#include "host/wav_file.h"
#include "tests/output_faults.h"

namespace {

constexpr uint16_t UNUSED_PORT = 0x3FF;
constexpr uint16_t GAME_PORT = 0x201;

// What the routines below saw; reset by the fixture.
struct Observed {
    bool started = false;
    int tablet_x = -1, tablet_y = -1;
    int measurements = 0;
    uint16_t keys[16] = {};
    int key_count = 0;
    uint64_t press_ticks = 0, release_ticks = 0;
    uint64_t exit_at_ticks = 0;
    int exit_code = 0;
};
Observed observed;

void busy_wait()
{
    observed.started = true;
    for (;;)
        pc::port_in(UNUSED_PORT);
}

// One axis measured the way the paint program's tablet reader does it: channel 2 counts
// down from 65,536 while the one-shot runs, then is latched.
int measure_axis(uint8_t mask)
{
    while (pc::port_in(GAME_PORT) & 0x0F)
        ;
    pc::port_out(0x43, 0xB0);
    pc::disable_interrupts();
    pc::port_out(0x42, 0);
    pc::port_out(0x42, 0);
    pc::enable_interrupts();
    pc::port_out(GAME_PORT, 0);
    while (pc::port_in(GAME_PORT) & mask)
        ;
    pc::disable_interrupts();
    pc::port_out(0x43, 0x80);
    int low = pc::port_in(0x42);
    int high = pc::port_in(0x42);
    pc::enable_interrupts();
    return (0x10000 - (low | (high << 8))) & 0xFFFF;
}

// The paint program's starting calibration: minimum 200, margin 18, span 1,164, factor 28.
int scale(int count, int divisor, int max)
{
    int v = std::clamp(count - 200 - 18, 0, 1'164);
    return std::min(v * 28 / divisor, max);
}

void measure_tablet_forever()
{
    pc::port_out(0x21, 0xFF); // no interrupt may lengthen a measurement
    pc::port_out(0x61, uint8_t((pc::port_in(0x61) & ~2) | 1));
    for (;;) {
        int x = scale(measure_axis(1), 102, 319);
        int y = scale(measure_axis(2), 163, 199);
        observed.tablet_x = x;
        observed.tablet_y = y;
        ++observed.measurements;
    }
}

void read_keys_forever()
{
    for (;;) {
        pc::Registers r;
        r.ax = 0x0100;
        pc::interrupt(0x16, r);
        if (r.zero)
            continue;
        r.ax = 0x0000;
        pc::interrupt(0x16, r);
        if (observed.key_count < 16)
            observed.keys[observed.key_count++] = r.ax;
    }
}

void watch_button_forever()
{
    bool was_down = false;
    for (;;) {
        bool down = !(pc::port_in(GAME_PORT) & 0x10);
        if (down && !was_down)
            observed.press_ticks = pc::now();
        if (!down && was_down)
            observed.release_ticks = pc::now();
        was_down = down;
    }
}

void exit_at_tick()
{
    observed.started = true;
    while (pc::now() < observed.exit_at_ticks)
        pc::port_in(UNUSED_PORT);
    throw pc::ProgramExit { observed.exit_code };
}

// Sets the 16-colour mode, then keeps changing video memory and the speaker at times that
// depend only on the clock.
void paint_and_beep()
{
    pc::Registers r;
    r.ax = 0x0009;
    pc::interrupt(0x10, r);
    uint32_t step = 0;
    for (;;) {
        for (uint32_t i = 0; i < 64; ++i)
            pc::video_memory()[(step * 97 + i * 131) % pc::VIDEO_BYTES] = uint8_t(step * 17 + i);
        pc::port_out(0x61, uint8_t((pc::port_in(0x61) & 0xFC) | ((step & 1) << 1)));
        pc::cpu_delay(40 + (step % 7) * 30);
        ++step;
    }
}

// A square wave on the speaker data bit alone: 100 delay turns per half cycle.
void toggle_speaker()
{
    uint8_t base = uint8_t(pc::port_in(0x61) & 0xFC);
    for (;;) {
        pc::port_out(0x61, uint8_t(base | 2));
        pc::cpu_delay(100);
        pc::port_out(0x61, base);
        pc::cpu_delay(100);
    }
}

// What the saving and printing routine below saw in its last complete round.
struct SaveRound {
    bool create_carry = false;
    uint16_t create_ax = 0;
    bool write_carry = false;
    uint16_t write_ax = 0;
    uint8_t print_status = 0;
};
struct SaveLog {
    SaveRound last;
    int critical_calls = 0;
    uint8_t critical_code = 0xFF;
    int bytes_printed = 0; // bytes the printer took with a clean status
};
SaveLog save_log;

void failing_critical_handler(pc::Registers& r)
{
    ++save_log.critical_calls;
    save_log.critical_code = uint8_t(r.di & 0xFF);
    r.set_al(3); // fail the call
}

uint8_t save_text[] = "SAVE.TXT";
uint8_t save_bytes[] = "PICTURE";

// Every 18 ms or so: saves SAVE.TXT ("PICTURE") through DOS and prints one byte.
void save_and_print_forever()
{
    pc::set_vector(0x24, { .routine = failing_critical_handler });
    for (;;) {
        SaveRound round;
        pc::Registers r;
        r.ax = 0x3C00;
        r.pointer = save_text;
        pc::interrupt(0x21, r);
        round.create_carry = r.carry;
        round.create_ax = r.ax;
        if (!r.carry) {
            uint16_t handle = r.ax;
            r = {};
            r.ax = 0x4000;
            r.bx = handle;
            r.cx = 7;
            r.pointer = save_bytes;
            pc::interrupt(0x21, r);
            round.write_carry = r.carry;
            round.write_ax = r.ax;
            r = {};
            r.ax = 0x3E00;
            r.bx = handle;
            pc::interrupt(0x21, r);
        }
        r = {};
        r.ax = 0x0000 | 'x';
        pc::interrupt(0x17, r);
        round.print_status = r.ah();
        if ((round.print_status & 0x29) == 0)
            ++save_log.bytes_printed;
        save_log.last = round;
        pc::cpu_delay(5'000);
    }
}

// Asks DOS for the time of day once, then waits.
void ask_the_time()
{
    pc::Registers r;
    r.ax = 0x2C00;
    pc::interrupt(0x21, r);
    observed.keys[0] = r.cx; // hours and minutes
    observed.keys[1] = r.dx; // seconds and hundredths
    observed.started = true;
    for (;;)
        pc::port_in(UNUSED_PORT);
}

std::vector<uint8_t> file_bytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), {});
}

std::vector<uint8_t> file_bytes_of(std::string_view text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

class HeadlessTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        observed = {};
        const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
        dir = std::filesystem::temp_directory_path()
            / ("pictavel_headless_" + std::to_string(::getpid()) + "_" + info->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        options.machine.disk_dir = dir.string();
        options.machine.time_of_day_ticks = 0;
        options.entry_is_routine = true;
        options.output_dir = dir.string();
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    std::filesystem::path dir;
    host::HeadlessOptions options;
};

TEST_F(HeadlessTest, WaitAdvancesTheClockByExactlyItsTicks)
{
    host::HeadlessRunner runner(busy_wait, options);
    struct Case {
        double ms;
        uint64_t ticks;
    };
    // clang-format off
    constexpr Case CASES[] = {{1, 1'193}, {0.5, 597}, {16.7, 19'926}, {1000, 1'193'182}, {0, 0}, {50, 59'659}};
    // clang-format on
    uint64_t expected = 0;
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.ms);
        runner.run_ms(c.ms);
        expected += c.ticks;
        EXPECT_EQ(runner.time_ticks(), expected);
        EXPECT_EQ(pc::now(), expected);
    }
}

TEST_F(HeadlessTest, MovePutsTheStylusWhereTheProgramReadsThatPixel)
{
    host::HeadlessRunner runner(measure_tablet_forever, options);
    // clang-format off
    constexpr int SPOTS[][2] = {{0, 0}, {319, 199}, {160, 100}, {1, 198}, {318, 1}, {77, 123}};
    // clang-format on
    for (const auto& spot : SPOTS) {
        SCOPED_TRACE(std::to_string(spot[0]) + "," + std::to_string(spot[1]));
        runner.move(spot[0], spot[1]);
        EXPECT_DOUBLE_EQ(pc::game_port_stylus_x(), host::tablet_spot_x(spot[0]));
        EXPECT_DOUBLE_EQ(pc::game_port_stylus_y(), host::tablet_spot_y(spot[1]));
        runner.run_ms(10); // the measurement under way finishes, the next one sees the move
        int before = observed.measurements;
        runner.run_ms(10);
        EXPECT_GT(observed.measurements, before);
        EXPECT_EQ(observed.tablet_x, spot[0]);
        EXPECT_EQ(observed.tablet_y, spot[1]);
    }
}

TEST_F(HeadlessTest, GlideEndsOnItsSpotAfterItsTime)
{
    host::HeadlessRunner runner(measure_tablet_forever, options);
    runner.move(10, 10);
    runner.run_ms(5);
    uint64_t start = runner.time_ticks();
    runner.glide(300, 150, 100);
    EXPECT_EQ(runner.time_ticks(), start + 119'318);
    runner.run_ms(10);
    EXPECT_EQ(observed.tablet_x, 300);
    EXPECT_EQ(observed.tablet_y, 150);
}

// The script's disk and printer commands, one after the other in one run, as the saving
// program sees them and as the disk folder shows them.
TEST_F(HeadlessTest, DiskAndPrinterCommandsReachTheProgram)
{
    save_log = {};
    host::HeadlessRunner runner(save_and_print_forever, options);
    struct Case {
        const char* command;
        bool create_fails;
        uint16_t write_result; // when the create went through
        int critical_calls; // during the 60 ms after the command
        uint8_t critical_code;
        uint8_t print_status;
    };
    // clang-format off
    const Case CASES[] = {
        {"disk ok",                       false, 7, 0, 0xFF, 0x90},
        {"disk readonly",                 true,  0, 3, 0,    0x90},
        {"disk ok",                       false, 7, 0, 0xFF, 0x90},
        {"disk notready",                 true,  0, 3, 2,    0x90},
        {"disk fault 8 1",                false, 7, 1, 8,    0x90},
        {"disk full 3",                   false, 0, 0, 0xFF, 0x90},
        {"disk ok",                       false, 7, 0, 0xFF, 0x90},
        {"printer nopaper",               false, 7, 0, 0xFF, 0x30},
        {"printer error",                 false, 7, 0, 0xFF, 0x18},
        {"printer ready",                 false, 7, 0, 0xFF, 0x90},
        {"printer timeout after 2 bytes", false, 7, 0, 0xFF, 0x11},
    };
    // clang-format on
    std::string error;
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.command);
        host::Script script;
        ASSERT_TRUE(host::parse_script(c.command, script, error)) << error;
        save_log.critical_calls = 0;
        save_log.critical_code = 0xFF;
        save_log.bytes_printed = 0;
        ASSERT_TRUE(runner.run_command(script.commands[0], dir.string(), error)) << error;
        runner.run_ms(60);
        const SaveRound& last = save_log.last;
        EXPECT_EQ(last.create_carry, c.create_fails);
        if (c.create_fails) {
            EXPECT_EQ(last.create_ax, 83); // failed by the critical-error routine
        } else {
            EXPECT_FALSE(last.write_carry);
            EXPECT_EQ(last.write_ax, c.write_result);
        }
        EXPECT_EQ(save_log.critical_calls, c.critical_calls);
        EXPECT_EQ(save_log.critical_code, c.critical_code);
        EXPECT_EQ(last.print_status, c.print_status);
        // Whatever failed, the last complete save is on the disk as it was written.
        EXPECT_EQ(file_bytes(dir / "SAVE.TXT"), std::vector<uint8_t>(save_bytes, save_bytes + 7));
    }
    EXPECT_EQ(save_log.bytes_printed, 2); // the time-out came after the two bytes it waited for
}

// Without a time of day in the options a headless run starts at midnight, so a program that
// asks for the time gets the same answer today and tomorrow; a given time is kept.
TEST_F(HeadlessTest, RunsStartAtMidnightUnlessTheyAreGivenATime)
{
    struct Case {
        std::optional<uint32_t> time_of_day_ticks; // none: the options give no time
        uint16_t hours_minutes;
    };
    // clang-format off
    const Case CASES[] = {{std::nullopt, 0x0000}, {0, 0x0000}, {uint32_t(18 * 3'600 * 1'193'182LL / 65'536 + 10), 0x1200}};
    // clang-format on
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.time_of_day_ticks.value_or(UINT32_MAX));
        observed = {};
        host::HeadlessOptions o = options;
        o.machine = {};
        o.machine.disk_dir = options.machine.disk_dir;
        if (c.time_of_day_ticks)
            o.machine.time_of_day_ticks = *c.time_of_day_ticks;
        host::HeadlessRunner runner(ask_the_time, o);
        runner.run_ms(10);
        ASSERT_TRUE(observed.started);
        EXPECT_EQ(observed.keys[0], c.hours_minutes);
        EXPECT_LT(observed.keys[1] >> 8, 2); // within the first seconds of that minute
    }
}

TEST_F(HeadlessTest, KeysArriveInTheBiosBufferInOrder)
{
    host::HeadlessRunner runner(read_keys_forever, options);
    EXPECT_TRUE(runner.key("a"));
    EXPECT_TRUE(runner.key("Enter"));
    EXPECT_TRUE(runner.key("F1"));
    EXPECT_FALSE(runner.key("NoSuchKey"));
    runner.run_ms(20);
    runner.type("Hi!");
    runner.run_ms(20);
    const uint16_t expected[] = { 0x1E61, 0x1C0D, 0x3B00, 0x2348, 0x1769, 0x0221 };
    ASSERT_EQ(observed.key_count, 6);
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(observed.keys[i], expected[i]);
    }
}

TEST_F(HeadlessTest, ClickHoldsTheButtonFor50Milliseconds)
{
    host::HeadlessRunner runner(watch_button_forever, options);
    runner.run_ms(10);
    uint64_t pressed = runner.time_ticks();
    runner.click();
    EXPECT_EQ(runner.time_ticks(), pressed + 2 * 59'659);
    EXPECT_GE(observed.press_ticks, pressed);
    EXPECT_LE(observed.press_ticks, pressed + 2);
    EXPECT_GE(observed.release_ticks, pressed + 59'659);
    EXPECT_LE(observed.release_ticks, pressed + 59'659 + 2);
}

TEST_F(HeadlessTest, ExitCodeIsTheProgramsOrSaysItStillRanOrTheScriptWasBad)
{
    struct Case {
        const char* script;
        int exit_code;
        const char* message;
        bool started;
    };
    // clang-format off
    const Case CASES[] = {
        {"wait 200\n",             3,  "",                        true},
        {"wait 50\nwait 49\n",     64, "",                        true},
        {"wait 50\nwait x\n",      2,  "line 2: wait needs MS",   false},
        {"wait 500\nshot /nonexistent-folder/a.png\n", 2, "line 2: /nonexistent-folder/a.png: ", true},
        {"wait 500\nframed /nonexistent-folder/a.png\n", 2, "line 2: /nonexistent-folder/a.png: ", true},
    };
    // clang-format on
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.script);
        observed = { .exit_at_ticks = 119'318, .exit_code = 3 }; // 100 ms
        host::HeadlessResult result = host::run_headless(exit_at_tick, c.script, options);
        EXPECT_EQ(result.exit_code, c.exit_code);
        EXPECT_EQ(result.message.substr(0, std::string(c.message).size()), c.message);
        EXPECT_EQ(observed.started, c.started);
    }
}

TEST_F(HeadlessTest, SameScriptTwiceGivesIdenticalShotsDumpsAndSound)
{
    const char* script = "wait 100\n"
                         "sound beep.wav\n"
                         "shot first.png\n"
                         "wait 250\n"
                         "dump memory.bin\n"
                         "shot second.png\n"
                         "framed framed.png 2\n"
                         "wait 100\n";
    for (const char* run : { "one", "two" }) {
        std::filesystem::create_directories(dir / run);
        std::ofstream(dir / run / "script.txt") << script;
        host::HeadlessOptions o = options;
        o.output_dir.clear();
        host::HeadlessResult result
            = host::run_headless_file(paint_and_beep, (dir / run / "script.txt").string(), o);
        EXPECT_EQ(result.exit_code, host::EXIT_STILL_RUNNING);
        EXPECT_EQ(result.message, "");
    }
    for (const char* name : { "beep.wav", "first.png", "second.png", "framed.png", "memory.bin" }) {
        SCOPED_TRACE(name);
        std::vector<uint8_t> one = file_bytes(dir / "one" / name);
        EXPECT_GT(one.size(), 1'000u);
        EXPECT_EQ(one, file_bytes(dir / "two" / name));
    }
    // Not trivially equal: the picture changed between the shots and the sound has both levels.
    EXPECT_NE(file_bytes(dir / "one" / "first.png"), file_bytes(dir / "one" / "second.png"));
    std::vector<int16_t> samples;
    uint32_t rate = 0;
    ASSERT_TRUE(host::read_wav((dir / "one" / "beep.wav").string(), samples, rate));
    EXPECT_NEAR(double(samples.size()), 350.0 * 48, 1.0); // 350 ms, cut at whole samples
    EXPECT_GT(*std::max_element(samples.begin(), samples.end()), 0);
    EXPECT_LT(*std::min_element(samples.begin(), samples.end()), 0);
    std::vector<uint8_t> memory = file_bytes(dir / "one" / "memory.bin");
    EXPECT_EQ(memory.size(), pc::VIDEO_BYTES);
    // The framed picture is the window's at scale 2: 640 x 480 for the picture, 58 pixels of
    // border each side, 12 and 24 lines of 2.4 rows above and below it (28 and 57 rows).
    host::RgbImage framed;
    ASSERT_TRUE(host::read_png((dir / "one" / "framed.png").string(), framed));
    EXPECT_EQ(framed.width, 756);
    EXPECT_EQ(framed.height, 565);
}

TEST_F(HeadlessTest, SpeakerToggledEvery100DelayTurnsSoundsAt1400Hertz)
{
    host::HeadlessResult result
        = host::run_headless(toggle_speaker, "sound tone.wav\nwait 1000\n", options);
    ASSERT_EQ(result.exit_code, host::EXIT_STILL_RUNNING) << result.message;
    std::vector<int16_t> samples;
    uint32_t rate = 0;
    ASSERT_TRUE(host::read_wav((dir / "tone.wav").string(), samples, rate));
    ASSERT_EQ(rate, 48'000u);
    ASSERT_EQ(samples.size(), 48'000u);
    int crossings = 0;
    for (size_t i = 1; i < samples.size(); ++i)
        if ((samples[i - 1] < 0) != (samples[i] < 0))
            ++crossings;
    // 425 ticks per half cycle plus two port accesses: 1,400 Hz, two crossings per cycle.
    double hertz = crossings / 2.0;
    EXPECT_NEAR(hertz, 1'400.0, 10.0) << hertz;
}

// ---- files that cannot be written -------------------------------------------------------

std::vector<std::string> names_in(const std::filesystem::path& dir)
{
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A shot or dump that cannot be written whole stops the run with 2 and says why, and leaves
// what had the name before as it was: an earlier file byte for byte, a device where it is.
TEST_F(HeadlessTest, AFailedShotOrDumpLeavesTheEarlierFileOrTheDeviceAsItWas)
{
    struct Case {
        const char* command;
        bool device; // the FILE is a device that takes no byte, else a file on a full disk
        const char* why;
    };
    const Case cases[] = {
        { "shot", false, "File too large" },
        { "dump", false, "File too large" },
        { "shot", true, "No space left on device" },
        { "dump", true, "No space left on device" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.command) + (c.device ? " onto a device" : " onto a full disk"));
        const std::filesystem::path target = dir / "out";
        std::filesystem::remove(target);
        if (c.device) {
            if (!make_full_device(target.string())) {
                ADD_FAILURE() << "no device node can be made here (not root?)";
                continue;
            }
        } else {
            std::ofstream(target, std::ios::binary) << "the earlier file";
        }
        host::HeadlessResult result;
        {
            FileSizeLimit full_disk(c.device ? RLIM_INFINITY : 100);
            result = host::run_headless(
                paint_and_beep, "wait 300\n" + std::string(c.command) + " out\n", options);
        }
        EXPECT_EQ(result.exit_code, 2);
        EXPECT_NE(
            result.message.find("line 2: " + target.string() + ": " + c.why), std::string::npos)
            << result.message;
        if (c.device)
            EXPECT_TRUE(is_character_device(target.string())) << "the device is still there";
        else
            EXPECT_EQ(file_bytes(target), file_bytes_of("the earlier file"));
        EXPECT_EQ(names_in(dir), std::vector<std::string> { "out" }) << "no temporary file stays";
    }
}

// Sound goes into its file as it is recorded. When the file cannot grow (a WAV file's 4 GB,
// here made small; a full disk) the recording ends there whole, with sizes that match, and
// the run stops with 2 and says so. A file that cannot be made at all stops the run at once.
TEST_F(HeadlessTest, ARecordingThatCannotGrowEndsWholeAndStopsTheRunWithAMessage)
{
    struct Case {
        const char* what;
        uint64_t max_bytes; // the WAV file's limit
        rlim_t disk_bytes; // what the disk takes of one file
        const char* message; // what the message says after "line 2: "
        size_t samples; // in the WAV file
    };
    const std::string wav = (dir / "tone.wav").string();
    const Case cases[] = {
        { "the WAV file is full", 48'000, RLIM_INFINITY,
            "the sound recording into TONE ends here, 0.5 s long: a WAV file holds no more",
            24'000 },
        { "the disk is full, half a sample in", host::WAV_MAX_DATA_BYTES, 44 + 30'001,
            "the sound recording into TONE ends here, 0.3 s long: TONE: File too large", 15'000 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host::HeadlessOptions o = options;
        o.sound_max_bytes = c.max_bytes;
        host::HeadlessResult result;
        {
            FileSizeLimit disk(c.disk_bytes);
            result = host::run_headless(
                toggle_speaker, "sound tone.wav\nwait 1000\nshot after.png\n", o);
        }
        std::string message = c.message;
        for (size_t at; (at = message.find("TONE")) != std::string::npos;)
            message.replace(at, 4, wav);
        EXPECT_EQ(result.exit_code, 2);
        EXPECT_EQ(result.message, "line 2: " + message);
        std::vector<int16_t> samples;
        uint32_t rate = 0;
        ASSERT_TRUE(host::read_wav(wav, samples, rate));
        EXPECT_EQ(samples.size(), c.samples);
        const std::vector<uint8_t> bytes = file_bytes(wav);
        ASSERT_EQ(bytes.size(), 44 + 2 * c.samples);
        const uint32_t riff = uint32_t(bytes[4] | bytes[5] << 8 | bytes[6] << 16 | bytes[7] << 24);
        EXPECT_EQ(riff, bytes.size() - 8) << "the RIFF size is the file's";
        EXPECT_EQ(names_in(dir), std::vector<std::string> { "tone.wav" })
            << "the run stopped before the shot; no temporary file stays";
        std::filesystem::remove(wav);
    }

    const std::string device = (dir / "full").string();
    if (make_full_device(device)) {
        host::HeadlessResult result
            = host::run_headless(toggle_speaker, "wait 10\nsound full\nwait 100\n", options);
        EXPECT_EQ(result.exit_code, 2);
        EXPECT_EQ(result.message, "line 2: " + device + ": No space left on device");
        EXPECT_TRUE(is_character_device(device));
    } else {
        ADD_FAILURE() << "no device node can be made here (not root?)";
    }
    host::HeadlessResult result = host::run_headless(
        toggle_speaker, "sound /nonexistent-folder/a.wav\nwait 100\n", options);
    EXPECT_EQ(result.exit_code, 2) << "an unwritable sound file is no program still running";
    EXPECT_EQ(result.message, "line 1: /nonexistent-folder/a.wav: No such file or directory");
}

} // namespace

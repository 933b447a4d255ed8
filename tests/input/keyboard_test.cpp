// The keyboard and the speaker as the user meets them: the key wait's capitals and its
// way out through a tablet button, and the click and error tone as heard on the speaker.
#include "input/keyboard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "core/entry.h"
#include "core/paint/paint_main.h"
#include "core/program/program.h"
#include "host/headless.h"
#include "host/wav_file.h"
#include "input/tablet.h"
#include "machine/machine.h"
#include "machine/pc.h"

namespace {

class KeyWaitAndSoundTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pc::machine_power_on({ .time_of_day_ticks = 0 });
        reset_program_state(PAINT_PROGRAM);
    }
    static void type_key(uint8_t scan, uint8_t character)
    {
        pc::keyboard_press(scan, character);
        for (int i = 0; i < 1'000 && !key_waiting(); ++i)
            pc::cpu_delay(100);
        ASSERT_EQ(key_waiting(), 0xFFFF);
    }
};

TEST_F(KeyWaitAndSoundTest, WaitKeyGivesCapitalsAndSevenBits)
{
    struct Case {
        uint8_t character;
        uint16_t result;
    };
    const Case cases[] = { { 'a', 0x41 }, { 'z', 0x5A }, { 'A', 0x41 }, { '{', 0x5B },
        { 0x7F, 0x5F }, { '1', 0x31 }, { 0xE1, 0x41 }, { 0x0D, 0x0D }, { 0x00, 0x00 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "character " << int(c.character));
        type_key(0x1E, c.character);
        EXPECT_EQ(wait_key(), c.result);
        EXPECT_EQ(key_waiting(), 0);
    }
}

TEST_F(KeyWaitAndSoundTest, ReadKeyGivesTheScanCodeAndTheCharacter)
{
    type_key(0x4B, 0x00); // cursor left: no character
    uint8_t scan = 0;
    EXPECT_EQ(read_key(&scan), 0);
    EXPECT_EQ(scan, 0x4B);
    type_key(0x10, 'q');
    EXPECT_EQ(read_key(nullptr), 'q');
}

TEST_F(KeyWaitAndSoundTest, HeldTabletButtonEndsTheKeyWaitAndLeavesTheKeys)
{
    for (int button : { 0, 1 }) {
        SCOPED_TRACE(testing::Message() << "button " << button);
        type_key(0x1E, 'a');
        type_key(0x30, 'b');
        pc::game_port_set_button(button, true);
        EXPECT_EQ(wait_key(), 0x1B);
        EXPECT_EQ(key_waiting(), 0xFFFF);
        pc::game_port_set_button(button, false);
        EXPECT_EQ(wait_key(), 'A');
        EXPECT_EQ(wait_key(), 'B');
    }
}

// What the speaker played while `signal` ran: its length up to the last level change, and
// the pitch from the spacing of the rising edges.
struct Heard {
    double length_ms = 0;
    double pitch_hz = 0;
    int rising_edges = 0;
};

// Length and pitch of the sound in `played`, recorded at `rate_hz`.
Heard measure(const std::vector<int16_t>& played, double rate_hz)
{
    Heard heard;
    if (played.empty())
        return heard;
    int low = played[0], high = played[0];
    for (int16_t s : played) {
        low = std::min<int>(low, s);
        high = std::max<int>(high, s);
    }
    int middle = (low + high) / 2;
    bool up = played[0] > middle;
    size_t last_change = 0, first_rise = 0, last_rise = 0;
    for (size_t i = 1; i < played.size(); ++i) {
        bool now_up = played[i] > middle;
        if (now_up != up) {
            last_change = i;
            if (now_up) {
                if (heard.rising_edges == 0)
                    first_rise = i;
                last_rise = i;
                ++heard.rising_edges;
            }
        }
        up = now_up;
    }
    heard.length_ms = double(last_change) * 1'000.0 / rate_hz;
    if (heard.rising_edges > 1)
        heard.pitch_hz = double(heard.rising_edges - 1) * rate_hz / double(last_rise - first_rise);
    return heard;
}

Heard listen(void (*signal)())
{
    constexpr size_t CHUNK = 4'096;
    std::vector<int16_t> samples(CHUNK);
    while (pc::speaker_take_samples(samples.data(), CHUNK, pc::now()) == CHUNK) { }
    signal();
    pc::cpu_delay(500); // a little silence after the signal
    uint64_t end = pc::now();
    std::vector<int16_t> played;
    for (;;) {
        size_t n = pc::speaker_take_samples(samples.data(), CHUNK, end);
        played.insert(played.end(), samples.begin(), samples.begin() + long(n));
        if (n < CHUNK)
            break;
    }
    return measure(played, pc::AUDIO_RATE_HZ);
}

TEST_F(KeyWaitAndSoundTest, ClickAndErrorToneSoundAsLongAndAsHighAsTheyShould)
{
    struct Case {
        const char* name;
        void (*signal)();
        int cycles;
        double length_ms, pitch_hz;
    };
    const Case cases[] = {
        { "click", click_sound, 8, 5.7, 1'404.0 },
        { "error tone", error_tone, 250, 142.5, 1'755.0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Heard heard = listen(c.signal);
        EXPECT_EQ(heard.rising_edges, c.cycles);
        EXPECT_NEAR(heard.length_ms, c.length_ms, c.length_ms * 0.1);
        EXPECT_NEAR(heard.pitch_hz, c.pitch_hz, c.pitch_hz * 0.05);
    }
}

TEST_F(KeyWaitAndSoundTest, SignalsLeaveThePortAsTheyFoundItWithInterruptsOn)
{
    struct Case {
        const char* name;
        void (*signal)();
        uint8_t port_before;
    };
    const Case cases[] = {
        { "click, speaker off", click_sound, 0x00 },
        { "click, timer gate on", click_sound, 0x01 },
        { "error tone, speaker off", error_tone, 0x00 },
        { "error tone, speaker beeping", error_tone, 0x03 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pc::port_out(0x61, uint8_t((pc::port_in(0x61) & 0xFC) | c.port_before));
        uint8_t before = pc::port_in(0x61);
        c.signal();
        EXPECT_EQ(pc::port_in(0x61), before);
        EXPECT_TRUE(pc::interrupts_enabled());
    }
}

// Timer interrupts counted while a signal plays.
struct TimerCount {
    int seen = 0;
};
TimerCount timer_count;

void counting_timer(pc::Registers& r)
{
    ++timer_count.seen;
    pc::call_vector(0x70, r);
}

TEST_F(KeyWaitAndSoundTest, ErrorToneHoldsTheTimerBackAndTheClickDoesNot)
{
    pc::set_vector(0x70, pc::get_vector(8));
    pc::set_vector(8, { .routine = counting_timer });
    // 142 ms is more than two periods of the 18.2 Hz timer: at most the one held back is
    // taken when the tone ends.
    timer_count = {};
    error_tone();
    EXPECT_LE(timer_count.seen, 1);
    timer_count = {};
    for (int i = 0; i < 25; ++i)
        click_sound();
    EXPECT_GE(timer_count.seen, 2);
}

// A program that sounds the click, waits 50 ms, sounds the error tone and then waits.
void click_then_error_tone()
{
    pc::cpu_delay(30'000); // about 100 ms of silence first
    click_sound();
    pc::cpu_delay(14'000);
    error_tone();
    for (;;)
        pc::cpu_delay(10'000);
}

TEST(SoundRecordingTest, ClickAndErrorToneMeasuredOnTheRecordedWav)
{
    host::HeadlessOptions options;
    options.entry_is_routine = true;
    options.machine.time_of_day_ticks = 0;
    host::HeadlessRunner run(click_then_error_tone, options);
    run.start_sound();
    run.run_ms(500);
    std::filesystem::path path = std::filesystem::temp_directory_path()
        / ("pictavel_signals_" + std::to_string(getpid()) + ".wav");
    ASSERT_TRUE(host::write_wav(path.string(), run.sound()));
    std::vector<int16_t> samples;
    uint32_t rate_hz = 0;
    ASSERT_TRUE(host::read_wav(path.string(), samples, rate_hz));
    std::filesystem::remove(path);
    ASSERT_GT(rate_hz, 0u);

    // Split the recording at the changes of level: a gap of more than 20 ms between two
    // changes separates the click from the tone.
    std::vector<size_t> changes;
    for (size_t i = 1; i < samples.size(); ++i)
        if ((samples[i] > 0) != (samples[i - 1] > 0))
            changes.push_back(i);
    ASSERT_FALSE(changes.empty());
    std::vector<std::pair<size_t, size_t>> sounds; // first and last change of each signal
    sounds.emplace_back(changes.front(), changes.front());
    for (size_t c : changes) {
        if (c - sounds.back().second > rate_hz / 50)
            sounds.emplace_back(c, c);
        sounds.back().second = c;
    }
    ASSERT_EQ(sounds.size(), 2u);
    struct Case {
        const char* name;
        int cycles;
        double length_ms, pitch_hz;
    };
    const Case cases[] = { { "click", 8, 6.0, 1'400.0 }, { "error tone", 250, 143.0, 1'750.0 } };
    for (size_t k = 0; k < 2; ++k) {
        const Case& c = cases[k];
        SCOPED_TRACE(c.name);
        // From just before the first change to just after the last one.
        size_t from = sounds[k].first - 1, to = sounds[k].second + 1;
        std::vector<int16_t> part(samples.begin() + long(from), samples.begin() + long(to));
        Heard heard = measure(part, rate_hz);
        EXPECT_EQ(heard.rising_edges, c.cycles);
        EXPECT_NEAR(heard.pitch_hz, c.pitch_hz, c.pitch_hz * 0.05);
        // A signal's first half cycle is low like the silence before it: its length is its
        // cycles at its pitch.
        ASSERT_GT(heard.pitch_hz, 0.0);
        double length_ms = heard.rising_edges * 1'000.0 / heard.pitch_hz;
        EXPECT_NEAR(length_ms, c.length_ms, c.length_ms * 0.1);
        EXPECT_NEAR(heard.length_ms, length_ms, 1'000.0 / heard.pitch_hz);
    }
}

} // namespace

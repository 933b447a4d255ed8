#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "machine/machine.h"
#include "machine/pc.h"
#include "tests/machine/machine_fixture.h"

namespace {

using SpeakerTest = MachineTest;

// The speaker signals' loop: speaker low with the gate off, a delay, speaker high, a delay.
void toggle_speaker(uint32_t cycles, uint32_t turns)
{
    // Only bits 0 and 1 are altered in the loop. Restoring the saved value also supplies the last
    // fall, provided the data bit was off on entry.
    uint8_t saved = pc::port_in(0x61);
    for (uint32_t i = 0; i < cycles; ++i) {
        pc::port_out(0x61, uint8_t(saved & 0xFC));
        pc::cpu_delay(turns);
        pc::port_out(0x61, uint8_t((saved & 0xFC) | 0x02));
        pc::cpu_delay(turns);
    }
    pc::port_out(0x61, saved);
}

std::vector<int16_t> take_all(uint64_t up_to_tick)
{
    // A sample lasts about 24.86 ticks, so dividing by 20 leaves room to spare: 10,000 ticks give
    // 516 slots for about 402 samples. The resize then cuts the vector to the count returned.
    std::vector<int16_t> samples(size_t(up_to_tick / 20 + 16));
    samples.resize(pc::speaker_take_samples(samples.data(), samples.size(), up_to_tick));
    return samples;
}

struct Sound {
    double frequency_hz = 0;
    double length_ms = 0; // first rise to last fall
};

// Measures a sound by its zero crossings, a sample of exactly 0 counting as high. With fewer than
// two rises, or no fall after the first, both results stay 0.
Sound analyse(const std::vector<int16_t>& samples)
{
    size_t first = samples.size(), last = 0, rises = 0;
    for (size_t i = 1; i < samples.size(); ++i) {
        bool up = samples[i - 1] < 0 && samples[i] >= 0;
        bool down = samples[i - 1] >= 0 && samples[i] < 0;
        if (up) {
            ++rises;
            first = std::min(first, i);
        }
        if (down)
            last = i;
    }
    Sound s;
    if (rises < 2 || last <= first)
        return s;
    // For 8 cycles over 5.36 ms there are 8 rises, so 7.5 periods fit the length and the pitch is
    // about 1,399 Hz.
    s.length_ms = double(last - first) * 1000.0 / pc::AUDIO_RATE_HZ;
    // Rises span rises - 1 whole periods, and the sound ends half a period after the last.
    s.frequency_hz = (double(rises) - 0.5) * 1000.0 / s.length_ms;
    return s;
}

struct Toggling {
    const char* name;
    uint32_t cycles, turns;
    double frequency_hz, length_ms;
};
class SpeakerToggleTest : public SpeakerTest, public ::testing::WithParamInterface<Toggling> { };

TEST_P(SpeakerToggleTest, DelayLoopTogglingSoundsAtItsPitchAndLength)
{
    const Toggling& c = GetParam();
    run_until(1'000);
    toggle_speaker(c.cycles, c.turns);
    run_until(pc::now() + 2'000);
    Sound s = analyse(take_all(pc::now()));
    EXPECT_NEAR(s.frequency_hz, c.frequency_hz, c.frequency_hz * 0.02);
    EXPECT_NEAR(s.length_ms, c.length_ms, 0.05);
}
// clang-format off
INSTANTIATE_TEST_SUITE_P(Sounds, SpeakerToggleTest, ::testing::Values(
    Toggling {"TheClick",      8, 100, 1'400.5,   5.36},
    Toggling {"TheErrorTone", 250,  80, 1'749.7, 142.6},
    Toggling {"ALowerTone",    40, 200,   701.1,  56.34}),
    [](const auto& each) { return std::string(each.param.name); });
// clang-format on

TEST_F(SpeakerTest, TimerSquareWaveSoundsWithGateAndDataOn)
{
    run_until(1'000);
    // Channel 2, low byte then high byte, mode 3 (square wave). The two bytes that follow make
    // 0x0533.
    pc::port_out(0x43, 0xB6);
    pc::port_out(0x42, 0x33);
    pc::port_out(0x42, 0x05); // 1,331 ticks: 896 Hz
    pc::port_out(0x61, 0x03);
    uint64_t start = pc::now();
    run_until(start + pc::TIMER_HZ / 10);
    pc::port_out(0x61, 0x00);
    run_until(pc::now() + 1'000);
    Sound s = analyse(take_all(pc::now()));
    EXPECT_NEAR(s.frequency_hz, 896.4, 896.4 * 0.01);
    // One period is about 1.12 ms, so the tolerance allows for the switch-off landing anywhere in
    // the wave.
    EXPECT_NEAR(s.length_ms, 100.0, 1.2);
}

// Port 0x61 with the speaker's data bit off: all off, or the timer's gate alone.
class SilentSpeakerTest : public SpeakerTest, public ::testing::WithParamInterface<uint8_t> { };

TEST_P(SilentSpeakerTest, SilentSpeakerGivesSteadyLowSamples)
{
    pc::port_out(0x61, GetParam());
    run_until(10'000);
    std::vector<int16_t> samples = take_all(10'000);
    ASSERT_GT(samples.size(), 390u);
    for (int16_t v : samples)
        ASSERT_EQ(v, -8000);
}
INSTANTIATE_TEST_SUITE_P(
    Port61, SilentSpeakerTest, ::testing::Values(uint8_t(0x00), uint8_t(0x01)));

TEST_F(SpeakerTest, SamplesAverageTheLevelOverTheirPeriod)
{
    // Speaker high for exactly half of a stretch of whole samples: their sum is zero-ish.
    uint64_t rise = 24'858 / 10; // ~100 samples in
    run_until(rise);
    // Data bit on with the gate off holds the speaker high instead of sounding a wave.
    pc::port_out(0x61, 0x02);
    uint64_t high_from = pc::now();
    run_until(high_from + 1'000);
    pc::port_out(0x61, 0x00);
    uint64_t low_from = pc::now();
    run_until(low_from + 1'000);
    std::vector<int16_t> samples = take_all(pc::now());
    // Undoes the averaging: -8,000 stands for no high ticks, 8,000 for a full sample of about
    // 24.86, and 0 for half of that.
    double high_ticks = 0;
    for (int16_t v : samples)
        high_ticks += (v + 8'000) / 16'000.0 * pc::TIMER_HZ / pc::AUDIO_RATE_HZ;
    EXPECT_NEAR(high_ticks, double(low_from - high_from), 0.5);
    int partial = 0;
    for (int16_t v : samples)
        partial += v != 8'000 && v != -8'000;
    EXPECT_EQ(partial, 2) << "one sample straddles each edge";
}

TEST_F(SpeakerTest, ConsecutiveCallsJoinSeamlessly)
{
    run_until(500);
    toggle_speaker(30, 37);
    uint64_t end = pc::now() + 500;
    run_until(end);
    std::vector<int16_t> whole = take_all(end);

    power_on();
    run_until(500);
    toggle_speaker(30, 37);
    run_until(end);
    std::vector<int16_t> pieces;
    uint64_t tick = 0;
    size_t chunk = 1;
    while (pieces.size() < whole.size()) {
        tick = std::min(end, tick + 997);
        int16_t buffer[128];
        size_t n = pc::speaker_take_samples(buffer, chunk, tick);
        pieces.insert(pieces.end(), buffer, buffer + n);
        chunk = chunk % 61 + 7;
        if (n == 0 && tick == end)
            break;
    }
    EXPECT_EQ(pieces, whole);
}

// Clicks, and a square wave from the timer heard while they play: the sound up to the tick
// returned.
uint64_t play_clicks_and_tone()
{
    run_until(500);
    toggle_speaker(30, 37);
    pc::port_out(0x43, 0xB6);
    pc::port_out(0x42, 0x33);
    pc::port_out(0x42, 0x05);
    pc::port_out(0x61, 0x03);
    run_until(40'000);
    pc::port_out(0x61, 0x00);
    const uint64_t end = pc::now() + 700;
    run_until(end);
    return end;
}

// Skipped up to a point inside the clicks or the tone, then taken: the rest of what a run
// alike taken whole gives.
class SpeakerSkipTest : public SpeakerTest, public ::testing::WithParamInterface<uint64_t> { };

TEST_P(SpeakerSkipTest, SkippedSamplesAreTheOnesATakeWouldHaveMade)
{
    const uint64_t skip_to = GetParam();
    const uint64_t end = play_clicks_and_tone();
    const std::vector<int16_t> whole = take_all(end);

    power_on();
    ASSERT_EQ(play_clicks_and_tone(), end);
    pc::speaker_skip_samples(skip_to);
    const std::vector<int16_t> rest = take_all(end);
    const size_t skipped = size_t(skip_to * pc::AUDIO_RATE_HZ / pc::TIMER_HZ);
    ASSERT_EQ(rest.size(), whole.size() - skipped);
    EXPECT_TRUE(std::equal(rest.begin(), rest.end(), whole.begin() + long(skipped)));
}
INSTANTIATE_TEST_SUITE_P(
    SkippedTo, SpeakerSkipTest, ::testing::Values(1'300ull, 9'001ull, 25'000ull, 39'999ull));

TEST_F(SpeakerTest, LevelFollowsDataBitAndOut2)
{
    pc::port_out(0x43, 0xB6);
    pc::port_out(0x42, 0xE8);
    pc::port_out(0x42, 0x03); // 1,000 ticks
    struct Step {
        uint8_t port61;
        uint32_t wait;
        uint8_t level;
    };
    // clang-format off
    const Step steps[] = {
        {0x02,   0, 1},   // gate low: OUT2 held high, data on
        {0x00,   0, 0},
        {0x03, 100, 1},   // first half of the wave
        {0x03, 500, 0},   // second half
        {0x01, 100, 0},   // data off
    };
    // clang-format on
    for (const Step& s : steps) {
        // The steps build on each other. Writing 0x03 a second time leaves the gate up, so the
        // wave runs on: roughly 600 ticks after the gate rose it is in the low half of its 1,000.
        pc::port_out(0x61, s.port61);
        run_until(pc::now() + s.wait);
        EXPECT_EQ(pc::speaker_level(), s.level) << "port 0x61 = " << int(s.port61);
    }
}

} // namespace

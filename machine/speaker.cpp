// The speaker's record of input changes and the sampler. Each sample is the average level
// over its 1/48,000 s, worked out exactly from the recorded changes (and the timer's
// square wave between them), so edges fall between samples without aliasing badly.
#include "machine/speaker.h"

#include <algorithm>
#include <cmath>
#include <deque>

#include "machine/core.h"
#include "machine/devices.h"
#include "machine/pit.h"
#include "machine/system_port.h"

namespace pc {

namespace {

    struct SpeakerChange {
        uint64_t tick = 0;
        bool data = false; // port 0x61 bit 1
        Out2Wave out2;
    };

    struct SpeakerState {
        std::deque<SpeakerChange> changes; // oldest first; never empty after a reset
        bool heard = false; // the newest change's data bit: whether OUT2 reaches the speaker
        uint64_t next_sample = 0; // number of the next sample to make
    };

    SpeakerState speaker;

    constexpr double TICKS_PER_SAMPLE = double(TIMER_HZ) / AUDIO_RATE_HZ;

    double sample_start(uint64_t n) { return double(n) * TIMER_HZ / AUDIO_RATE_HZ; }

    bool same_wave(const Out2Wave& a, const Out2Wave& b)
    {
        if (a.kind != b.kind)
            return false;
        switch (a.kind) {
        case Out2Wave::CONSTANT:
            return a.level == b.level;
        case Out2Wave::STEP:
            return a.edge_tick == b.edge_tick;
        case Out2Wave::SQUARE:
            return a.origin_tick == b.origin_tick && a.period_ticks == b.period_ticks;
        }
        return false;
    }

    bool out2_at(const Out2Wave& w, double t)
    {
        switch (w.kind) {
        case Out2Wave::CONSTANT:
            return w.level;
        case Out2Wave::STEP:
            return t >= double(w.edge_tick);
        case Out2Wave::SQUARE: {
            double p = t - double(w.origin_tick);
            double r = p - std::floor(p / w.period_ticks) * w.period_ticks;
            return r < double((w.period_ticks + 1) / 2);
        }
        }
        return false;
    }

    // Time OUT2 is high from the wave's origin to t (a square wave is high for the first half).
    double square_high_until(const Out2Wave& w, double t)
    {
        double n = w.period_ticks;
        double high = double((w.period_ticks + 1) / 2);
        double p = std::max(0.0, t - double(w.origin_tick));
        double periods = std::floor(p / n);
        return periods * high + std::min(p - periods * n, high);
    }

    // Time the speaker is high within [a, b) under one change's inputs.
    double high_time(const SpeakerChange& c, double a, double b)
    {
        if (!c.data || b <= a)
            return 0;
        switch (c.out2.kind) {
        case Out2Wave::CONSTANT:
            return c.out2.level ? b - a : 0;
        case Out2Wave::STEP:
            return std::max(0.0, b - std::max(a, double(c.out2.edge_tick)));
        case Out2Wave::SQUARE:
            return square_high_until(c.out2, b) - square_high_until(c.out2, a);
        }
        return 0;
    }

    int16_t sample_of(double mean)
    {
        return int16_t(std::lround(SPEAKER_AMPLITUDE * (2 * mean - 1)));
    }

    // Whether the speaker holds one level under a change's inputs: the data bit off, or OUT2
    // constant. A silent speaker stays so until the next change.
    bool holds_level(const SpeakerChange& c)
    {
        return !c.data || c.out2.kind == Out2Wave::CONSTANT;
    }

    void drop_oldest_half()
    {
        speaker.changes.erase(speaker.changes.begin(),
            speaker.changes.begin() + std::ptrdiff_t(speaker.changes.size() / 2));
        // Samples before the oldest kept change can no longer be made: skip them.
        double first = double(speaker.changes.front().tick);
        speaker.next_sample
            = std::max(speaker.next_sample, uint64_t(std::ceil(first / TICKS_PER_SAMPLE)));
    }

} // namespace

void speaker_reset()
{
    speaker = {};
    speaker.changes.push_back({ clock_now(), system_port_speaker_data(), pit_channel2_wave() });
    speaker.heard = speaker.changes.back().data;
}

namespace {

    // A change of the speaker's inputs while it may be heard: recorded unless it changes
    // nothing. Kept out of speaker_update, so that the tablet reader's many calls with the
    // speaker off cost a test and a return, not this routine's saving of registers.
    [[gnu::noinline]] void record_inputs(bool data)
    {
        speaker.heard = data;
        SpeakerChange& last = speaker.changes.back();
        SpeakerChange c = { clock_now(), data, pit_channel2_wave() };
        if (last.data == c.data && same_wave(last.out2, c.out2))
            return;
        if (last.tick == c.tick) {
            last = c; // several writes in one tick: only the last one is ever heard
            return;
        }
        speaker.changes.push_back(c);
        if (speaker.changes.size() > SPEAKER_MAX_CHANGES)
            drop_oldest_half();
    }

} // namespace

void speaker_update()
{
    const bool data = system_port_speaker_data();
    // With the data bit off OUT2 is not heard: the tablet reader's use of channel 2 costs
    // no record, and not even a look at the timer or the record.
    if (data || speaker.heard)
        record_inputs(data);
}

void speaker_skip_samples(uint64_t up_to_tick)
{
    up_to_tick = std::min(up_to_tick, now());
    // Sample n is made once its end, sample_start(n + 1), is at or before up_to_tick.
    const uint64_t made = uint64_t(up_to_tick) * AUDIO_RATE_HZ / TIMER_HZ;
    if (made <= speaker.next_sample)
        return;
    speaker.next_sample = made;
    const double a = sample_start(made);
    while (speaker.changes.size() > 1 && double(speaker.changes[1].tick) <= a)
        speaker.changes.pop_front();
}

uint8_t speaker_level()
{
    const SpeakerChange& c = speaker.changes.back();
    return c.data && out2_at(c.out2, double(now())) ? 1 : 0;
}

size_t speaker_take_samples(int16_t* out, size_t max, uint64_t up_to_tick)
{
    // Samples past the present would miss changes still to come: they wait for a later call.
    up_to_tick = std::min(up_to_tick, now());
    size_t made = 0;
    std::deque<SpeakerChange>& changes = speaker.changes;
    while (made < max) {
        double a = sample_start(speaker.next_sample);
        double b = sample_start(speaker.next_sample + 1);
        if (b > double(up_to_tick))
            break;
        // Changes that ended before this sample are used up.
        while (changes.size() > 1 && double(changes[1].tick) <= a)
            changes.pop_front();
        // One steady change from before this sample on: every sample up to the present is
        // the same, made without the averaging.
        if (changes.size() == 1 && double(changes[0].tick) <= a && holds_level(changes[0])) {
            int16_t level = sample_of(changes[0].data && changes[0].out2.level ? 1.0 : 0.0);
            do {
                out[made++] = level;
                ++speaker.next_sample;
            } while (made < max && sample_start(speaker.next_sample + 1) <= double(up_to_tick));
            break;
        }
        double high = 0;
        for (size_t i = 0; i < changes.size(); ++i) {
            double from = std::max(a, double(changes[i].tick));
            double to = i + 1 < changes.size() ? std::min(b, double(changes[i + 1].tick)) : b;
            if (from >= b)
                break;
            high += high_time(changes[i], from, to);
        }
        double mean = high / (b - a);
        out[made++] = sample_of(mean);
        ++speaker.next_sample;
    }
    return made;
}

} // namespace pc

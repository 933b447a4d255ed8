// The speaker's cone as the frontends play it: it follows changes of the speaker's level,
// not the level itself. A filter that lets nothing below about 20 Hz through brings a
// speaker at rest to silence, so that sound that stops and starts (a queue run dry, a
// page's sound paused) meets it without a click.
#pragma once

#include <cstdint>

namespace host {

class SpeakerFilter {
public:
    // The next sample's cone position for the speaker's raw sample `level` (the machine's
    // signed 16-bit samples), on the same scale. The first sample given is taken as rest.
    double next(int16_t level)
    {
        const double in = level;
        if (!started_) {
            in_ = in;
            started_ = true;
        }
        out_ = in - in_ + KEEP * out_;
        in_ = in;
        return out_;
    }

private:
    static constexpr double KEEP = 0.9974; // 1 - 2 pi 20 Hz / 48 kHz
    bool started_ = false;
    double in_ = 0, out_ = 0;
};

} // namespace host

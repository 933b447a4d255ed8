// Counting what the speaker played: level changes in a run of samples. A click makes about
// 16 and the error tone about 500.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "machine/machine.h"

inline int level_changes(const int16_t* samples, size_t n)
{
    int edges = 0;
    for (size_t i = 1; i < n; ++i)
        edges += (samples[i] > 0) != (samples[i - 1] > 0);
    return edges;
}

// Level changes of the machine's speaker since the last call (at most four seconds' worth).
inline int speaker_edges()
{
    std::vector<int16_t> samples(pc::AUDIO_RATE_HZ * 4);
    const size_t n = pc::speaker_take_samples(samples.data(), samples.size(), pc::now());
    return level_changes(samples.data(), n);
}

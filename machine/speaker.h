// The PC speaker: its level is (port 0x61 bit 1) AND OUT2 of timer channel 2. Every change
// of those inputs is kept with its tick, together with what OUT2 does from then on, so a
// square wave from the timer costs nothing while it plays; samples are made when the host
// asks (speaker_take_samples in machine.h). Entry points are in devices.h.
#pragma once

#include <cstdint>

namespace pc {

// Sample value of a level that stays high (or, negated, low) for a whole sample period.
constexpr int16_t SPEAKER_AMPLITUDE = 8'000;

// Kept input changes that no sample has used yet. When nobody takes samples the oldest
// half is dropped once this many are waiting, and their sound is lost.
constexpr uint32_t SPEAKER_MAX_CHANGES = 65'536;

} // namespace pc

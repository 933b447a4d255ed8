// WAV files of the speaker: 16-bit signed mono PCM at the machine's 48 kHz, and a reader
// for the same format so that tests can measure what was recorded.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace host {

bool write_wav(
    const std::string& path, const std::vector<int16_t>& samples, std::string* error = nullptr);

// Reads a 16-bit mono PCM WAV file; false for anything else.
bool read_wav(const std::string& path, std::vector<int16_t>& samples, uint32_t& rate_hz,
    std::string* error = nullptr);

} // namespace host

// WAV files of the speaker: 16-bit signed mono PCM at the machine's 48 kHz, written as the
// sound is recorded, and a reader for the same format so that tests can measure it.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "machine/output_file.h"

namespace host {

constexpr uint64_t WAV_HEADER_BYTES = 44;
// The most sample bytes a WAV file can hold: its RIFF size, 36 bytes more than the samples,
// is a 32-bit field, and the samples are two bytes each. 4 GB: 12 h 25 min at 48 kHz.
constexpr uint64_t WAV_MAX_DATA_BYTES = (0xFFFF'FFFFull - 36) & ~1ull;

// A WAV file that grows as the samples come and is never held in memory: the header first,
// the samples appended, the sizes filled in when it is closed. Until then the file is a
// temporary one beside its target, which it replaces whole when closed.
class WavWriter {
public:
    // Starts the file. `max_data_bytes` is the most sample bytes it may take (the format's
    // limit unless a test asks for less).
    bool open(
        const std::string& path, std::string& error, uint64_t max_data_bytes = WAV_MAX_DATA_BYTES);

    // Appends samples. LIMIT: the file is full at `max_data_bytes` and took what fitted;
    // FAILED (with `error`): the disk refused more, and the file keeps the samples that went
    // in whole. Either way nothing more goes in; `close` ends the file cleanly.
    enum class Append : uint8_t { OK, LIMIT, FAILED };
    Append append(std::span<const int16_t> samples, std::string& error);

    // Fills in the sizes and puts the file in place of its target. False with `error`.
    bool close(std::string& error);

    bool is_open() const { return file_.is_open(); }
    uint64_t samples_written() const { return data_bytes_ / 2; }
    const std::string& path() const { return path_; }

private:
    pc::OutputFile file_;
    std::string path_;
    uint64_t data_bytes_ = 0;
    uint64_t max_data_bytes_ = WAV_MAX_DATA_BYTES;
    bool stopped_ = false;
};

// A whole recording at once (tests and tools).
bool write_wav(
    const std::string& path, const std::vector<int16_t>& samples, std::string* error = nullptr);

// Reads a 16-bit mono PCM WAV file; false for anything else.
bool read_wav(const std::string& path, std::vector<int16_t>& samples, uint32_t& rate_hz,
    std::string* error = nullptr);

} // namespace host

// The RIFF layout: "RIFF" size "WAVE", a 16-byte "fmt " chunk, then "data" with the
// samples, every number little-endian. The sizes go in last, once the samples are all there.
#include "host/wav_file.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

#include "machine/machine.h"

namespace host {

namespace {

    // Little-endian numbers and tags into a byte area, at `at`, which moves on.
    void put_u16_le(uint8_t* out, size_t& at, uint32_t v)
    {
        out[at++] = uint8_t(v);
        out[at++] = uint8_t(v >> 8);
    }

    // Low half first; `at` ends four bytes further on, so calls in a row lay fields end to end.
    void put_u32_le(uint8_t* out, size_t& at, uint32_t v)
    {
        put_u16_le(out, at, v & 0xFFFF);
        put_u16_le(out, at, v >> 16);
    }

    void put_tag(uint8_t* out, size_t& at, const char* tag)
    {
        for (int i = 0; i < 4; ++i)
            out[at++] = uint8_t(tag[i]);
    }

    // Built from single bytes, so `p` needs no alignment and the host's byte order does not
    // matter; the caller must have checked that both bytes exist.
    uint32_t get_u16_le(const uint8_t* p) { return uint32_t(p[0] | (p[1] << 8)); }

    uint32_t get_u32_le(const uint8_t* p) { return get_u16_le(p) | (get_u16_le(p + 2) << 16); }

    void set_error(std::string* error, const std::string& text)
    {
        if (error)
            *error = text;
    }

    constexpr uint32_t BYTES_PER_SAMPLE = 2;

    using WavHeader = std::array<uint8_t, WAV_HEADER_BYTES>;

    // The 44 bytes before the samples, for `data_bytes` bytes of them.
    WavHeader wav_header(uint32_t data_bytes)
    {
        WavHeader h = {};
        size_t at = 0;
        put_tag(h.data(), at, "RIFF");
        // The RIFF size leaves out the tag and this field: 44 - 8 = 36, so 1,000 bytes of samples
        // give 1,036.
        put_u32_le(h.data(), at, 36 + data_bytes);
        put_tag(h.data(), at, "WAVE");
        put_tag(h.data(), at, "fmt ");
        put_u32_le(h.data(), at, 16);
        put_u16_le(h.data(), at, 1); // PCM
        put_u16_le(h.data(), at, 1); // mono
        put_u32_le(h.data(), at, pc::AUDIO_RATE_HZ);
        put_u32_le(h.data(), at, pc::AUDIO_RATE_HZ * BYTES_PER_SAMPLE);
        put_u16_le(h.data(), at, BYTES_PER_SAMPLE);
        put_u16_le(h.data(), at, 16);
        put_tag(h.data(), at, "data");
        put_u32_le(h.data(), at, data_bytes);
        return h;
    }

} // namespace

bool WavWriter::open(const std::string& path, std::string& error, uint64_t max_data_bytes)
{
    path_ = path;
    data_bytes_ = 0;
    // Rounded down to even so that the limit falls between samples: a limit of 11 bytes admits 10,
    // five samples.
    max_data_bytes_ = std::min(max_data_bytes, WAV_MAX_DATA_BYTES) & ~1ull;
    stopped_ = false;
    if (!file_.open(path, error))
        return false;
    // A pipe or device never gets its sizes filled in: it is told "as long as it goes", the
    // largest sizes the fields hold, as streaming players expect.
    const uint32_t data_field = file_.replaces_target() ? 0 : uint32_t(WAV_MAX_DATA_BYTES);
    if (!file_.write(wav_header(data_field), error)) {
        file_.abandon();
        return false;
    }
    return true;
}

WavWriter::Append WavWriter::append(std::span<const int16_t> samples, std::string& error)
{
    if (stopped_ || !file_.is_open())
        return Append::FAILED;
    // Whole samples that still fit: with a limit of 10 bytes and 6 written, 2 of 5 samples go in
    // and the result is LIMIT. Filling the room exactly is still OK. After LIMIT or a failed
    // write, `stopped_` makes each later call return FAILED until the next `open`.
    size_t fit = size_t(std::min<uint64_t>(samples.size(), (max_data_bytes_ - data_bytes_) / 2));
    std::vector<uint8_t> bytes(fit * BYTES_PER_SAMPLE);
    size_t at = 0;
    for (size_t i = 0; i < fit; ++i)
        put_u16_le(bytes.data(), at, uint16_t(samples[i]));
    if (!file_.write(bytes, error)) {
        // Whatever went in of a sample cut in half goes again: the file ends on a whole one.
        stopped_ = true;
        // With 44 + 7 bytes in the file this gives 6, three whole samples, and the header that
        // `close` writes then agrees with the shortened file.
        data_bytes_ = (file_.size_bytes() - WAV_HEADER_BYTES) & ~1ull;
        // A separate string, so that `error` keeps the reason of the write that failed.
        std::string ignored;
        if (file_.replaces_target())
            file_.truncate(WAV_HEADER_BYTES + data_bytes_, ignored);
        return Append::FAILED;
    }
    data_bytes_ += bytes.size();
    if (fit < samples.size()) {
        stopped_ = true;
        return Append::LIMIT;
    }
    return Append::OK;
}

bool WavWriter::close(std::string& error)
{
    if (!file_.is_open())
        return true;
    if (file_.replaces_target()) {
        // Overwrites the zero sizes from `open` in place; this must come before the commit. A pipe
        // cannot go back and keeps the sizes it was sent.
        if (!file_.write_at(0, wav_header(uint32_t(data_bytes_)), error)) {
            file_.abandon();
            return false;
        }
    }
    return file_.commit(error);
}

bool write_wav(const std::string& path, const std::vector<int16_t>& samples, std::string* error)
{
    WavWriter wav;
    std::string why;
    // The chain stops at the first failure, so `close`, which commits the file, runs only once
    // every sample is in; LIMIT counts as failure too.
    bool ok = wav.open(path, why) && wav.append(samples, why) == WavWriter::Append::OK
        && wav.close(why);
    if (!ok)
        set_error(error, why);
    return ok;
}

// Loads the whole file, then walks its chunks. `samples` is replaced only on success, but
// `rate_hz` may already have changed when the result is false.
bool read_wav(
    const std::string& path, std::vector<int16_t>& samples, uint32_t& rate_hz, std::string* error)
{
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        set_error(error, path + ": cannot be read");
        return false;
    }
    std::vector<uint8_t> bytes;
    uint8_t buffer[65'536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + n);
    std::fclose(f);

    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0
        || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
        set_error(error, path + ": not a WAV file");
        return false;
    }
    bool format_ok = false;
    size_t pos = 12;
    while (pos + 8 <= bytes.size()) {
        const uint8_t* chunk = bytes.data() + pos;
        uint32_t size = get_u32_le(chunk + 4);
        size_t body = pos + 8;
        // Compared with the bytes left, as adding `size` to a position could wrap where size_t is
        // 32 bits. A chunk cut short ends the walk, so a truncated file is refused.
        if (size > bytes.size() - body)
            break;
        if (std::memcmp(chunk, "fmt ", 4) == 0 && size >= 16) {
            format_ok = get_u16_le(chunk + 8) == 1 && get_u16_le(chunk + 10) == 1
                && get_u16_le(chunk + 22) == 16;
            rate_hz = get_u32_le(chunk + 12);
        } else if (std::memcmp(chunk, "data", 4) == 0 && format_ok) {
            samples.clear();
            // An odd last byte is dropped: a size of 5 yields two samples.
            for (size_t i = 0; i + 1 < size; i += 2)
                samples.push_back(int16_t(get_u16_le(chunk + 8 + i)));
            return true;
        }
        // Chunks start at even offsets, so an odd size has a padding byte after it: size 5 moves
        // on by 8 + 5 + 1 = 14.
        pos = body + size + (size & 1);
    }
    set_error(error, path + ": not a 16-bit mono PCM WAV file");
    return false;
}

} // namespace host

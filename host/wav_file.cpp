// The RIFF layout: "RIFF" size "WAVE", a 16-byte "fmt " chunk, then "data" with the
// samples, every number little-endian.
#include "host/wav_file.h"

#include <cstdio>
#include <cstring>

#include "machine/machine.h"

namespace host {

namespace {

    void put_u16_le(std::vector<uint8_t>& out, uint32_t v)
    {
        out.push_back(uint8_t(v));
        out.push_back(uint8_t(v >> 8));
    }

    void put_u32_le(std::vector<uint8_t>& out, uint32_t v)
    {
        put_u16_le(out, v & 0xFFFF);
        put_u16_le(out, v >> 16);
    }

    // Byte by byte like the numbers: a range insert here sets off a false overflow warning in
    // GCC 12's link-time optimiser.
    void put_tag(std::vector<uint8_t>& out, const char* tag)
    {
        for (int i = 0; i < 4; ++i)
            out.push_back(uint8_t(tag[i]));
    }

    uint32_t get_u16_le(const uint8_t* p) { return uint32_t(p[0] | (p[1] << 8)); }

    uint32_t get_u32_le(const uint8_t* p) { return get_u16_le(p) | (get_u16_le(p + 2) << 16); }

    void set_error(std::string* error, const std::string& text)
    {
        if (error)
            *error = text;
    }

    constexpr uint32_t BYTES_PER_SAMPLE = 2;

} // namespace

bool write_wav(const std::string& path, const std::vector<int16_t>& samples, std::string* error)
{
    uint32_t data_bytes = uint32_t(samples.size() * BYTES_PER_SAMPLE);
    std::vector<uint8_t> out;
    out.reserve(44 + data_bytes);
    put_tag(out, "RIFF");
    put_u32_le(out, 36 + data_bytes);
    put_tag(out, "WAVE");
    put_tag(out, "fmt ");
    put_u32_le(out, 16);
    put_u16_le(out, 1); // PCM
    put_u16_le(out, 1); // mono
    put_u32_le(out, pc::AUDIO_RATE_HZ);
    put_u32_le(out, pc::AUDIO_RATE_HZ * BYTES_PER_SAMPLE);
    put_u16_le(out, BYTES_PER_SAMPLE);
    put_u16_le(out, 16);
    put_tag(out, "data");
    put_u32_le(out, data_bytes);
    for (int16_t s : samples)
        put_u16_le(out, uint16_t(s));

    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        set_error(error, path + ": cannot be written");
        return false;
    }
    bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
    ok = std::fclose(f) == 0 && ok;
    if (!ok)
        set_error(error, path + ": cannot be written");
    return ok;
}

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
        if (size > bytes.size() - body)
            break;
        if (std::memcmp(chunk, "fmt ", 4) == 0 && size >= 16) {
            format_ok = get_u16_le(chunk + 8) == 1 && get_u16_le(chunk + 10) == 1
                && get_u16_le(chunk + 22) == 16;
            rate_hz = get_u32_le(chunk + 12);
        } else if (std::memcmp(chunk, "data", 4) == 0 && format_ok) {
            samples.clear();
            for (size_t i = 0; i + 1 < size; i += 2)
                samples.push_back(int16_t(get_u16_le(chunk + 8 + i)));
            return true;
        }
        pos = body + size + (size & 1);
    }
    set_error(error, path + ": not a 16-bit mono PCM WAV file");
    return false;
}

} // namespace host

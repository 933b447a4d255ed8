// A .PIC writer of the tests' own, written from the format's description alone and sharing
// no code with picfile/: the visiting orders as nested loops, and a run-length coder that
// splits runs its own way (repeats from three bytes on, literals of at most 60 bytes, the
// long form for some short counts, a count of 0 for 65,536). What it writes must load
// pixel for pixel.
#pragma once

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

namespace independent {

struct Position {
    int column, row;
};

// The region's positions in the method's order, as the format's table says.
inline std::vector<Position> visiting_order(int method, int c0, int c1, int r0, int r1)
{
    std::vector<Position> order;
    switch (method) {
    case 1:
        for (int c = c0; c < c1; ++c)
            for (int r = r0; r < r1; ++r)
                order.push_back({ c, r });
        break;
    case 2:
        for (int r = r0; r < r1; ++r)
            for (int c = c0; c < c1; ++c)
                order.push_back({ c, r });
        break;
    case 3:
        for (int c = c0; c < c1; ++c)
            for (int phase = 0; phase < 2; ++phase)
                for (int r = r0 + phase; r < r1; r += 2)
                    order.push_back({ c, r });
        break;
    case 4:
        for (int r = r0; r < r1; ++r)
            for (int phase = 0; phase < 2; ++phase)
                for (int c = c0 + phase; c < c1; c += 2)
                    order.push_back({ c, r });
        break;
    }
    return order;
}

inline int page_offset(int column, int row) { return 8192 * (row % 4) + 160 * (row / 4) + column; }

inline void put_long(std::vector<uint8_t>& out, uint8_t control, uint32_t count)
{
    out.push_back(control);
    out.push_back(uint8_t((count >> 8) & 0xFF));
    out.push_back(uint8_t(count & 0xFF));
}

// Run-length codes `bytes` its own way. A repeat reaching the end of the region is written
// as a long run of 65,536 (count 0) when `overlong_last_run` is set: the region is full
// before the run is.
inline std::vector<uint8_t> encode_runs(const std::vector<uint8_t>& bytes, bool overlong_last_run)
{
    std::vector<uint8_t> out;
    size_t i = 0;
    std::vector<uint8_t> literal;
    auto flush_literal = [&] {
        size_t at = 0;
        while (at < literal.size()) {
            const size_t n = std::min<size_t>(60, literal.size() - at);
            if (n % 7 == 3)
                put_long(out, 0x80, uint32_t(n)); // the long form is valid for any count
            else
                out.push_back(uint8_t(0x80 | n));
            out.insert(out.end(), literal.begin() + long(at), literal.begin() + long(at + n));
            at += n;
        }
        literal.clear();
    };
    while (i < bytes.size()) {
        size_t j = i;
        while (j < bytes.size() && bytes[j] == bytes[i])
            ++j;
        const size_t run = j - i;
        if (run >= 3) {
            flush_literal();
            if (j == bytes.size() && overlong_last_run) {
                put_long(out, 0x00, 0); // 65,536
                out.push_back(bytes[i]);
            } else {
                size_t left = run;
                while (left > 0) {
                    const size_t n = std::min<size_t>(left, 1'000);
                    if (n > 127 || n % 5 == 1)
                        put_long(out, 0x00, uint32_t(n));
                    else
                        out.push_back(uint8_t(n));
                    out.push_back(bytes[i]);
                    left -= n;
                }
            }
        } else {
            literal.insert(literal.end(), bytes.begin() + long(i), bytes.begin() + long(j));
        }
        i = j;
    }
    flush_literal();
    return out;
}

inline void put16(std::vector<uint8_t>& out, size_t at, uint32_t v)
{
    out[at] = uint8_t(v & 0xFF);
    out[at + 1] = uint8_t((v >> 8) & 0xFF);
}

// A whole file: header, the text block as given, the body. `region_bytes` are the bytes
// of the file's own byte columns (for a widened file, 80 a row, four 2-bit pixels each);
// `get(c, r)` gives the byte at a position.
template <typename Get>
std::vector<uint8_t> write_file(int method, int video_mode, int c1, int r1, const Get& get,
    const std::array<uint8_t, 16>& palette, const std::vector<uint8_t>& text, bool overlong = false,
    const std::vector<uint8_t>& raw_page = {})
{
    std::vector<uint8_t> body;
    if (method == 0) {
        body = raw_page;
    } else {
        std::vector<uint8_t> visited;
        for (const Position& p : visiting_order(method, 0, c1, 0, r1))
            visited.push_back(uint8_t(get(p.column, p.row)));
        body = encode_runs(visited, overlong);
    }
    std::vector<uint8_t> file(38, 0);
    file[0] = 0xFF;
    file[1] = 0x80;
    file[2] = 0xC9;
    file[3] = 0xC7;
    const uint32_t offset = uint32_t(38 + text.size());
    put16(file, 4, offset);
    file[7] = uint8_t(method);
    file[8] = uint8_t(video_mode);
    put16(file, 11, uint32_t(c1));
    put16(file, 15, uint32_t(r1));
    file[17] = 1;
    for (int i = 0; i < 16; ++i)
        file[size_t(18 + i)] = palette[size_t(i)];
    put16(file, 34, uint32_t(offset + body.size()));
    file.insert(file.end(), text.begin(), text.end());
    file.insert(file.end(), body.begin(), body.end());
    return file;
}

} // namespace independent

// The .PIC format: the header codec, the visiting orders, the run-length compressor and
// decompressor, and whole files over memory. The passes go along the region a line at a
// time (a byte column of methods 1 and 3, a row of 2 and 4, one phase of it for the
// interleaved methods) so that the inner loops are plain array walks.
#include "picfile/pic_codec.h"

#include <cstring>

#include "core/program/program.h"
#include "display/data_segment.h"
#include "display/video.h"

PicCodecState pic_codec;

namespace {

// The longest line of a region: a byte column of 200 rows.
constexpr int LINE_MAX_BYTES = REGION_MAX_ROWS;
// The column-major methods go through the page eight byte columns at a time: each row's
// eight bytes are one short copy, where a column alone would touch a cache line a byte.
constexpr int BLOCK_COLUMNS = 8;

uint16_t get_u16_le(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

void put_u16_le(uint8_t* p, uint16_t v)
{
    p[0] = uint8_t(v & 0xFF);
    p[1] = uint8_t(v >> 8);
}

bool column_major(uint8_t method)
{
    return method == METHOD_COLUMNS || method == METHOD_COLUMNS_INTERLEAVED;
}

bool interleaved(uint8_t method)
{
    return method == METHOD_COLUMNS_INTERLEAVED || method == METHOD_ROWS_INTERLEAVED;
}

// From the end of one line to the start of the next: the wrapping part of each method's
// step. False when the region is finished.
bool next_line(uint8_t method)
{
    PicCodecState& s = pic_codec;
    switch (method) {
    case METHOD_COLUMNS:
        s.row = s.first_row;
        ++s.column;
        return s.column < s.end_column;
    case METHOD_ROWS:
        s.column = s.first_column;
        ++s.row;
        return s.row < s.end_row;
    case METHOD_COLUMNS_INTERLEAVED:
        for (;;) {
            if (s.phase)
                ++s.column;
            s.phase ^= 1;
            s.row = uint16_t(s.first_row + s.phase);
            if (s.column >= s.end_column)
                return false;
            // A region one row high has no odd rows: that phase is passed over.
            if (s.row < s.end_row)
                return true;
        }
    case METHOD_ROWS_INTERLEAVED:
        for (;;) {
            if (s.phase)
                ++s.row;
            s.phase ^= 1;
            s.column = uint16_t(s.first_column + s.phase);
            if (s.row >= s.end_row)
                return false;
            if (s.column < s.end_column)
                return true;
        }
    default:
        return false;
    }
}

// Positions in the line that starts at the current position.
int line_length(uint8_t method)
{
    const PicCodecState& s = pic_codec;
    const int left = column_major(method) ? s.end_row - s.row : s.end_column - s.column;
    return interleaved(method) ? (left + 1) >> 1 : left;
}

// Eight bytes as one word, in memory order: byte i of the eight is the i-th in memory.
uint64_t load_word(const uint8_t* p)
{
    uint64_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

constexpr uint64_t EVERY_BYTE = 0x0101'0101'0101'0101;

// The first position from `i` on, below `n`, whose byte is not `p` (else `n`): eight bytes
// at a time, so that a long run costs a comparison per eight of its bytes.
int run_end(const uint8_t* s, int i, int n, uint8_t p)
{
    const uint64_t run = EVERY_BYTE * p;
    while (i + 8 <= n && load_word(s + i) == run)
        i += 8;
    while (i < n && s[i] == p)
        ++i;
    return i;
}

// Whether any of the eight bytes of a word is 0.
bool has_zero_byte(uint64_t w) { return ((w - EVERY_BYTE) & ~w & (EVERY_BYTE << 7)) != 0; }

// The first position from `j` on (j at least 1), below `n`, whose byte equals the one before
// it (else `n`): eight pairs at a time, so that a literal run costs a comparison per eight
// of its bytes.
int pair_start(const uint8_t* s, int j, int n)
{
    while (j + 8 <= n && !has_zero_byte(load_word(s + j) ^ load_word(s + j - 1)))
        j += 8;
    while (j < n && s[j] != s[j - 1])
        ++j;
    return j;
}

// Eight byte columns of the region's rows, kept row by row. A block of eight columns that
// holds one byte value throughout is marked so: its lines are runs of that byte.
struct ColumnBlock {
    uint8_t cells[REGION_MAX_ROWS][BLOCK_COLUMNS];
    uint16_t first_column = 0;
    int width = 0;
    bool one_value = false;
    uint8_t value = 0;
};

// The block of columns from `column` on, at most to the region's end.
void start_block(ColumnBlock& block, uint16_t column)
{
    const int left = pic_codec.end_column - column;
    block.first_column = column;
    block.width = left < BLOCK_COLUMNS ? left : BLOCK_COLUMNS;
}

// The same block as the page holds it.
void load_block(const uint8_t* page, ColumnBlock& block, uint16_t column)
{
    const PicCodecState& s = pic_codec;
    const uint16_t* row_offset = video.row_offset;
    start_block(block, column);
    block.one_value = false;
    if (block.width == BLOCK_COLUMNS) {
        // A copy of constant size is a single move, not a call; the comparison with the
        // first byte's value costs one more for each row.
        const uint8_t first = page[row_offset[s.first_row] + column];
        const uint64_t run = EVERY_BYTE * first;
        bool one_value = true;
        for (int r = s.first_row; r < s.end_row; ++r) {
            const uint64_t w = load_word(page + row_offset[r] + column);
            std::memcpy(block.cells[r - s.first_row], &w, BLOCK_COLUMNS);
            one_value = one_value && w == run;
        }
        block.one_value = one_value;
        block.value = first;
        return;
    }
    for (int r = s.first_row; r < s.end_row; ++r)
        for (int i = 0; i < block.width; ++i)
            block.cells[r - s.first_row][i] = page[row_offset[r] + column + i];
}

// The block's first `width` columns back to the page.
void store_block(uint8_t* page, const ColumnBlock& block, int width)
{
    const PicCodecState& s = pic_codec;
    const uint16_t* row_offset = video.row_offset;
    if (width == BLOCK_COLUMNS) {
        for (int r = s.first_row; r < s.end_row; ++r)
            std::memcpy(page + row_offset[r] + block.first_column, block.cells[r - s.first_row],
                BLOCK_COLUMNS);
        return;
    }
    for (int r = s.first_row; r < s.end_row; ++r)
        for (int i = 0; i < width; ++i)
            page[row_offset[r] + block.first_column + i] = block.cells[r - s.first_row][i];
}

// When the body runs out in the middle of a block, only what was decoded goes to the page:
// the columns before the current one, and of the current one the even phase once the odd
// one has begun and the first `got` positions of the current line.
void store_decoded(uint8_t* page, const ColumnBlock& block, uint8_t method, int got)
{
    const PicCodecState& s = pic_codec;
    const uint16_t* row_offset = video.row_offset;
    store_block(page, block, s.column - block.first_column);
    const int c = s.column - block.first_column;
    const int step = interleaved(method) ? 2 : 1;
    if (interleaved(method) && s.phase == 1) {
        for (int r = s.first_row; r < s.end_row; r += 2)
            page[row_offset[r] + s.column] = block.cells[r - s.first_row][c];
    }
    for (int i = 0, r = s.row; i < got; ++i, r += step)
        page[row_offset[r] + s.column] = block.cells[r - s.first_row][c];
}

// The column line at the current position, from the block that holds its column.
void gather_column(const ColumnBlock& block, uint8_t method, uint8_t* line, int n)
{
    const int step = interleaved(method) ? 2 : 1;
    const int c = pic_codec.column - block.first_column;
    for (int i = 0, r = pic_codec.row - pic_codec.first_row; i < n; ++i, r += step)
        line[i] = block.cells[r][c];
}

void place_column(ColumnBlock& block, uint8_t method, const uint8_t* line, int n)
{
    const int step = interleaved(method) ? 2 : 1;
    const int c = pic_codec.column - block.first_column;
    for (int i = 0, r = pic_codec.row - pic_codec.first_row; i < n; ++i, r += step)
        block.cells[r][c] = line[i];
}

// The line at the current position, read from a page laid out like video memory.
void gather_line(const uint8_t* page, uint8_t method, uint8_t* line, int n)
{
    const PicCodecState& s = pic_codec;
    const uint16_t* row_offset = video.row_offset;
    const int step = interleaved(method) ? 2 : 1;
    if (column_major(method)) {
        for (int i = 0, r = s.row; i < n; ++i, r += step)
            line[i] = page[row_offset[r] + s.column];
    } else if (step == 1) {
        std::memcpy(line, page + row_offset[s.row] + s.column, size_t(n));
    } else {
        const uint8_t* p = page + row_offset[s.row] + s.column;
        for (int i = 0; i < n; ++i)
            line[i] = p[2 * i];
    }
}

// Places the line's first n bytes from the current position on: a byte as it stands, or
// widened, its four 2-bit pixels p0..p3 (bits 7-6 to 1-0) becoming the bytes p0 p1 and
// p2 p3 at byte columns 2x and 2x + 1.
void place_line(uint8_t* page, uint8_t method, uint8_t placement, const uint8_t* line, int n)
{
    const PicCodecState& s = pic_codec;
    const uint16_t* row_offset = video.row_offset;
    const int step = interleaved(method) ? 2 : 1;
    if (placement == PLACEMENT_WIDENED) {
        for (int i = 0; i < n; ++i) {
            const int r = column_major(method) ? s.row + i * step : s.row;
            const int x = column_major(method) ? s.column : s.column + i * step;
            const uint8_t v = line[i];
            uint8_t* p = page + row_offset[r] + 2 * x;
            p[0] = uint8_t((v >> 6) << 4 | ((v >> 4) & 3));
            p[1] = uint8_t(((v >> 2) & 3) << 4 | (v & 3));
        }
    } else if (column_major(method)) {
        for (int i = 0, r = s.row; i < n; ++i, r += step)
            page[row_offset[r] + s.column] = line[i];
    } else if (step == 1) {
        std::memcpy(page + row_offset[s.row] + s.column, line, size_t(n));
    } else {
        uint8_t* p = page + row_offset[s.row] + s.column;
        for (int i = 0; i < n; ++i)
            p[2 * i] = line[i];
    }
}

// The compressor's single pass: a pending byte p, its count k and one of three states,
// fed a line at a time. Each run's control byte has its place reserved when the run opens;
// its bytes are written behind it as they come.
enum RunState : uint8_t { NO_BYTE_YET, START, REPEAT, LITERAL };

struct RunWriter {
    uint8_t* out = nullptr;
    uint32_t capacity = 0;
    uint32_t count = 0; // bytes produced, reserved control places included
    uint32_t control_at = 0;
    uint32_t k = 0;
    uint8_t p = 0;
    RunState state = NO_BYTE_YET;
    bool storing = true; // false once the body outgrows the room: then it only counts

    void put(uint8_t b)
    {
        if (storing) {
            if (count < capacity)
                out[count] = b;
            else
                storing = false;
        }
        ++count;
    }
    // put(first), then put of each of the n bytes at `rest`.
    void put_run(uint8_t first, const uint8_t* rest, uint32_t n)
    {
        if (storing) {
            if (count + 1 + n <= capacity) {
                out[count] = first;
                std::memcpy(out + count + 1, rest, n);
            } else {
                storing = false;
            }
        }
        count += 1 + n;
    }
    void reserve()
    {
        control_at = count;
        ++count;
    }
    void close(bool literal, uint32_t n)
    {
        if (n <= SHORT_RUN_MAX) {
            if (storing)
                out[control_at] = uint8_t(literal ? n | LITERAL_RUN : n);
            return;
        }
        // The long form takes two more bytes: what was written behind the control byte
        // moves up by two.
        if (storing) {
            if (count + 2 > capacity) {
                storing = false;
            } else {
                std::memmove(out + control_at + 3, out + control_at + 1, count - control_at - 1);
                out[control_at] = literal ? LITERAL_RUN : 0;
                out[control_at + 1] = uint8_t(n >> 8);
                out[control_at + 2] = uint8_t(n & 0xFF);
            }
        }
        count += 2;
    }

    void feed(const uint8_t* s, int n)
    {
        int i = 0;
        while (i < n) {
            switch (state) {
            case NO_BYTE_YET:
                reserve();
                p = s[i++];
                k = 1;
                state = START;
                break;
            case START: {
                const uint8_t b = s[i++];
                if (b == p) {
                    state = REPEAT;
                    k = 2;
                } else {
                    put(p);
                    state = LITERAL;
                    k = 2;
                    p = b;
                }
                break;
            }
            case REPEAT: {
                const int from = i;
                i = run_end(s, i, n, p);
                k += uint32_t(i - from);
                if (i < n) {
                    put(p);
                    close(false, k);
                    reserve();
                    p = s[i++];
                    k = 1;
                    state = START;
                }
                break;
            }
            case LITERAL: {
                // The bytes up to the first that equals the one before it go out at once:
                // p, then all of them but the last, which becomes the pending byte.
                int j = i;
                if (j < n && s[j] != p)
                    j = pair_start(s, j + 1, n);
                const uint8_t last = j > i ? s[j - 1] : p;
                if (j > i) {
                    put_run(p, s + i, uint32_t(j - i - 1));
                    k += uint32_t(j - i);
                    p = last;
                    i = j;
                }
                if (i < n) {
                    // b = p: the literal run closes with the bytes written so far, and p
                    // and b open a repeat run.
                    ++i;
                    close(true, k - 1);
                    reserve();
                    state = REPEAT;
                    k = 2;
                }
                break;
            }
            }
        }
    }

    // As feed of n bytes that are all `v`: once they have made a repeat run of v, the rest
    // lengthen it.
    void feed_run(uint8_t v, int n)
    {
        for (; n > 0 && !(state == REPEAT && p == v); --n)
            feed(&v, 1);
        k += uint32_t(n);
    }

    void finish()
    {
        switch (state) {
        case NO_BYTE_YET:
            return;
        case START:
            put(p);
            close(false, 1); // a lone last byte is a repeat run of 1, not a literal
            return;
        case REPEAT:
            put(p);
            close(false, k);
            return;
        case LITERAL:
            put(p);
            close(true, k);
            return;
        }
    }
};

// The number of bits set in a word (as a few shifts and adds: without a counting
// instruction, std::popcount may become a call).
int bits_set(uint64_t w)
{
    w -= (w >> 1) & 0x5555'5555'5555'5555;
    w = (w & 0x3333'3333'3333'3333) + ((w >> 2) & 0x3333'3333'3333'3333);
    w = (w + (w >> 4)) & 0x0F0F'0F0F'0F0F'0F0F;
    return int((w * EVERY_BYTE) >> 56);
}

// A bit for each of the eight bytes of a word that is 0: bit i for byte i in memory order.
unsigned zero_bytes(uint64_t w)
{
    // A byte's high bit once its low seven bits are added to 0x7F is set unless it was 0;
    // the eight high bits gathered into the top byte by one multiplication.
    const uint64_t low = 0x7F7F'7F7F'7F7F'7F7F;
    const uint64_t zero = ~(((w & low) + low) | w) & ~low;
    uint64_t in_order = zero >> 7;
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    in_order = __builtin_bswap64(in_order);
#endif
    return unsigned((in_order * 0x0102'0408'1020'4080) >> 56);
}

// The compressor's count of bytes without the compressor, fed the same lines: from where a
// byte equals the one before it, as the stream runs on across lines. Each stretch of one
// value two bytes long or more is one repeat run (its control byte and its byte), and the
// bytes between such stretches are literal runs (a control byte and the bytes); a run of
// more than SHORT_RUN_MAX takes two bytes more. The stream's bits are counted 64 at a time,
// each once the bit after it is known.
struct RunCounter {
    uint32_t count = 0;

    void feed(const uint8_t* s, int n)
    {
        if (n <= 0)
            return;
        push_ones();
        // The line's bits gathered 64 at a time before they go to the stream.
        uint64_t bits = started_ && s[0] == last_;
        int held = 1;
        int i = 1;
        for (; i + 8 <= n; i += 8) {
            const uint64_t eight = zero_bytes(load_word(s + i) ^ load_word(s + i - 1));
            bits |= eight << held;
            held += 8;
            if (held >= 64) {
                push_bits(bits, 64);
                held -= 64;
                bits = held == 0 ? 0 : eight >> (8 - held);
            }
        }
        for (; i < n; ++i) {
            bits |= uint64_t(s[i] == s[i - 1]) << held;
            if (++held == 64) {
                push_bits(bits, 64);
                bits = 0;
                held = 0;
            }
        }
        if (held > 0)
            push_bits(bits, held);
        last_ = s[n - 1];
        started_ = true;
    }

    // As feed of n bytes that are all `v`: set bits, kept as a count until a clear bit comes,
    // so that lines of one value one after another cost next to nothing.
    void feed_run(uint8_t v, int n)
    {
        if (n <= 0)
            return;
        if (!(started_ && v == last_)) {
            push_ones();
            push_bits(0, 1);
            --n;
        }
        ones_ += uint32_t(n);
        last_ = v;
        started_ = true;
    }

    void finish()
    {
        // The last bits, with nothing equal after them.
        push_ones();
        if (held_ > 0)
            count_word(low_, 0, held_);
        count = uint32_t(2 * repeats_ + singles_ + literals_ + 2 * long_runs_);
    }

private:
    // The set bits kept as a count go to the stream, the whole words of them in the middle
    // counted at once.
    void push_ones()
    {
        uint32_t left = ones_;
        ones_ = 0;
        if (left > 0 && held_ < 64) {
            const uint32_t k = left < uint32_t(64 - held_) ? left : uint32_t(64 - held_);
            push_bits(~uint64_t(0), int(k));
            left -= k;
        }
        if (left > 64 && held_ == 64) {
            count_word(low_, 1, 64);
            low_ = 0;
            held_ = 0;
            const uint32_t words = (left - 1) / 64; // each with a set bit after it
            repeat_stretch_ += 64 * words;
            long_runs_
                += repeat_stretch_ >= SHORT_RUN_MAX && repeat_stretch_ - 64 * words < SHORT_RUN_MAX;
            literal_stretch_ = 0;
            left -= 64 * words;
        }
        while (left > 0) {
            const uint32_t k = left < 64 ? left : 64;
            push_bits(~uint64_t(0), int(k));
            left -= k;
        }
    }

    // `n` (1 to 64) more bits of the stream, the first in bit 0.
    void push_bits(uint64_t bits, int n)
    {
        if (n < 64)
            bits &= (uint64_t(1) << n) - 1;
        if (held_ < 64) {
            low_ |= bits << held_;
            if (held_ + n > 64)
                high_ = bits >> (64 - held_);
        } else {
            high_ |= bits << (held_ - 64);
        }
        held_ += n;
        if (held_ > 64) {
            count_word(low_, high_ & 1, 64);
            low_ = high_;
            high_ = 0;
            held_ -= 64;
        }
    }

    // The first n bits of `equal` (bit i: byte i equals the one before it), `after` the bit
    // of the byte after them.
    void count_word(uint64_t equal, uint64_t after, int n)
    {
        if (equal == ~uint64_t(0) && after && before_) {
            // The middle of a long repeat run (the most common word of a plain picture).
            repeat_stretch_ += 64;
            long_runs_ += repeat_stretch_ >= SHORT_RUN_MAX && repeat_stretch_ - 64 < SHORT_RUN_MAX;
            literal_stretch_ = 0;
            return;
        }
        if (equal == 0 && !after && n == 64) {
            // The middle of a literal run (the most common word of a noisy picture).
            singles_ += 64;
            literals_ += int(before_);
            literal_stretch_ += 64;
            long_runs_ += literal_stretch_ >= SHORT_RUN_MAX + 1
                && literal_stretch_ - 64 < SHORT_RUN_MAX + 1;
            repeat_stretch_ = 0;
            before_ = 0;
            return;
        }
        const uint64_t valid = n == 64 ? ~uint64_t(0) : (uint64_t(1) << n) - 1;
        equal &= valid;
        const uint64_t next = ((equal >> 1) | after << (n - 1)) & valid;
        const uint64_t before = (equal << 1) | before_;
        const uint64_t single = ~equal & ~next & valid; // a byte alone in its value
        repeats_ += bits_set(~equal & next & valid);
        singles_ += bits_set(single);
        literals_ += bits_set(single & before); // the first of a literal run
        stretch(equal, valid, n, repeat_stretch_, SHORT_RUN_MAX);
        stretch(single, valid, n, literal_stretch_, SHORT_RUN_MAX + 1);
        before_ = equal >> 63;
    }

    // Follows the stretches of set bits across words: one that reaches `longest` (at least
    // 64, so that only a stretch that goes on from the word before can) is a long run.
    void stretch(uint64_t bits, uint64_t valid, int n, uint32_t& run, uint32_t longest)
    {
        if (bits == valid) {
            run += uint32_t(n);
            long_runs_ += run >= longest && run - uint32_t(n) < longest;
            return;
        }
        const uint32_t first_clear = uint32_t(__builtin_ctzll(~bits)); // ~bits is not 0
        long_runs_ += run < longest && run + first_clear >= longest;
        run = n == 64 ? uint32_t(__builtin_clzll(~bits)) : 0;
    }

    uint64_t low_ = 0, high_ = 0; // bits not yet counted, the first in bit 0 of low_
    int held_ = 0;
    uint64_t before_ = 1; // the bit before the word counted next (none: as if equal)
    uint32_t repeat_stretch_ = 0, literal_stretch_ = 0;
    int repeats_ = 0, singles_ = 0, literals_ = 0, long_runs_ = 0;
    uint32_t ones_ = 0; // set bits after those held, not yet counted
    uint8_t last_ = 0;
    bool started_ = false;
};

template <typename Writer>
uint32_t compress_lines(const uint8_t* page, uint8_t method, Writer& writer)
{
    if (visit_start(method)) {
        uint8_t line[LINE_MAX_BYTES];
        const uint16_t* row_offset = video.row_offset;
        if (column_major(method)) {
            ColumnBlock block;
            load_block(page, block, pic_codec.column);
            do {
                if (pic_codec.column >= block.first_column + block.width)
                    load_block(page, block, pic_codec.column);
                const int n = line_length(method);
                if (block.one_value) {
                    writer.feed_run(block.value, n);
                } else {
                    gather_column(block, method, line, n);
                    writer.feed(line, n);
                }
            } while (next_line(method));
        } else if (!interleaved(method)) {
            // A row is a line as it stands in the page (a run, when it holds one value).
            do {
                const uint8_t* row = page + row_offset[pic_codec.row] + pic_codec.column;
                const int n = line_length(method);
                if (run_end(row, 0, n, row[0]) == n)
                    writer.feed_run(row[0], n);
                else
                    writer.feed(row, n);
            } while (next_line(method));
        } else {
            do {
                const int n = line_length(method);
                // A row of one value gives both its phases as runs of it.
                const uint8_t* row = page + row_offset[pic_codec.row];
                const int width = pic_codec.end_column - pic_codec.first_column;
                const uint8_t first = row[pic_codec.first_column];
                if (run_end(row + pic_codec.first_column, 0, width, first) == width) {
                    writer.feed_run(first, n);
                } else {
                    gather_line(page, method, line, n);
                    writer.feed(line, n);
                }
            } while (next_line(method));
        }
    }
    writer.finish();
    return writer.count;
}

// The decompressor's input: the current run, taken from the body as it is needed.
struct RunReader {
    const uint8_t* body = nullptr;
    uint32_t length = 0;
    uint32_t index = 0;
    uint32_t remaining = 0; // positions the current run still fills
    bool literal = false;
    uint8_t value = 0; // a repeat run's byte

    // Fills up to n bytes of `line`; fewer when a byte is needed beyond the body.
    int fill(uint8_t* line, int n)
    {
        int done = 0;
        while (done < n) {
            if (remaining == 0) {
                if (index >= length)
                    return done;
                const uint8_t c = body[index++];
                uint32_t count = c & RUN_COUNT_BITS;
                if (count == 0) {
                    if (length - index < 2)
                        return done;
                    count = uint32_t(body[index] << 8 | body[index + 1]);
                    index += 2;
                    if (count == 0)
                        count = LONG_COUNT_ZERO;
                }
                literal = (c & LITERAL_RUN) != 0;
                if (!literal) {
                    if (index >= length)
                        return done;
                    value = body[index++];
                }
                remaining = count;
            }
            uint32_t m = uint32_t(n - done);
            if (m > remaining)
                m = remaining;
            if (literal) {
                const uint32_t available = length - index;
                const bool runs_out = available < m;
                if (runs_out)
                    m = available;
                std::memcpy(line + done, body + index, m);
                index += m;
                remaining -= m;
                done += int(m);
                if (runs_out)
                    return done;
            } else {
                std::memset(line + done, value, m);
                remaining -= m;
                done += int(m);
            }
        }
        return done;
    }
};

} // namespace

void get_pic_header(const uint8_t* bytes, PicHeader& h)
{
    std::memcpy(h.signature, bytes, 4);
    h.body_offset = get_u16_le(bytes + 4);
    h.reserved = bytes[6];
    h.method = bytes[7];
    h.video_mode = bytes[8];
    h.first_column = get_u16_le(bytes + 9);
    h.end_column = get_u16_le(bytes + 11);
    h.first_row = get_u16_le(bytes + 13);
    h.end_row = get_u16_le(bytes + 15);
    h.palette_size_flag = bytes[17];
    std::memcpy(h.palette, bytes + 18, 16);
    h.body_end = get_u16_le(bytes + 34);
    h.reserved_end[0] = bytes[36];
    h.reserved_end[1] = bytes[37];
}

void put_pic_header(const PicHeader& h, uint8_t* bytes)
{
    std::memcpy(bytes, h.signature, 4);
    put_u16_le(bytes + 4, h.body_offset);
    bytes[6] = h.reserved;
    bytes[7] = h.method;
    bytes[8] = h.video_mode;
    put_u16_le(bytes + 9, h.first_column);
    put_u16_le(bytes + 11, h.end_column);
    put_u16_le(bytes + 13, h.first_row);
    put_u16_le(bytes + 15, h.end_row);
    bytes[17] = h.palette_size_flag;
    std::memcpy(bytes + 18, h.palette, 16);
    put_u16_le(bytes + 34, h.body_end);
    bytes[36] = h.reserved_end[0];
    bytes[37] = h.reserved_end[1];
}

uint16_t measure_text_block(const uint8_t* block)
{
    uint16_t length = 0;
    for (int i = 0; i < TEXT_BLOCK_STRINGS; ++i) {
        uint16_t n = 0;
        while (n < TEXT_STRING_MAX_BYTES && block[length + n] != 0)
            ++n;
        if (n < TEXT_STRING_MAX_BYTES)
            ++n; // its NUL
        length = uint16_t(length + n);
    }
    return length;
}

bool visit_start(uint8_t method)
{
    PicCodecState& s = pic_codec;
    s.column = s.first_column;
    s.row = s.first_row;
    s.phase = 0;
    return method >= METHOD_COLUMNS && method <= LAST_METHOD && s.first_column < s.end_column
        && s.first_row < s.end_row;
}

bool visit_step(uint8_t method)
{
    PicCodecState& s = pic_codec;
    const int step = interleaved(method) ? 2 : 1;
    if (column_major(method)) {
        s.row = uint16_t(s.row + step);
        if (s.row < s.end_row)
            return true;
    } else {
        s.column = uint16_t(s.column + step);
        if (s.column < s.end_column)
            return true;
    }
    return next_line(method);
}

uint16_t compress_page(const uint8_t* page, uint8_t method, uint8_t* body, uint32_t capacity)
{
    pic_codec.counting_only = body == nullptr;
    uint32_t n;
    if (body == nullptr) {
        RunCounter counter;
        n = compress_lines(page, method, counter);
    } else {
        RunWriter writer;
        writer.out = body;
        writer.capacity = capacity;
        n = compress_lines(page, method, writer);
    }
    // A region of at most 32,000 bytes never yields 65,536: runs cost at most 4 bytes for 3.
    pic_codec.output_count = uint16_t(n);
    return pic_codec.output_count;
}

void choose_method_for(const uint8_t* page, uint8_t* body)
{
    uint16_t lengths[LAST_METHOD + 1] = { RAW_BODY_BYTES };
    for (uint8_t m = METHOD_COLUMNS; m <= LAST_METHOD; ++m)
        lengths[m] = compress_page(page, m, nullptr, 0);
    uint8_t best = METHOD_RAW;
    for (uint8_t m = METHOD_COLUMNS; m <= LAST_METHOD; ++m) {
        if (lengths[m] < lengths[best]) // strictly shorter: ties go to the lower method
            best = m;
    }
    pic_codec.method = best;
    pic_codec.body_length = lengths[best];
    if (best != METHOD_RAW)
        compress_page(page, best, body, RAW_BODY_BYTES);
}

uint16_t decompress_body(
    const uint8_t* body, uint16_t body_length, uint8_t method, uint8_t placement, uint8_t* page)
{
    pic_codec.placement = placement;
    pic_codec.input_index = 0;
    if (method < METHOD_COLUMNS || method > LAST_METHOD)
        return 1; // no visiting order to place the bytes in
    RunReader reader;
    reader.body = body;
    reader.length = body_length;
    uint16_t result = 0;
    if (!visit_start(method)) {
        // An empty region is full before the first byte.
    } else if (column_major(method) && placement == PLACEMENT_DIRECT) {
        // Decoded into a block of columns, written to the page when it is full.
        uint8_t line[LINE_MAX_BYTES];
        ColumnBlock block;
        start_block(block, pic_codec.column);
        for (;;) {
            const int n = line_length(method);
            const int got = reader.fill(line, n);
            place_column(block, method, line, got);
            if (got < n) {
                store_decoded(page, block, method, got);
                result = 1;
                break;
            }
            if (!next_line(method)) {
                store_block(page, block, block.width);
                break;
            }
            if (pic_codec.column >= block.first_column + block.width) {
                store_block(page, block, block.width);
                start_block(block, pic_codec.column);
            }
        }
    } else {
        uint8_t line[LINE_MAX_BYTES];
        do {
            const int n = line_length(method);
            const int got = reader.fill(line, n);
            place_line(page, method, placement, line, got);
            if (got < n) {
                result = 1;
                break;
            }
        } while (next_line(method));
    }
    pic_codec.input_index = uint16_t(reader.index);
    return result;
}

uint16_t compress_region(uint8_t method, uint8_t counting_only)
{
    return compress_page(
        screen(), method, counting_only ? nullptr : picture_copy(), PICTURE_COPY_BYTES);
}

void choose_method() { choose_method_for(screen(), picture_copy()); }

uint16_t decompress_region(uint8_t method, uint8_t placement)
{
    return decompress_body(picture_copy(), pic_codec.body_length, method, placement, screen());
}

void take_pic_header(const uint8_t* bytes, PicFileState& kept, Palette& palette)
{
    PicHeader& h = kept.header;
    get_pic_header(bytes, h);
    PicCodecState& s = pic_codec;
    // Both differences are taken unsigned, as 16-bit values.
    s.text_length = uint16_t(h.body_offset - PIC_HEADER_BYTES);
    s.body_length = uint16_t(h.body_end - h.body_offset);
    s.method = h.method;
    s.first_column = h.first_column;
    s.end_column = h.end_column;
    s.first_row = h.first_row;
    s.end_row = h.end_row;
    const int entries = h.palette_size_flag == 0 ? MENU_PALETTE_ENTRIES : 16;
    for (int i = 0; i < entries; ++i)
        palette[size_t(i)] = h.palette[i];
}

PicReadResult text_block_refusal()
{
    return pic_codec.text_length > TEXT_BLOCK_MAX_BYTES ? PIC_TOO_BIG : PIC_READ_OK;
}

PicReadResult body_refusal(uint8_t video_mode)
{
    const PicCodecState& s = pic_codec;
    if (s.body_length > RAW_BODY_BYTES)
        return PIC_TOO_BIG;
    // Only the compressed methods place bytes by the region; a raw body ignores it.
    if (s.method >= METHOD_COLUMNS && s.method <= LAST_METHOD) {
        const uint16_t max_columns = placement_for(video_mode) == PLACEMENT_WIDENED
            ? WIDENED_MAX_COLUMNS
            : REGION_MAX_COLUMNS;
        if (s.end_column > max_columns || s.end_row > REGION_MAX_ROWS)
            return PIC_TOO_BIG;
    }
    return PIC_READ_OK;
}

uint8_t placement_for(uint8_t video_mode)
{
    return video_mode == program.picture_video_mode || video_mode == 0 ? PLACEMENT_DIRECT
                                                                       : PLACEMENT_WIDENED;
}

PicReadResult read_picture_memory(const uint8_t* file, size_t size, PicFileState& kept,
    Palette& palette, uint8_t* page, uint8_t* body)
{
    if (size < PIC_HEADER_BYTES)
        return PIC_PREMATURE_END;
    take_pic_header(file, kept, palette);
    if (const PicReadResult r = text_block_refusal(); r != PIC_READ_OK)
        return r;
    size_t at = PIC_HEADER_BYTES;
    const uint16_t text_length = pic_codec.text_length;
    std::memset(kept.text_block, 0, sizeof kept.text_block);
    const size_t text_taken = size - at < text_length ? size - at : text_length;
    std::memcpy(kept.text_block, file + at, text_taken);
    if (text_taken < text_length)
        return PIC_PREMATURE_END;
    at += text_length;
    if (const PicReadResult r = body_refusal(kept.header.video_mode); r != PIC_READ_OK)
        return r;

    const size_t left = size - at;
    if (pic_codec.method == METHOD_RAW) {
        // Bytes behind the 32,768 are not read.
        const size_t n = left < RAW_BODY_BYTES ? left : RAW_BODY_BYTES;
        std::memcpy(page, file + at, n);
        return n < RAW_BODY_BYTES ? PIC_PREMATURE_END : PIC_READ_OK;
    }
    // Exactly the body length must be there: a file that ends early or runs on past its
    // body end is refused.
    const uint16_t body_length = pic_codec.body_length;
    std::memcpy(body, file + at, left < body_length ? left : body_length);
    if (left != body_length)
        return PIC_PREMATURE_END;
    const uint8_t placement = placement_for(kept.header.video_mode);
    if (decompress_body(body, body_length, pic_codec.method, placement, page) != 0)
        return PIC_DECOMPRESSION_ERROR;
    return PIC_READ_OK;
}

void set_whole_region()
{
    PicCodecState& s = pic_codec;
    s.first_column = 0;
    s.end_column = uint16_t((video.max_x + 1) / video.pixels_per_byte);
    s.first_row = 0;
    s.end_row = uint16_t(video.max_y + 1);
}

void build_pic_header(PicHeader& h, const Palette& palette)
{
    const PicCodecState& s = pic_codec;
    std::memcpy(h.signature, PIC_SIGNATURE, 4);
    h.body_offset = uint16_t(PIC_HEADER_BYTES + s.text_length);
    h.reserved = 0;
    h.method = s.method;
    h.video_mode = uint8_t(program.picture_video_mode);
    h.first_column = s.first_column;
    h.end_column = s.end_column;
    h.first_row = s.first_row;
    h.end_row = s.end_row;
    h.palette_size_flag = 1;
    for (int i = 0; i < 16; ++i)
        h.palette[i] = palette[size_t(i)];
    h.body_end = uint16_t(h.body_offset + s.body_length);
}

uint32_t write_picture_memory(
    const uint8_t* page, const Palette& palette, PicFileState& kept, uint8_t* body, uint8_t* out)
{
    set_whole_region();
    choose_method_for(page, body);
    pic_codec.text_length = measure_text_block(kept.text_block);
    build_pic_header(kept.header, palette);
    put_pic_header(kept.header, out);
    uint32_t at = PIC_HEADER_BYTES;
    std::memcpy(out + at, kept.text_block, pic_codec.text_length);
    at += pic_codec.text_length;
    const uint8_t* from = pic_codec.method == METHOD_RAW ? page : body;
    const uint32_t body_length
        = pic_codec.method == METHOD_RAW ? RAW_BODY_BYTES : pic_codec.body_length;
    std::memcpy(out + at, from, body_length);
    return at + body_length;
}

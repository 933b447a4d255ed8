// Deflate in two passes a block: LZ77 turns up to BLOCK_SYMBOLS bytes and matches into
// symbols, then the block is written in whichever of its own Huffman codes, the fixed codes
// or stored bytes is shortest.
#include "host/deflate.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <functional>
#include <queue>
#include <utility>

namespace host {

namespace {

    constexpr uint32_t WINDOW_BYTES = 32'768;
    constexpr uint32_t MIN_MATCH = 3;
    constexpr uint32_t MAX_MATCH = 258;
    // zlib's level 6: a chain of at most 128 earlier places is tried, a quarter of it once a
    // match of 8 is in hand; a match of 128 is taken at once, and one of 16 or more is not
    // held back to see whether the next byte starts a longer one. A match of 3 bytes further
    // back than 4,096 costs more than its literals.
    constexpr int MAX_CHAIN = 128;
    constexpr uint32_t GOOD_MATCH = 8;
    constexpr uint32_t NICE_MATCH = 128;
    constexpr uint32_t MAX_LAZY = 16;
    constexpr uint32_t FAR_FOR_MIN_MATCH = 4'096;
    constexpr int HASH_BITS = 15;
    constexpr size_t BLOCK_SYMBOLS = 16'384;
    constexpr size_t STORED_BLOCK_MAX_BYTES = 65'535;

    constexpr int LITERALS = 256;
    constexpr int END_OF_BLOCK = 256;
    constexpr int LITLEN_CODES = 286;
    constexpr int DISTANCE_CODES = 30;
    constexpr int CODE_LENGTH_CODES = 19;
    constexpr int MAX_CODE_BITS = 15;
    constexpr int MAX_CODE_LENGTH_BITS = 7;

    constexpr std::array<uint16_t, 29> LENGTH_BASE = { 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 15, 17, 19,
        23, 27, 31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258 };
    constexpr std::array<uint8_t, 29> LENGTH_EXTRA
        = { 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0 };
    constexpr std::array<uint16_t, 30> DISTANCE_BASE
        = { 1, 2, 3, 4, 5, 7, 9, 13, 17, 25, 33, 49, 65, 97, 129, 193, 257, 385, 513, 769, 1025,
              1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577 };
    constexpr std::array<uint8_t, 30> DISTANCE_EXTRA = { 0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5,
        6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13 };
    // The order in which a dynamic block gives the lengths of the code-length code.
    constexpr std::array<uint8_t, CODE_LENGTH_CODES> CODE_LENGTH_ORDER
        = { 16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15 };

    // The length code (0 for 257) of each match length, 3 to 258.
    constexpr std::array<uint8_t, MAX_MATCH + 1> make_length_codes()
    {
        std::array<uint8_t, MAX_MATCH + 1> codes = {};
        for (uint32_t length = MIN_MATCH; length <= MAX_MATCH; ++length) {
            size_t code = 0;
            while (code + 1 < LENGTH_BASE.size() && LENGTH_BASE[code + 1] <= length)
                ++code;
            codes[length] = uint8_t(code);
        }
        return codes;
    }
    constexpr std::array<uint8_t, MAX_MATCH + 1> LENGTH_CODE = make_length_codes();

    // The distance code of a distance, 1 to 32,768: two codes for each power of two.
    int distance_code(uint32_t distance)
    {
        const uint32_t v = distance - 1;
        if (v < 4)
            return int(v);
        const int top = int(std::bit_width(v)) - 1;
        return 2 * top + int((v >> (top - 1)) & 1);
    }

    constexpr std::array<uint32_t, 256> make_crc_table()
    {
        std::array<uint32_t, 256> table = {};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            table[n] = c;
        }
        return table;
    }
    constexpr std::array<uint32_t, 256> CRC_TABLE = make_crc_table();

    // Bits into bytes, the first bit sent the lowest of its byte.
    class BitWriter {
    public:
        explicit BitWriter(std::vector<uint8_t>& out)
            : out_(out)
        {
        }
        void put(uint32_t bits, int count)
        {
            buffer_ |= uint64_t(bits) << filled_;
            filled_ += count;
            while (filled_ >= 8) {
                out_.push_back(uint8_t(buffer_));
                buffer_ >>= 8;
                filled_ -= 8;
            }
        }
        void align_to_byte()
        {
            if (filled_ > 0)
                put(0, 8 - filled_);
        }

    private:
        std::vector<uint8_t>& out_;
        uint64_t buffer_ = 0;
        int filled_ = 0;
    };

    // A Huffman code as the writer sends it: each symbol's length and its bits reversed,
    // since deflate sends a code's first bit lowest.
    struct Code {
        std::vector<uint8_t> lengths;
        std::vector<uint16_t> bits;
    };

    uint16_t reversed(uint32_t code, int length)
    {
        uint32_t r = 0;
        for (int i = 0; i < length; ++i)
            r |= ((code >> i) & 1) << (length - 1 - i);
        return uint16_t(r);
    }

    // The canonical code of `lengths` (RFC 1951, 3.2.2).
    Code canonical_code(std::vector<uint8_t> lengths)
    {
        std::array<uint32_t, MAX_CODE_BITS + 2> count = {};
        for (uint8_t l : lengths)
            ++count[l];
        count[0] = 0;
        std::array<uint32_t, MAX_CODE_BITS + 2> next = {};
        for (int bits = 1, code = 0; bits <= MAX_CODE_BITS; ++bits) {
            code = (code + int(count[size_t(bits) - 1])) << 1;
            next[size_t(bits)] = uint32_t(code);
        }
        Code c { std::move(lengths), {} };
        c.bits.resize(c.lengths.size());
        for (size_t s = 0; s < c.lengths.size(); ++s)
            if (c.lengths[s])
                c.bits[s] = reversed(next[c.lengths[s]]++, c.lengths[s]);
        return c;
    }

    // The lengths of a Huffman code for `freq`, none longer than `limit`. A symbol that never
    // comes gets none; at least two get one, as zlib gives them, so that every decoder takes
    // the code as complete.
    std::vector<uint8_t> code_lengths(std::vector<uint32_t> freq, int limit)
    {
        const size_t n = freq.size();
        size_t used = size_t(std::count_if(freq.begin(), freq.end(), [](uint32_t f) { return f; }));
        for (size_t s = 0; used < 2 && s < n; ++s)
            if (freq[s] == 0) {
                freq[s] = 1;
                ++used;
            }
        // The tree's depths: leaves 0 to n - 1, inner nodes from n on.
        std::vector<int> parent(2 * n, -1);
        using Node = std::pair<uint64_t, int>; // weight, node
        std::priority_queue<Node, std::vector<Node>, std::greater<>> queue;
        for (size_t s = 0; s < n; ++s)
            if (freq[s])
                queue.push({ freq[s], int(s) });
        int next = int(n);
        while (queue.size() > 1) {
            const Node a = queue.top();
            queue.pop();
            const Node b = queue.top();
            queue.pop();
            parent[size_t(a.second)] = next;
            parent[size_t(b.second)] = next;
            queue.push({ a.first + b.first, next++ });
        }
        std::vector<int> depth(2 * n, 0);
        for (int node = next - 2; node >= 0; --node)
            if (parent[size_t(node)] >= 0)
                depth[size_t(node)] = depth[size_t(parent[size_t(node)])] + 1;

        // Lengths over the limit are cut to it, and the code made whole again by lengthening
        // the shortest codes below the limit (miniz's way): the lengths then go back to the
        // symbols in their order of frequency, the shortest to the most frequent.
        std::vector<int> by_frequency;
        for (size_t s = 0; s < n; ++s)
            if (freq[s])
                by_frequency.push_back(int(s));
        std::stable_sort(by_frequency.begin(), by_frequency.end(),
            [&](int a, int b) { return freq[size_t(a)] > freq[size_t(b)]; });
        std::vector<uint32_t> of_length(size_t(limit) + 1, 0);
        for (int s : by_frequency)
            ++of_length[size_t(std::min(depth[size_t(s)], limit))];
        uint64_t kraft = 0;
        for (int l = 1; l <= limit; ++l)
            kraft += uint64_t(of_length[size_t(l)]) << (limit - l);
        while (kraft > (uint64_t(1) << limit)) {
            --of_length[size_t(limit)];
            for (int l = limit - 1; l > 0; --l)
                if (of_length[size_t(l)]) {
                    --of_length[size_t(l)];
                    of_length[size_t(l) + 1] += 2;
                    break;
                }
            --kraft;
        }
        std::vector<uint8_t> lengths(n, 0);
        size_t at = 0;
        for (int l = 1; l <= limit; ++l)
            for (uint32_t k = 0; k < of_length[size_t(l)]; ++k)
                lengths[size_t(by_frequency[at++])] = uint8_t(l);
        return lengths;
    }

    uint32_t load32(const uint8_t* p)
    {
        uint32_t v = 0;
        std::memcpy(&v, p, 4);
        return v;
    }

    // How many of the first `max` bytes at `a` and `b` are the same, eight at a time.
    uint32_t common_length(const uint8_t* a, const uint8_t* b, uint32_t max)
    {
        uint32_t l = 0;
        for (; l + 8 <= max; l += 8) {
            uint64_t x = 0, y = 0;
            std::memcpy(&x, a + l, 8);
            std::memcpy(&y, b + l, 8);
            if (x != y) {
                const uint64_t differ = x ^ y; // the first byte that differs, lowest in memory
                return l
                    + uint32_t(
                        (std::endian::native == std::endian::little ? std::countr_zero(differ)
                                                                    : std::countl_zero(differ))
                        / 8);
            }
        }
        while (l < max && a[l] == b[l])
            ++l;
        return l;
    }

    // An LZ77 symbol: a literal byte (distance 0) or a match of `value` bytes `distance` back.
    struct Symbol {
        uint16_t value = 0;
        uint16_t distance = 0;
    };

    // The code-length symbols of a dynamic block's header, its repeats run-length coded.
    struct LengthSymbol {
        uint8_t symbol = 0;
        uint8_t extra = 0;
    };
    std::vector<LengthSymbol> run_length_coded(const std::vector<uint8_t>& lengths)
    {
        std::vector<LengthSymbol> out;
        for (size_t i = 0; i < lengths.size();) {
            const uint8_t l = lengths[i];
            size_t run = 1;
            while (i + run < lengths.size() && lengths[i + run] == l)
                ++run;
            i += run;
            if (l == 0) {
                while (run >= 11) {
                    const size_t k = std::min<size_t>(run, 138);
                    out.push_back({ 18, uint8_t(k - 11) });
                    run -= k;
                }
                if (run >= 3) {
                    out.push_back({ 17, uint8_t(run - 3) });
                    run = 0;
                }
            } else {
                out.push_back({ l, 0 });
                --run;
                while (run >= 3) {
                    const size_t k = std::min<size_t>(run, 6);
                    out.push_back({ 16, uint8_t(k - 3) });
                    run -= k;
                }
            }
            for (; run > 0; --run)
                out.push_back({ l, 0 });
        }
        return out;
    }
    constexpr std::array<uint8_t, CODE_LENGTH_CODES> CODE_LENGTH_EXTRA
        = { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 3, 7 };

    Code fixed_litlen_code()
    {
        std::vector<uint8_t> lengths(288);
        for (size_t s = 0; s < lengths.size(); ++s)
            lengths[s] = s < 144 ? 8 : s < 256 ? 9 : s < 280 ? 7 : 8;
        return canonical_code(lengths);
    }
    Code fixed_distance_code() { return canonical_code(std::vector<uint8_t>(30, 5)); }

    class Deflater {
    public:
        Deflater(std::span<const uint8_t> data, std::vector<uint8_t>& out)
            : data_(data)
            , bits_(out)
            , head_(size_t(1) << HASH_BITS, -1)
            , prev_(data.size(), -1)
        {
            symbols_.reserve(BLOCK_SYMBOLS);
        }

        void run()
        {
            const size_t n = data_.size();
            size_t pos = 0;
            bool held = false; // a symbol at pos - 1 waits to see what pos offers
            uint32_t held_length = 0, held_distance = 0;
            while (pos < n) {
                insert(pos);
                uint32_t length = 0, distance = 0;
                if (held_length < MAX_LAZY)
                    longest_match(pos, held ? held_length : 0, length, distance);
                if (length == MIN_MATCH && distance > FAR_FOR_MIN_MATCH)
                    length = 0;
                if (held && held_length >= MIN_MATCH && length <= held_length) {
                    // The held match is the better one: it covers pos - 1 on.
                    add_match(held_length, held_distance);
                    const size_t end = pos - 1 + held_length;
                    for (size_t p = pos + 1; p < end; ++p)
                        insert(p);
                    pos = end;
                    held = false;
                    held_length = 0;
                } else {
                    if (held)
                        add_literal(data_[pos - 1]);
                    held = true;
                    held_length = length;
                    held_distance = distance;
                    ++pos;
                }
                if (symbols_.size() >= BLOCK_SYMBOLS)
                    flush_block(false, pos - (held ? 1 : 0));
            }
            if (held)
                add_literal(data_[n - 1]);
            flush_block(true, n);
            bits_.align_to_byte();
        }

    private:
        uint32_t hash_at(size_t pos) const
        {
            const uint32_t v = uint32_t(data_[pos]) | uint32_t(data_[pos + 1]) << 8
                | uint32_t(data_[pos + 2]) << 16;
            return (v * 2654435761u) >> (32 - HASH_BITS);
        }

        void insert(size_t pos)
        {
            if (pos + MIN_MATCH > data_.size())
                return;
            const uint32_t h = hash_at(pos);
            prev_[pos] = head_[h];
            head_[h] = int32_t(pos);
        }

        // The longest match at `pos` longer than `better_than`, from the places of its hash
        // chain within the window; length 0 when there is none.
        void longest_match(
            size_t pos, uint32_t better_than, uint32_t& length, uint32_t& distance) const
        {
            const size_t n = data_.size();
            if (pos + MIN_MATCH > n)
                return;
            const uint32_t max_length = uint32_t(std::min<size_t>(MAX_MATCH, n - pos));
            const uint32_t nice = std::min(NICE_MATCH, max_length);
            int chain = better_than >= GOOD_MATCH ? MAX_CHAIN / 4 : MAX_CHAIN;
            uint32_t best = std::max(better_than, MIN_MATCH - 1);
            if (best >= max_length)
                return;
            const uint8_t* here = data_.data() + pos;
            // Once a match is in hand, the four bytes that end where a longer one must go on
            // tell most places apart at one compare.
            uint32_t end_of_best = best >= 3 ? load32(here + best - 3) : 0;
            for (int32_t candidate = prev_[pos]; candidate >= 0 && chain-- > 0;
                 candidate = prev_[size_t(candidate)]) {
                const size_t back = pos - size_t(candidate);
                if (back > WINDOW_BYTES)
                    break;
                const uint8_t* there = data_.data() + candidate;
                if (best >= 3 ? load32(there + best - 3) != end_of_best
                              : there[best] != here[best] || there[0] != here[0])
                    continue;
                const uint32_t l = common_length(there, here, max_length);
                if (l > best) {
                    best = l;
                    if (l < max_length)
                        end_of_best = load32(here + l - 3);
                    length = l;
                    distance = uint32_t(back);
                    if (l >= nice || l >= max_length)
                        break;
                }
            }
        }

        void add_literal(uint8_t byte)
        {
            symbols_.push_back({ byte, 0 });
            block_bytes_ += 1;
        }
        void add_match(uint32_t length, uint32_t distance)
        {
            symbols_.push_back({ uint16_t(length), uint16_t(distance) });
            block_bytes_ += length;
        }

        // Writes the symbols gathered as one block (or stored blocks), `end` being where its
        // bytes end in the data.
        void flush_block(bool last, size_t end)
        {
            std::vector<uint32_t> litlen_freq(LITLEN_CODES, 0), distance_freq(DISTANCE_CODES, 0);
            uint64_t extra_bits = 0;
            for (const Symbol& s : symbols_) {
                if (s.distance == 0) {
                    ++litlen_freq[s.value];
                } else {
                    const int lc = LENGTH_CODE[s.value];
                    const int dc = distance_code(s.distance);
                    ++litlen_freq[size_t(LITERALS + 1 + lc)];
                    ++distance_freq[size_t(dc)];
                    extra_bits += LENGTH_EXTRA[size_t(lc)] + DISTANCE_EXTRA[size_t(dc)];
                }
            }
            litlen_freq[END_OF_BLOCK] = 1;

            // Its own codes, and the header that gives them.
            const Code litlen = canonical_code(code_lengths(litlen_freq, MAX_CODE_BITS));
            const Code dist = canonical_code(code_lengths(distance_freq, MAX_CODE_BITS));
            size_t litlen_count = LITLEN_CODES, distance_count = DISTANCE_CODES;
            while (litlen_count > 257 && litlen.lengths[litlen_count - 1] == 0)
                --litlen_count;
            while (distance_count > 1 && dist.lengths[distance_count - 1] == 0)
                --distance_count;
            std::vector<uint8_t> all_lengths(
                litlen.lengths.begin(), litlen.lengths.begin() + long(litlen_count));
            all_lengths.insert(all_lengths.end(), dist.lengths.begin(),
                dist.lengths.begin() + long(distance_count));
            const std::vector<LengthSymbol> header = run_length_coded(all_lengths);
            std::vector<uint32_t> length_freq(CODE_LENGTH_CODES, 0);
            for (const LengthSymbol& h : header)
                ++length_freq[h.symbol];
            const Code lengths_code
                = canonical_code(code_lengths(length_freq, MAX_CODE_LENGTH_BITS));
            size_t length_code_count = CODE_LENGTH_CODES;
            while (length_code_count > 4
                && lengths_code.lengths[CODE_LENGTH_ORDER[length_code_count - 1]] == 0)
                --length_code_count;

            auto data_bits = [&](const Code& ll, const Code& d) {
                uint64_t bits = extra_bits;
                for (size_t s = 0; s < LITLEN_CODES; ++s)
                    bits += uint64_t(litlen_freq[s]) * ll.lengths[s];
                for (size_t s = 0; s < DISTANCE_CODES; ++s)
                    bits += uint64_t(distance_freq[s]) * d.lengths[s];
                return bits;
            };
            uint64_t dynamic_bits = 3 + 5 + 5 + 4 + 3 * length_code_count + data_bits(litlen, dist);
            for (const LengthSymbol& h : header)
                dynamic_bits += lengths_code.lengths[h.symbol] + CODE_LENGTH_EXTRA[h.symbol];
            const uint64_t fixed_bits = 3 + data_bits(fixed_litlen_, fixed_distance_);
            const size_t stored_blocks = std::max<size_t>(
                1, (block_bytes_ + STORED_BLOCK_MAX_BYTES - 1) / STORED_BLOCK_MAX_BYTES);
            const uint64_t stored_bits = stored_blocks * (3 + 7 + 32) + 8 * uint64_t(block_bytes_);

            if (stored_bits < dynamic_bits && stored_bits < fixed_bits) {
                write_stored(last, end - block_bytes_, block_bytes_);
            } else if (fixed_bits <= dynamic_bits) {
                bits_.put(last ? 1 : 0, 1);
                bits_.put(1, 2);
                write_symbols(fixed_litlen_, fixed_distance_);
            } else {
                bits_.put(last ? 1 : 0, 1);
                bits_.put(2, 2);
                bits_.put(uint32_t(litlen_count - 257), 5);
                bits_.put(uint32_t(distance_count - 1), 5);
                bits_.put(uint32_t(length_code_count - 4), 4);
                for (size_t i = 0; i < length_code_count; ++i)
                    bits_.put(lengths_code.lengths[CODE_LENGTH_ORDER[i]], 3);
                for (const LengthSymbol& h : header) {
                    bits_.put(lengths_code.bits[h.symbol], lengths_code.lengths[h.symbol]);
                    bits_.put(h.extra, CODE_LENGTH_EXTRA[h.symbol]);
                }
                write_symbols(litlen, dist);
            }
            symbols_.clear();
            block_bytes_ = 0;
        }

        void write_symbols(const Code& litlen, const Code& dist)
        {
            for (const Symbol& s : symbols_) {
                if (s.distance == 0) {
                    bits_.put(litlen.bits[s.value], litlen.lengths[s.value]);
                    continue;
                }
                const size_t lc = LENGTH_CODE[s.value];
                const size_t ls = LITERALS + 1 + lc;
                bits_.put(litlen.bits[ls], litlen.lengths[ls]);
                bits_.put(uint32_t(s.value - LENGTH_BASE[lc]), LENGTH_EXTRA[lc]);
                const size_t dc = size_t(distance_code(s.distance));
                bits_.put(dist.bits[dc], dist.lengths[dc]);
                bits_.put(uint32_t(s.distance - DISTANCE_BASE[dc]), DISTANCE_EXTRA[dc]);
            }
            bits_.put(litlen.bits[END_OF_BLOCK], litlen.lengths[END_OF_BLOCK]);
        }

        void write_stored(bool last, size_t from, size_t count)
        {
            do {
                const size_t n = std::min(count, STORED_BLOCK_MAX_BYTES);
                count -= n;
                bits_.put(last && count == 0 ? 1 : 0, 1);
                bits_.put(0, 2);
                bits_.align_to_byte();
                bits_.put(uint32_t(n), 16);
                bits_.put(uint32_t(~n & 0xFFFF), 16);
                for (size_t i = 0; i < n; ++i)
                    bits_.put(data_[from + i], 8);
                from += n;
            } while (count > 0);
        }

        std::span<const uint8_t> data_;
        BitWriter bits_;
        std::vector<int32_t> head_; // the latest place of each hash, -1 none
        std::vector<int32_t> prev_; // the place before it of the same hash, -1 none
        std::vector<Symbol> symbols_;
        size_t block_bytes_ = 0;
        const Code fixed_litlen_ = fixed_litlen_code();
        const Code fixed_distance_ = fixed_distance_code();
    };

    void put_u32_be(std::vector<uint8_t>& out, uint32_t v)
    {
        for (int shift = 24; shift >= 0; shift -= 8)
            out.push_back(uint8_t(v >> shift));
    }

} // namespace

std::vector<uint8_t> zlib_compress(std::span<const uint8_t> data)
{
    // CMF: deflate with a 32 KB window; FLG: the default level, and a check that makes the
    // pair a multiple of 31.
    std::vector<uint8_t> out = { 0x78, 0x9C };
    out.reserve(data.size() / 4 + 64);
    {
        Deflater deflater(data, out);
        deflater.run();
    }
    put_u32_be(out, adler32(data));
    return out;
}

uint32_t adler32(std::span<const uint8_t> data, uint32_t adler)
{
    constexpr uint32_t MOD = 65'521;
    constexpr size_t RUN = 5'552; // the most bytes whose sums cannot overflow before the modulo
    uint32_t a = adler & 0xFFFF, b = adler >> 16;
    for (size_t at = 0; at < data.size();) {
        const size_t end = std::min(data.size(), at + RUN);
        for (; at < end; ++at) {
            a += data[at];
            b += a;
        }
        a %= MOD;
        b %= MOD;
    }
    return (b << 16) | a;
}

uint32_t crc32(std::span<const uint8_t> data, uint32_t crc)
{
    uint32_t c = crc ^ 0xFFFFFFFFu;
    for (uint8_t byte : data)
        c = CRC_TABLE[(c ^ byte) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

} // namespace host

// The conversions between the suite's pictures and PNG files. The .PIC side is the system's
// own codec over memory, so what is read is what the programs read and what is written is
// what Save Picture writes. The 4-bit indexed pictures are written with the suite's own
// encoder (host/png_file.h), as every PNG of the suite is; PNG files are read in
// apps/png_decode.cpp, with libpng.
#include "apps/picture_convert.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#if defined(__SSE2__)
#include <immintrin.h>
#endif

#include "display/video.h"
#include "host/png_file.h"
#include "machine/disk.h"
#include "machine/machine.h"
#include "machine/pc.h"
#include "machine/video.h"
#include "picfile/screen_dump.h"

namespace {

constexpr uint32_t BANK_BYTES = 8'192;
constexpr uint32_t LINE_BYTES = 160;

// The codec's room for a compressed body, as picture_copy is the programs'.
std::array<uint8_t, RAW_BODY_BYTES> codec_body;

uint32_t offset_of(int x, int y)
{
    return uint32_t(y & 3) * BANK_BYTES + uint32_t(y >> 2) * LINE_BYTES + uint32_t(x >> 1);
}

// The codec addresses rows through the video tables that setting mode 9 builds. A program
// that runs has built them; a converter on its own builds them once on a machine of its own.
void ensure_codec_tables()
{
    if (video.row_offset[1] == BANK_BYTES && video.max_x == 319)
        return;
    pc::machine_power_on({});
    set_video_mode(9);
}

// ---- colours ---------------------------------------------------------------------------

float srgb_to_linear(float c)
{
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

struct Linear {
    float r = 0, g = 0, b = 0;
};

// Four floats the compiler keeps in one register and works on at once (the vector extension
// of GCC and clang): each lane's arithmetic is a float's own, so a sum or a product in lanes
// is the same number as one by one.
using Lanes = float __attribute__((vector_size(16)));
using Ints = int32_t __attribute__((vector_size(16)));

// The smaller of each pair of lanes (a < b ? a : b) and the larger (a > b ? a : b). On x86
// each is one instruction, which the test and the choice written out do not become (the
// compiler may not assume they agree for a zero's sign), though they are the same numbers.
Lanes lanes_min(Lanes a, Lanes b)
{
#if defined(__SSE2__)
    return _mm_min_ps(a, b);
#else
    return a < b ? a : b;
#endif
}

Lanes lanes_max(Lanes a, Lanes b)
{
#if defined(__SSE2__)
    return _mm_max_ps(a, b);
#else
    return a > b ? a : b;
#endif
}

// Lane m of `v` in every lane.
template <int M, typename V> V lane_everywhere(V v)
{
    return __builtin_shufflevector(v, v, M, M, M, M);
}

// Bit m set for each lane m of a comparison's result that holds (is all ones).
unsigned lanes_that_hold(Ints m)
{
#if defined(__SSE2__)
    return unsigned(_mm_movemask_ps(__m128(m)));
#else
    return unsigned((m[0] & 1) | (m[1] & 2) | (m[2] & 4) | (m[3] & 8));
#endif
}

// Each channel held within 0 to 1, as light can be (the spare lane is 0 and stays so).
Lanes held_in_light(Lanes c)
{
    const Lanes ones = { 1.0f, 1.0f, 1.0f, 1.0f };
    return lanes_min(ones, lanes_max(Lanes {}, c)); // 0 > c ? 0 : c, then 1 < it ? 1 : it
}

struct ColourTables {
    float linear_of_byte[256] = {};
    float alpha_of_byte[256] = {}; // an 8-bit alpha as the share it covers
    Linear hardware_linear[16];
    Lanes hardware_lanes[16] = {}; // the same in lanes: red, green, blue and 0
    // The same, a channel of four colours a lane each, for the search of the nearest colour.
    Lanes hardware_r[4] = {}, hardware_g[4] = {}, hardware_b[4] = {};
    ColourTables()
    {
        for (int i = 0; i < 256; ++i) {
            linear_of_byte[i] = srgb_to_linear(float(i) / 255.0f);
            alpha_of_byte[i] = float(i) / 255.0f;
        }
        for (int c = 0; c < 16; ++c) {
            const uint32_t rgb = pc::RGBI_COLOURS[c];
            hardware_linear[c] = { linear_of_byte[rgb >> 16], linear_of_byte[(rgb >> 8) & 0xFF],
                linear_of_byte[rgb & 0xFF] };
            hardware_lanes[c]
                = Lanes { hardware_linear[c].r, hardware_linear[c].g, hardware_linear[c].b, 0.0f };
            hardware_r[c / 4][c % 4] = hardware_linear[c].r;
            hardware_g[c / 4][c % 4] = hardware_linear[c].g;
            hardware_b[c / 4][c % 4] = hardware_linear[c].b;
        }
    }
};

const ColourTables& colour_tables()
{
    static const ColourTables tables;
    return tables;
}

// The weights of the distance in linear light: each channel's share of brightness, so that
// green errors count most.
constexpr float WEIGHT_R = 0.2126f, WEIGHT_G = 0.7152f, WEIGHT_B = 0.0722f;

// The hardware colour nearest to a colour in linear light, for error diffusion: the error it
// leaves is what the neighbours make up, so the distance is taken where light adds up.
int nearest_in_linear_light(const ColourTables& t, const Lanes& c)
{
    // The sixteen distances four at a time, their smallest, and the first that is it.
    Lanes d[4];
    for (int q = 0; q < 4; ++q) {
        const Lanes dr = c[0] - t.hardware_r[q], dg = c[1] - t.hardware_g[q],
                    db = c[2] - t.hardware_b[q];
        d[q] = WEIGHT_R * dr * dr + WEIGHT_G * dg * dg + WEIGHT_B * db * db;
    }
    const Lanes low = d[0] < d[1] ? d[0] : d[1], high = d[2] < d[3] ? d[2] : d[3];
    const Lanes least = low < high ? low : high;
    const float smallest = std::min(std::min(least[0], least[1]), std::min(least[2], least[3]));
    for (int q = 0;; ++q)
        for (int i = 0; i < 4; ++i)
            if (d[q][i] == smallest)
                return 4 * q + i;
}

// The cube of colours in linear light cut into cells, CELLS along each channel: for each
// cell the hardware colours that can be nearest to a colour in it, by the search's own
// reckoning. A colour is left out of a cell where one other colour is nearer throughout by
// more than the search's rounding could ever undo, so the nearest colour to any colour in
// the cell, as the search finds it, is always one of those the cell keeps.
constexpr int CELLS = 32;
// A channel's cell is its value times this, rounded down: 1 falls in the last cell.
constexpr float CELL_SCALE = float(CELLS) * (1.0f - 1.0f / 1'048'576);

struct CellTable {
    // Per cell, red + CELLS * (green + CELLS * blue): a bit a colour.
    std::vector<uint16_t> possible;
    CellTable();
};

// The cell of a colour held within light.
int cell_of(const Lanes& c)
{
    const Ints q = __builtin_convertvector(c * CELL_SCALE, Ints);
#if defined(__SSE2__) && defined(__x86_64__)
    // The three numbers as 16 bits each, multiplied by 1, CELLS and CELLS squared and added
    // in pairs: the first two lanes' sum and the third, in one 64-bit word.
    const __m128i pairs = _mm_madd_epi16(_mm_packs_epi32(__m128i(q), __m128i(q)),
        _mm_setr_epi16(1, CELLS, CELLS * CELLS, 0, 0, 0, 0, 0));
    const uint64_t w = uint64_t(_mm_cvtsi128_si64(pairs));
    return int(uint32_t(w) + uint32_t(w >> 32));
#else
    return q[0] + CELLS * (q[1] + CELLS * q[2]);
#endif
}

CellTable::CellTable()
    : possible(size_t(CELLS) * CELLS * CELLS)
{
    // The search's distance of two colours is within 4 in 10 millions of the true one (a
    // handful of roundings of a float, each within 6 in 100 millions of a sum of at most 1),
    // so one that is farther by this margin is farther in the search too. Each cell is taken
    // a little larger than the rounding of its own bounds could make it.
    constexpr double MARGIN = 1e-5, EDGE = 1e-6;
    const double weight[3] = { WEIGHT_R, WEIGHT_G, WEIGHT_B };
    const ColourTables& t = colour_tables();
    double hardware[16][3];
    for (int c = 0; c < 16; ++c) {
        hardware[c][0] = t.hardware_linear[c].r;
        hardware[c][1] = t.hardware_linear[c].g;
        hardware[c][2] = t.hardware_linear[c].b;
    }
    // Along each channel and for each of its cells: each colour's share of the distance from
    // the cell's middle, and for each two colours m and k the least that k's share exceeds
    // m's by anywhere across the cell (the difference is a straight line in the channel, so
    // it is least at one of the cell's ends).
    std::vector<double> middle(3 * CELLS * 16), least_over(3 * CELLS * 16 * 16);
    for (int ch = 0; ch < 3; ++ch)
        for (int a = 0; a < CELLS; ++a) {
            const double low = a / double(CELL_SCALE) - EDGE,
                         high = (a + 1) / double(CELL_SCALE) + EDGE;
            const double mid = (low + high) / 2;
            for (int m = 0; m < 16; ++m) {
                const double hm = hardware[m][ch];
                middle[size_t((ch * CELLS + a) * 16 + m)] = weight[ch] * (mid - hm) * (mid - hm);
                for (int k = 0; k < 16; ++k) {
                    const double hk = hardware[k][ch];
                    const auto excess = [&](double c) {
                        return weight[ch] * ((c - hk) * (c - hk) - (c - hm) * (c - hm));
                    };
                    least_over[size_t(((ch * CELLS + a) * 16 + m) * 16 + k)]
                        = std::min(excess(low), excess(high));
                }
            }
        }
    // Along green and blue first, then for each red cell of the row.
    double middle_gb[16], least_gb[16 * 16];
    for (int b = 0; b < CELLS; ++b)
        for (int g = 0; g < CELLS; ++g) {
            const double* middle_g = &middle[size_t((1 * CELLS + g) * 16)];
            const double* middle_b = &middle[size_t((2 * CELLS + b) * 16)];
            const double* least_g = &least_over[size_t((1 * CELLS + g) * 256)];
            const double* least_b = &least_over[size_t((2 * CELLS + b) * 256)];
            for (int k = 0; k < 16; ++k)
                middle_gb[k] = middle_g[k] + middle_b[k];
            for (int k = 0; k < 256; ++k)
                least_gb[k] = least_g[k] + least_b[k];
            for (int r = 0; r < CELLS; ++r) {
                const double* middle_r = &middle[size_t(r * 16)];
                // The colour nearest to the cell's middle rules out every colour it is nearer
                // than throughout the cell (found without branches, which would go either way
                // at random).
                int m = 0;
                double nearest = middle_gb[0] + middle_r[0];
                for (int k = 1; k < 16; ++k) {
                    const double d = middle_gb[k] + middle_r[k];
                    m = d < nearest ? k : m;
                    nearest = d < nearest ? d : nearest;
                }
                const double* least_m = &least_gb[m * 16];
                const double* least_r = &least_over[size_t((r * 16 + m) * 16)];
                unsigned set = 0;
                for (int k = 0; k < 16; ++k)
                    set |= unsigned(least_m[k] + least_r[k] <= MARGIN) << k;
                possible[size_t(r + CELLS * (g + CELLS * b))] = uint16_t(set);
            }
        }
}

const CellTable& cell_table()
{
    static const CellTable table;
    return table;
}

// The colours the diffusion tries first, up to four, a lane each, and for each what its
// distance from a colour c is less what it is the same for every colour (c's own weighted
// square): base + per_r * c.r + per_g * c.g + per_b * c.b, a straight function of c, quicker
// to work out than the distance; the difference of two candidates' is the difference of
// their distances. `nearer` is the same base plus the margin by which a candidate must be
// nearer than another to be taken as nearer. A lane without a colour holds one far outside
// light, never the nearest. The set of no colours (all lanes spare) is the start.
struct Candidates {
    Lanes base = {}, nearer = {}, per_r = {}, per_g = {}, per_b = {};
    Lanes colour_lanes[4] = {}; // each candidate as a colour in lanes
    uint8_t colour[4] = {};
    uint16_t set = 0; // a bit a colour
};

// Enough that the search's distances (each within 4 in 10 millions of the true one) put two
// candidates in the same order, whatever the rounding of their sums (within a millionth
// each) did.
constexpr double NEARER_BY = 1e-5;

// The candidates `set` (one to four colours) holds.
Candidates candidates_of(const ColourTables& t, uint16_t set)
{
    Candidates c;
    c.set = set;
    int lane = 0;
    const auto add = [&](double r, double g, double b, const Lanes& colour) {
        // w (x - h)^2 = w x^2 + w h^2 - 2 w h x, in each channel.
        const double base = WEIGHT_R * r * r + WEIGHT_G * g * g + WEIGHT_B * b * b;
        c.base[lane] = float(base);
        c.nearer[lane] = float(base + NEARER_BY);
        c.per_r[lane] = float(-2 * WEIGHT_R * r);
        c.per_g[lane] = float(-2 * WEIGHT_G * g);
        c.per_b[lane] = float(-2 * WEIGHT_B * b);
        c.colour_lanes[lane] = colour;
        ++lane;
    };
    for (unsigned rest = set; rest != 0; rest &= rest - 1) {
        const int k = std::countr_zero(rest);
        const Linear& h = t.hardware_linear[k];
        c.colour[lane] = uint8_t(k);
        add(h.r, h.g, h.b, t.hardware_lanes[k]);
    }
    while (lane < 4)
        add(3, 3, 3, Lanes { 3, 3, 3, 0 });
    return c;
}

// The candidates after the whole search found `colour`: it and the colours the cell holds,
// then the old candidates, the most recently taken first, while there is room.
uint16_t candidates_after(
    uint16_t possible, int colour, uint16_t old, const std::array<int, 16>& last_taken)
{
    uint16_t set = uint16_t(1 << colour);
    int count = 1;
    for (const uint16_t from : { possible, old })
        for (unsigned rest = from & ~unsigned(set); rest != 0 && count < 4; ++count) {
            int latest = std::countr_zero(rest);
            for (unsigned other = rest & (rest - 1); other != 0; other &= other - 1) {
                const int k = std::countr_zero(other);
                if (last_taken[size_t(k)] > last_taken[size_t(latest)])
                    latest = k;
            }
            set = uint16_t(set | 1 << latest);
            rest &= ~(1u << latest);
        }
    return set;
}

// The hardware colour that looks nearest to an sRGB colour, for a reduction without
// dithering: the weighted distance that follows how the eye sees red-green differences.
int nearest_as_seen(int r, int g, int b)
{
    int best = 0;
    int64_t best_distance = int64_t(1) << 40; // 64 bits, where a long has 32 (WebAssembly)
    for (int i = 0; i < 16; ++i) {
        const uint32_t rgb = pc::RGBI_COLOURS[i];
        const int pr = int(rgb >> 16), pg = int((rgb >> 8) & 0xFF), pb = int(rgb & 0xFF);
        const int64_t mean_r = (r + pr) / 2;
        const int64_t dr = r - pr, dg = g - pg, db = b - pb;
        const int64_t d
            = (512 + mean_r) * dr * dr / 256 + 4 * dg * dg + (767 - mean_r) * db * db / 256;
        if (d < best_distance) {
            best_distance = d;
            best = i;
        }
    }
    return best;
}

int hardware_colour_of(uint32_t rgb)
{
    for (int i = 0; i < 16; ++i)
        if (pc::RGBI_COLOURS[i] == rgb)
            return i;
    return -1;
}

// ---- resampling ------------------------------------------------------------------------

// One output sample's source pixels and their weights.
struct Taps {
    std::vector<int> first; // per output sample: its first entry in index and weight
    std::vector<int> index;
    std::vector<float> weight;
};

// A tent filter as wide as one output sample (at least one source pixel), so a reduction
// averages every source pixel it covers and an enlargement interpolates between the two
// nearest. When `source` equals `target` each sample is its own pixel, unchanged.
Taps tent_taps(int source, int target)
{
    Taps taps;
    const double scale = double(source) / double(target);
    const double support = std::max(1.0, scale);
    for (int i = 0; i < target; ++i) {
        taps.first.push_back(int(taps.index.size()));
        const double centre = (i + 0.5) * scale - 0.5;
        const int lo = int(std::ceil(centre - support)), hi = int(std::floor(centre + support));
        const size_t start = taps.index.size();
        double total = 0;
        for (int j = lo; j <= hi; ++j) {
            const double w = 1.0 - std::abs(j - centre) / support;
            if (w <= 0)
                continue;
            taps.index.push_back(std::clamp(j, 0, source - 1));
            taps.weight.push_back(float(w));
            total += w;
        }
        for (size_t k = start; k < taps.weight.size(); ++k)
            taps.weight[k] = float(taps.weight[k] / total);
    }
    taps.first.push_back(int(taps.index.size()));
    return taps;
}

// The run of output samples, round the middle, whose taps are alike: the same weights, and
// source pixels in a row from stride * i + offset for sample i (a whole reduction to half
// or a third, say, but for the ends). There a sample's taps need not be looked up.
struct EvenTaps {
    int first = 0, end = 0; // the samples [first, end) whose taps are so
    int stride = 0, offset = 0;
    std::vector<float> weight;
};

EvenTaps even_taps(const Taps& taps)
{
    EvenTaps even;
    const int samples = int(taps.first.size()) - 1;
    const int middle = samples / 2;
    if (middle + 1 >= samples)
        return even;
    const int k = taps.first[size_t(middle)], count = taps.first[size_t(middle) + 1] - k;
    even.stride = taps.index[size_t(taps.first[size_t(middle) + 1])] - taps.index[size_t(k)];
    even.offset = taps.index[size_t(k)] - even.stride * middle;
    even.weight.assign(taps.weight.begin() + k, taps.weight.begin() + k + count);
    const auto alike = [&](int i) {
        const int at = taps.first[size_t(i)];
        if (taps.first[size_t(i) + 1] - at != count)
            return false;
        for (int n = 0; n < count; ++n)
            if (taps.index[size_t(at + n)] != even.stride * i + even.offset + n
                || taps.weight[size_t(at + n)] != even.weight[size_t(n)])
                return false;
        return true;
    };
    if (!alike(middle)) // its taps are not in a row (an end reached, in a tiny picture)
        return {};
    even.first = middle;
    while (even.first > 0 && alike(even.first - 1))
        --even.first;
    even.end = middle + 1;
    while (even.end < samples && alike(even.end))
        ++even.end;
    return even;
}

// Where the PNG goes on the screen: its size in screen pixels and its top-left corner.
struct Placement {
    int x = 0, y = 0, w = PICTURE_WIDTH, h = PICTURE_HEIGHT;
};

Placement place_on_screen(int64_t w, int64_t h, bool stretch)
{
    Placement p;
    // 8:5 is the screen's own shape in its pixels: such a PNG is taken pixel for pixel.
    if (stretch || w * PICTURE_HEIGHT == h * PICTURE_WIDTH)
        return p;
    // The screen is 4:3 on the monitor, 320 x 240 square units of which 200 rows take 240.
    if (w * 240 >= h * 320) {
        p.h = int((h * 320 * PICTURE_HEIGHT * 2 + w * 240) / (w * 240 * 2));
    } else {
        p.w = int((w * 240 * 2 + h) / (h * 2));
    }
    p.w = std::clamp(p.w, 1, PICTURE_WIDTH);
    p.h = std::clamp(p.h, 1, PICTURE_HEIGHT);
    p.x = (PICTURE_WIDTH - p.w) / 2;
    p.y = (PICTURE_HEIGHT - p.h) / 2;
    return p;
}

// out[i] = the sum of rows[n][i] * weights[n] over the n taps, added in their order. Every
// product is at least +0 (light and weights are never negative), so the sum may start from
// the first one rather than from 0: the same number.
template <int TAPS>
void sum_rows(const Lanes* const* rows, const float* weights, Lanes* out, int width)
{
    // At hand, since the sums written could for all the compiler knows be the pointers.
    const Lanes* row[TAPS];
    float weight[TAPS];
    for (int n = 0; n < TAPS; ++n) {
        row[n] = rows[n];
        weight[n] = weights[n];
    }
    for (int i = 0; i < width; ++i) {
        Lanes sum = row[0][i] * weight[0];
#pragma GCC unroll 8
        for (int n = 1; n < TAPS; ++n)
            sum += row[n][i] * weight[n];
        out[i] = sum;
    }
}

void sum_rows(const Lanes* const* rows, const float* weights, int taps, Lanes* out, int width)
{
    // Up to six taps (any reduction to a third or more), each count written out.
    using Sum = void (*)(const Lanes* const*, const float*, Lanes*, int);
    static constexpr Sum WRITTEN_OUT[]
        = { nullptr, sum_rows<1>, sum_rows<2>, sum_rows<3>, sum_rows<4>, sum_rows<5>, sum_rows<6> };
    if (taps < int(std::size(WRITTEN_OUT)))
        return WRITTEN_OUT[taps](rows, weights, out, width);
    for (int i = 0; i < width; ++i) {
        Lanes sum = rows[0][i] * weights[0];
        for (int n = 1; n < taps; ++n)
            sum += rows[n][i] * weights[n];
        out[i] = sum;
    }
}

// RGBA rows (sRGB, straight alpha) scaled to the placement in linear light over black, one
// row at a time as they are decoded: each row is narrowed to the placement's width at once
// and kept while an output row still takes it, and an output row is summed once its last
// source row is in, so no more rows are kept than one output row takes. Each output sample
// sums its taps in the order of the source rows, as a whole-picture pass would.
class RowScaler {
public:
    RowScaler(int w, int h, const Placement& p)
        : p_(p)
        , across_(tent_taps(w, p.w))
        , even_across_(even_taps(across_))
        , down_(tent_taps(h, p.h))
        , row_(size_t(w))
        , out_(new Lanes[size_t(p.h) * size_t(p.w)]) // left as it is: every row is written
    {
        // The narrowed rows kept: as many as the most an output row takes (its taps, but
        // for those that take the first or last row again).
        for (int j = 0; j < p.h; ++j) {
            const int k = down_.first[size_t(j)], end = down_.first[size_t(j) + 1];
            kept_rows_ = std::max(
                { kept_rows_, end - k, down_.index[size_t(end - 1)] - down_.index[size_t(k)] + 1 });
        }
        kept_.resize(size_t(kept_rows_) * size_t(p.w));
        // When halving, the pixels that only the samples between the ends take, [skip_low_,
        // skip_high_), need not be kept in row_: those samples take them as they go.
        const EvenTaps& even = even_across_;
        if (even.weight.size() == 4 && even.stride == 2) {
            int low = 0, high = w;
            for (int i = 0; i < even.first; ++i)
                low = std::max(low, across_.index[size_t(across_.first[size_t(i) + 1] - 1)] + 1);
            for (int i = even.end; i < p.w; ++i)
                high = std::min(high, across_.index[size_t(across_.first[size_t(i)])]);
            skip_low_ = low;
            skip_high_ = std::max(low, high);
        }
        tap_rows_.resize(size_t(kept_rows_));
    }

    // The next row from the top: w pixels of 8-bit RGBA.
    void add_row(const uint8_t* in)
    {
        const ColourTables& t = colour_tables();
        // Pixel x in linear light, over black.
        const auto light = [&](size_t x) {
            const Lanes c = { t.linear_of_byte[in[4 * x]], t.linear_of_byte[in[4 * x + 1]],
                t.linear_of_byte[in[4 * x + 2]], 0.0f };
            // An opaque pixel's product with 1 would be itself.
            const uint8_t alpha = in[4 * x + 3];
            return alpha == 255 ? c : c * t.alpha_of_byte[alpha];
        };
        const EvenTaps& even = even_across_;
        const bool halving = even.weight.size() == 4 && even.stride == 2;
        for (int x = 0; x < skip_low_; ++x)
            row_[size_t(x)] = light(size_t(x));
        for (int x = skip_high_; x < int(row_.size()); ++x)
            row_[size_t(x)] = light(size_t(x));
        const int* first = across_.first.data();
        const int* index = across_.index.data();
        const float* weight = across_.weight.data();
        Lanes* narrowed = kept_row(row_number_);
        // Each sum adds its taps in their order, whichever way it is worked out.
        const auto narrow = [&](int i) {
            const int k = first[i];
            Lanes sum = {};
            for (int n = k; n < first[i + 1]; ++n)
                sum += row_[size_t(index[n])] * weight[n];
            narrowed[i] = sum;
        };
        for (int i = 0; i < even.first; ++i)
            narrow(i);
        if (halving) {
            // Four taps, a reduction to half: the weights at hand, written out, and each
            // pixel taken by the two samples whose taps it is in.
            const float w0 = even.weight[0], w1 = even.weight[1], w2 = even.weight[2],
                        w3 = even.weight[3];
            size_t x = size_t(2 * even.first + even.offset);
            Lanes a = light(x), b = light(x + 1);
            for (int i = even.first; i < even.end; ++i, x += 2) {
                const Lanes c = light(x + 2), d = light(x + 3);
                Lanes sum = a * w0; // at least +0, so the same as 0 plus it
                sum += b * w1;
                sum += c * w2;
                sum += d * w3;
                narrowed[i] = sum;
                a = c;
                b = d;
            }
        } else {
            for (int i = even.first; i < even.end; ++i)
                narrow(i);
        }
        for (int i = even.end; i < p_.w; ++i)
            narrow(i);
        // The output rows whose last tap is this row are whole now: each sums its taps in
        // their order from the rows kept (a tap's source rows only grow, from tap to tap and
        // from output row to output row).
        const int y = row_number_++;
        while (whole_ < p_.h && down_.index[size_t(down_.first[size_t(whole_) + 1] - 1)] == y) {
            const int k0 = down_.first[size_t(whole_)], taps = down_.first[size_t(whole_) + 1] - k0;
            const Lanes** rows = tap_rows_.data();
            const float* weights = &down_.weight[size_t(k0)];
            for (int n = 0; n < taps; ++n)
                rows[n] = kept_row(down_.index[size_t(k0 + n)]);
            Lanes* out = &out_[size_t(whole_) * size_t(p_.w)];
            sum_rows(rows, weights, taps, out, p_.w);
            ++whole_;
        }
    }

    // The scaled picture, placement rows of placement width, once every row is in (each
    // output row is written whole as its last source row comes).
    std::span<const Lanes> scaled() const { return { out_.get(), size_t(p_.h) * size_t(p_.w) }; }

private:
    // Source row y narrowed, while it is kept.
    Lanes* kept_row(int y) { return &kept_[size_t(y % kept_rows_) * size_t(p_.w)]; }

    Placement p_;
    Taps across_;
    EvenTaps even_across_;
    Taps down_;
    std::vector<Lanes> row_, kept_; // red, green, blue and a spare lane
    std::unique_ptr<Lanes[]> out_;
    int kept_rows_ = 1;
    int skip_low_ = 0, skip_high_ = 0;
    std::vector<const Lanes*> tap_rows_; // an output row's taps' rows
    int row_number_ = 0;
    int whole_ = 0; // the output rows before this one have all their taps
};

uint8_t linear_to_byte(float c)
{
    c = std::clamp(c, 0.0f, 1.0f);
    const float s = c <= 0.0031308f ? c * 12.92f : 1.055f * std::pow(c, 1.0f / 2.4f) - 0.055f;
    return uint8_t(std::lround(s * 255.0f));
}

// The scaled picture reduced to the hardware colours with error diffusion, each line's
// colours given to `put_line(j, colours)`. Floyd and Steinberg's weights (7, 3, 5, 1
// sixteenths), the rows in alternating directions so the error does not drift one way. A
// colour that wanders outside what light can be is held at its edge, so a run of white does
// not pile up error.
//
// The pixels of a row form one chain, each waiting for the error of the one before, so what
// counts is the time from one pixel's colour to the next one's. The nearest of the four
// candidates is found with their straight functions, and meanwhile the colour the next pixel
// wants is worked out for each of the four, so that the nearest one only has to pick among
// them. The cell table then tells whether the four hold every colour that could be nearest;
// where they do not, or no candidate is clearly nearest, the whole search decides and the
// candidates change.
template <typename PutLine>
void diffuse(std::span<const Lanes> scaled, const Placement& p, PutLine put_line)
{
    const ColourTables& tables = colour_tables();
    const uint16_t* possible_in = cell_table().possible.data();
    std::vector<Lanes> error_here(static_cast<size_t>(p.w) + 2), error_next(error_here.size());
    // The colours of the line under way (not bytes: a byte written could, for all the compiler
    // knows, be any of the values it keeps at hand).
    std::vector<uint16_t> line(size_t(p.w));
    // The candidates met lately, each set worked out once while it is kept.
    std::array<Candidates, 64> known;
    const Candidates* candidates = &known[0];
    // The pixel that last took each colour, for the choice of the candidates to keep.
    std::array<int, 16> last_taken {};
    int pixel = 0;
    for (int j = 0; j < p.h; ++j) {
        const bool left_to_right = j % 2 == 0;
        const int ahead = left_to_right ? 1 : -1;
        int i = left_to_right ? 0 : p.w - 1;
        // Pixel i's own colour, the error the row above left there and its cell of the errors
        // for the next row.
        const Lanes* own = &scaled[size_t(j) * size_t(p.w) + size_t(i)];
        const Lanes* above = error_here.data() + 1 + i;
        Lanes* below = error_next.data() + 1 + i;
        // The colour wanted at the pixel under way: its own, with the error above it and its
        // share of the last pixel's. The errors kept at hand for the next row: the cells
        // behind and under the pixel, each written once it has its three shares, added in
        // the order of the pixels that give them (the cells start at 0).
        Lanes wanted = held_in_light(*own + *above);
        Lanes behind = {}, under = {};
        for (int n = 0; n < p.w; ++n, i += ahead, ++pixel) {
            // The next pixel's own colour and the error above it (the last pixel's own again,
            // where there is no next one, and not used), and the colour it wants after this
            // one takes `colour`.
            const int to_next = n + 1 < p.w ? ahead : 0;
            const Lanes next_own = own[to_next], next_above = above[to_next];
            own += ahead;
            above += ahead;
            const auto next_wanted = [&](const Lanes& colour) {
                return held_in_light(next_own + (next_above + (wanted - colour) * (7.0f / 16)));
            };
            // The lane of the candidate nearer than each of the other three, if one is: the
            // sign bits of the three differences, less the margin, all set.
            const Lanes r = lane_everywhere<0>(wanted), g = lane_everywhere<1>(wanted),
                        b = lane_everywhere<2>(wanted);
            const Lanes pr = candidates->per_r * r, pg = candidates->per_g * g,
                        pb = candidates->per_b * b;
            const Lanes s = (candidates->base + pr) + (pg + pb),
                        s_near = (candidates->nearer + pr) + (pg + pb);
            const auto nearer_than = [&](Lanes other) { return Ints(s_near - other); };
            const Ints nearest = ((nearer_than(__builtin_shufflevector(s, s, 1, 2, 3, 0))
                                      & nearer_than(__builtin_shufflevector(s, s, 2, 3, 0, 1)))
                                     & nearer_than(__builtin_shufflevector(s, s, 3, 0, 1, 2)))
                >> 31;
            const unsigned lanes = lanes_that_hold(nearest);
            const uint16_t possible = possible_in[cell_of(wanted)];
            int colour;
            Lanes following;
            if ((possible & ~candidates->set) == 0 && lanes != 0) [[likely]] {
                colour = candidates->colour[__builtin_ctz(lanes)];
                const Ints w0
                    = Ints(next_wanted(candidates->colour_lanes[0])) & lane_everywhere<0>(nearest),
                    w1
                    = Ints(next_wanted(candidates->colour_lanes[1])) & lane_everywhere<1>(nearest),
                    w2
                    = Ints(next_wanted(candidates->colour_lanes[2])) & lane_everywhere<2>(nearest),
                    w3
                    = Ints(next_wanted(candidates->colour_lanes[3])) & lane_everywhere<3>(nearest);
                following = Lanes((w0 | w1) | (w2 | w3));
            } else {
                // A cell of one colour says which (tested so, not with std::has_single_bit,
                // which may count the bits through a call).
                colour = (possible & (possible - 1)) == 0 ? std::countr_zero(possible)
                                                          : nearest_in_linear_light(tables, wanted);
                following = next_wanted(tables.hardware_lanes[colour]);
                const uint16_t set
                    = candidates_after(possible, colour, candidates->set, last_taken);
                Candidates& slot = known[(set * 40'503u) >> 10 & (known.size() - 1)];
                if (slot.set != set)
                    slot = candidates_of(tables, set);
                candidates = &slot;
            }
            last_taken[size_t(colour)] = pixel;
            line[size_t(i)] = uint16_t(colour);
            const Lanes e = wanted - tables.hardware_lanes[colour];
            behind += e * (3.0f / 16);
            below[-ahead] = behind;
            below += ahead;
            under += e * (5.0f / 16);
            behind = under;
            under = Lanes {} + e * (1.0f / 16);
            wanted = following;
        }
        put_line(j, line.data());
        below[-ahead] = behind;
        *below = under;
        std::swap(error_here, error_next);
    }
}

// The scaled picture reduced to the hardware colours into the placement's part of `out`.
void reduce(std::span<const Lanes> scaled, const Placement& p, bool dither, PcPicture& out)
{
    // The colours of line j's pixels, two to a byte with the left one in the high half.
    const auto put_line = [&](int j, const uint16_t* colours) {
        uint8_t* bytes = &out.page[offset_of(p.x, p.y + j)];
        int i = 0;
        if (p.x & 1) {
            bytes[0] = uint8_t((bytes[0] & 0xF0) | colours[0]);
            ++bytes;
            ++i;
        }
        for (; i + 1 < p.w; i += 2)
            *bytes++ = uint8_t(colours[i] << 4 | colours[i + 1]);
        if (i < p.w)
            *bytes = uint8_t((*bytes & 0x0F) | colours[i] << 4);
    };
    if (!dither) {
        std::vector<uint16_t> line(size_t(p.w));
        for (int j = 0; j < p.h; ++j) {
            for (int i = 0; i < p.w; ++i) {
                const Lanes& c = scaled[size_t(j) * size_t(p.w) + size_t(i)];
                line[size_t(i)] = uint16_t(nearest_as_seen(
                    linear_to_byte(c[0]), linear_to_byte(c[1]), linear_to_byte(c[2])));
            }
            put_line(j, line.data());
        }
        return;
    }
    diffuse(scaled, p, put_line);
}

bool fail(std::string& error, const std::string& why)
{
    error = why;
    return false;
}

std::string system_error(const std::string& path) { return path + ": " + std::strerror(errno); }

} // namespace

int picture_index(const PcPicture& picture, int x, int y)
{
    const uint8_t b = picture.page[offset_of(x, y)];
    return x & 1 ? b & 0x0F : b >> 4;
}

void set_picture_index(PcPicture& picture, int x, int y, int index)
{
    uint8_t& b = picture.page[offset_of(x, y)];
    b = x & 1 ? uint8_t((b & 0xF0) | (index & 0x0F)) : uint8_t((b & 0x0F) | (index & 0x0F) << 4);
}

uint32_t hardware_rgb(uint8_t colour) { return pc::RGBI_COLOURS[colour & 0x0F]; }

bool picture_is_blank(const PcPicture& picture)
{
    for (int y = 0; y < PICTURE_HEIGHT; ++y)
        for (uint32_t c = 0; c < LINE_BYTES; ++c)
            if (picture.page[offset_of(0, y) + c] != 0)
                return false;
    return true;
}

bool read_picture_file(
    std::span<const uint8_t> file, PcPicture& out, std::string& error, PictureFileKind* kind)
{
    static constexpr uint8_t PNG_SIGNATURE[8] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n' };
    out = {};
    if (!file.empty() && file[0] == SCREEN_DUMP_MARKER) {
        // The programs read the 32,768 bytes behind the header and never the end marker.
        if (file.size() < SCREEN_DUMP_HEADER_BYTES + PAGE_BYTES)
            return fail(error,
                "a screen dump of " + std::to_string(file.size())
                    + " bytes, too short for its picture (32,775 bytes)");
        std::memcpy(out.page.data(), file.data() + SCREEN_DUMP_HEADER_BYTES, PAGE_BYTES);
        if (kind)
            *kind = PictureFileKind::SCREEN_DUMP;
        return true;
    }
    if (file.size() >= 8 && std::memcmp(file.data(), PNG_SIGNATURE, 8) == 0)
        return fail(error, "a PNG picture, not a .PIC file (png2pic makes one of it)");
    ensure_codec_tables();
    const PicCodecState saved = pic_codec;
    PicFileState kept;
    const PicReadResult result = read_picture_memory(
        file.data(), file.size(), kept, out.palette, out.page.data(), codec_body.data());
    pic_codec = saved;
    if (kind)
        *kind = PictureFileKind::PIC;
    switch (result) {
    case PIC_READ_OK:
        return true;
    case PIC_PREMATURE_END:
        return fail(error,
            "the file ends before its picture does, or runs on past its end "
            "(the programs say \"Premature End of File\")");
    case PIC_TOO_BIG:
        return fail(error,
            "its header asks for more than a picture holds "
            "(the programs say \"Picture too Big\")");
    case PIC_DECOMPRESSION_ERROR:
        break;
    }
    return fail(
        error, "its compressed picture is damaged (the programs say \"Decompression Error\")");
}

std::vector<uint8_t> pic_file_bytes(const PcPicture& picture, PicFileState kept)
{
    ensure_codec_tables();
    const PicCodecState saved = pic_codec;
    std::vector<uint8_t> out(PIC_FILE_MAX_BYTES);
    const uint32_t n = write_picture_memory(
        picture.page.data(), picture.palette, kept, codec_body.data(), out.data());
    pic_codec = saved;
    out.resize(n);
    return out;
}

std::vector<uint8_t> screen_dump_bytes(const PcPicture& picture)
{
    std::vector<uint8_t> out(SCREEN_DUMP_BYTES);
    const uint8_t header[SCREEN_DUMP_HEADER_BYTES]
        = { SCREEN_DUMP_MARKER, uint8_t(pc::VIDEO_SEGMENT & 0xFF), uint8_t(pc::VIDEO_SEGMENT >> 8),
              0, 0, uint8_t(PAGE_BYTES & 0xFF), uint8_t(PAGE_BYTES >> 8) };
    std::memcpy(out.data(), header, sizeof header);
    std::memcpy(out.data() + SCREEN_DUMP_HEADER_BYTES, picture.page.data(), PAGE_BYTES);
    out.back() = SCREEN_DUMP_END;
    return out;
}

std::vector<uint8_t> picture_png_bytes(const PcPicture& picture, int scale, bool aspect)
{
    const int w = PICTURE_WIDTH * scale;
    const int h = (aspect ? MONITOR_LINES : PICTURE_HEIGHT) * scale;
    std::vector<uint8_t> indices(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y) {
        // Row y shows the line under its top edge, column x the pixel under its left edge,
        // as the window scales the picture. At the picture's own size a row is its line.
        const int line = y * PICTURE_HEIGHT / h;
        uint8_t* row = indices.data() + size_t(y) * size_t(w);
        if (w == PICTURE_WIDTH) {
            const uint8_t* bytes = picture.page.data() + offset_of(0, line);
            for (uint32_t c = 0; c < LINE_BYTES; ++c) {
                row[2 * c] = bytes[c] >> 4;
                row[2 * c + 1] = bytes[c] & 0x0F;
            }
            continue;
        }
        for (int x = 0; x < w; ++x)
            row[x] = uint8_t(picture_index(picture, x * PICTURE_WIDTH / w, line));
    }
    std::array<host::PngColour, 16> palette;
    for (size_t i = 0; i < palette.size(); ++i) {
        const uint32_t rgb = hardware_rgb(picture.palette[i]);
        palette[i] = { uint8_t(rgb >> 16), uint8_t((rgb >> 8) & 0xFF), uint8_t(rgb & 0xFF) };
    }
    return host::encode_indexed_png(uint32_t(w), uint32_t(h), palette, indices);
}

// A picture's place on the screen and the scaler that makes it fit.
struct PictureScaling {
    Placement placement;
    RowScaler scaler;
};

PictureFromRows::PictureFromRows(
    int width, int height, std::vector<uint8_t> palette_rgba, const ReductionOptions& options)
    : width_(width)
    , height_(height)
    , palette_rgba_(std::move(palette_rgba))
    , options_(options)
{
    const size_t entries = palette_rgba_.size() / 4;
    // A picture of the screen's size in at most 16 opaque hardware colours keeps its indices
    // and gives its palette, so that a PNG made from a picture comes back whole: its indices
    // are kept until every one is known to be in the palette.
    keeping_indices_
        = entries > 0 && width == PICTURE_WIDTH && height == PICTURE_HEIGHT && entries <= 16;
    for (size_t i = 0; i < entries && keeping_indices_; ++i) {
        const uint8_t* c = &palette_rgba_[4 * i];
        const int colour = hardware_colour_of(uint32_t(c[0]) << 16 | uint32_t(c[1]) << 8 | c[2]);
        keeping_indices_ = c[3] == 255 && colour >= 0;
        picture_.palette[i] = uint8_t(std::max(colour, 0));
    }
    if (keeping_indices_) {
        indices_.resize(size_t(width) * size_t(height));
        return;
    }
    picture_.palette = standard_palette;
    start_scaling();
}

PictureFromRows::~PictureFromRows() = default;

void PictureFromRows::start_scaling()
{
    const Placement p = place_on_screen(width_, height_, options_.stretch);
    scaling_
        = std::make_unique<PictureScaling>(PictureScaling { p, RowScaler(width_, height_, p) });
    if (!palette_rgba_.empty())
        rgba_.resize(size_t(width_) * 4);
}

void PictureFromRows::add_row(const uint8_t* row)
{
    if (keeping_indices_) {
        std::memcpy(&indices_[size_t(rows_) * size_t(width_)], row, size_t(width_));
    } else if (palette_rgba_.empty()) {
        scaling_->scaler.add_row(row);
    } else {
        // An index past the palette's end is a transparent pixel.
        const size_t entries = palette_rgba_.size() / 4;
        std::fill(rgba_.begin(), rgba_.end(), uint8_t(0));
        for (size_t x = 0; x < size_t(width_); ++x)
            if (row[x] < entries)
                std::memcpy(&rgba_[4 * x], &palette_rgba_[4 * size_t(row[x])], 4);
        scaling_->scaler.add_row(rgba_.data());
    }
    ++rows_;
}

void PictureFromRows::finish(PcPicture& out)
{
    if (keeping_indices_) {
        const size_t entries = palette_rgba_.size() / 4;
        if (std::all_of(indices_.begin(), indices_.end(), [&](uint8_t i) { return i < entries; })) {
            for (int y = 0; y < height_; ++y) {
                const uint8_t* index = &indices_[size_t(y) * size_t(width_)];
                uint8_t* line = picture_.page.data() + offset_of(0, y);
                for (int x = 0; x < width_; x += 2)
                    line[x / 2] = uint8_t(index[x] << 4 | index[x + 1]);
            }
            out = picture_;
            return;
        }
        // An index past the palette: taken as any other palette picture is.
        keeping_indices_ = false;
        picture_.palette = standard_palette;
        start_scaling();
        rows_ = 0;
        for (int y = 0; y < height_; ++y)
            add_row(&indices_[size_t(y) * size_t(width_)]);
    }
    reduce(scaling_->scaler.scaled(), scaling_->placement, options_.dither, picture_);
    out = picture_;
}

void picture_from_image(
    const DecodedImage& decoded, const ReductionOptions& options, PcPicture& out)
{
    const size_t row_bytes = size_t(decoded.width) * (decoded.palette_rgba.empty() ? 4 : 1);
    PictureFromRows rows(decoded.width, decoded.height, decoded.palette_rgba, options);
    for (int y = 0; y < decoded.height; ++y)
        rows.add_row(decoded.pixels.data() + size_t(y) * row_bytes);
    rows.finish(out);
}

std::string program_name_for(const std::string& stem)
{
    std::string name;
    for (const char c : stem) {
        const char u = char(std::toupper(static_cast<unsigned char>(c)));
        if ((u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '-' || u == '_')
            name += u;
        if (name.size() == 8)
            break;
    }
    if (name.empty())
        name = "IMAGE";
    pc::DosName dos;
    if (!pc::dos_name_of_host_file(name + ".PIC", dos))
        name = name.substr(0, 7) + "_"; // CON, PRN, AUX, NUL, COM1, LPT1...
    return name;
}

bool read_whole_file(
    const std::string& path, uint64_t max_bytes, std::vector<uint8_t>& out, std::string& error)
{
    out.clear();
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec))
        return fail(error, path + ": a folder, not a file");
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return fail(error, system_error(path));
    uint8_t buffer[65'536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) {
        if (out.size() + n > max_bytes) {
            std::fclose(f);
            return fail(
                error, path + ": too big (more than " + std::to_string(max_bytes) + " bytes)");
        }
        out.insert(out.end(), buffer, buffer + n);
    }
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed)
        return fail(error, path + ": could not be read");
    return true;
}

// The conversions between the suite's pictures and PNG files. The .PIC side is the system's
// own codec over memory, so what is read is what the programs read and what is written is
// what Save Picture writes. The 4-bit indexed pictures are written with the suite's own
// encoder (host/png_file.h), as every PNG of the suite is; PNG files are read in
// apps/png_decode.cpp, with libpng.
#include "apps/picture_convert.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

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

// The hardware colour nearest to a colour in linear light, for error diffusion: the error it
// leaves is what the neighbours make up, so the distance is taken where light adds up.
int nearest_in_linear_light(const ColourTables& t, const Lanes& c)
{
    // The sixteen distances four at a time, their smallest, and the first that is it.
    Lanes d[4];
    for (int q = 0; q < 4; ++q) {
        const Lanes dr = c[0] - t.hardware_r[q], dg = c[1] - t.hardware_g[q],
                    db = c[2] - t.hardware_b[q];
        // Weighted by each channel's share of brightness, so green errors count most.
        d[q] = 0.2126f * dr * dr + 0.7152f * dg * dg + 0.0722f * db * db;
    }
    const Lanes low = d[0] < d[1] ? d[0] : d[1], high = d[2] < d[3] ? d[2] : d[3];
    const Lanes least = low < high ? low : high;
    const float smallest = std::min(std::min(least[0], least[1]), std::min(least[2], least[3]));
    for (int q = 0;; ++q)
        for (int i = 0; i < 4; ++i)
            if (d[q][i] == smallest)
                return 4 * q + i;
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

// RGBA rows (sRGB, straight alpha) scaled to the placement in linear light over black, one
// row at a time as they are decoded: each row is narrowed to the placement's width at once
// and added into the output rows whose filter takes it, so no more than one source row is
// ever kept, whatever the height. Each output sample sums its taps in the order of the
// source rows, as a whole-picture pass would.
class RowScaler {
public:
    RowScaler(int w, int h, const Placement& p)
        : p_(p)
        , across_(tent_taps(w, p.w))
        , down_(tent_taps(h, p.h))
        , next_tap_(down_.first.begin(), down_.first.end() - 1)
        , row_(size_t(w))
        , narrowed_(size_t(p.w))
        , out_(size_t(p.h) * size_t(p.w))
    {
    }

    // The next row from the top: w pixels of 8-bit RGBA.
    void add_row(const uint8_t* in)
    {
        const ColourTables& t = colour_tables();
        for (size_t x = 0; x < row_.size(); ++x) {
            const Lanes c = { t.linear_of_byte[in[4 * x]], t.linear_of_byte[in[4 * x + 1]],
                t.linear_of_byte[in[4 * x + 2]], 0.0f };
            // An opaque pixel's product with 1 would be itself.
            const uint8_t alpha = in[4 * x + 3];
            row_[x] = alpha == 255 ? c : c * t.alpha_of_byte[alpha];
        }
        const int* first = across_.first.data();
        const int* index = across_.index.data();
        const float* weight = across_.weight.data();
        for (int i = 0; i < p_.w; ++i) {
            // Four taps, a reduction to half, written out; any other count in a loop. Each
            // sum adds its taps in their order either way.
            const int k = first[i], taps = first[i + 1] - k;
            Lanes sum = {};
            if (taps == 4) {
                sum += row_[size_t(index[k])] * weight[k];
                sum += row_[size_t(index[k + 1])] * weight[k + 1];
                sum += row_[size_t(index[k + 2])] * weight[k + 2];
                sum += row_[size_t(index[k + 3])] * weight[k + 3];
            } else {
                for (int n = k; n < k + taps; ++n)
                    sum += row_[size_t(index[n])] * weight[n];
            }
            narrowed_[size_t(i)] = sum;
        }
        // The output rows whose taps reach this row are a run from `done_` on: a tap's source
        // rows only grow, from tap to tap and from output row to output row.
        const int y = row_number_++;
        const auto last_tap = [&](int j) { return down_.first[size_t(j) + 1]; };
        while (done_ < p_.h && next_tap_[size_t(done_)] == last_tap(done_))
            ++done_;
        for (int j = done_; j < p_.h; ++j) {
            int& k = next_tap_[size_t(j)];
            if (k == last_tap(j))
                continue;
            if (down_.index[size_t(k)] > y)
                break;
            Lanes* out = &out_[size_t(j) * size_t(p_.w)];
            for (; k < last_tap(j) && down_.index[size_t(k)] == y; ++k) {
                const float wt = down_.weight[size_t(k)];
                for (int i = 0; i < p_.w; ++i)
                    out[i] += narrowed_[size_t(i)] * wt;
            }
        }
    }

    // The scaled picture, placement rows of placement width, once every row is in.
    std::vector<Lanes> take() { return std::move(out_); }

private:
    Placement p_;
    Taps across_, down_;
    std::vector<int> next_tap_; // per output row: its first tap not yet added
    std::vector<Lanes> row_, narrowed_, out_; // red, green, blue and a spare lane
    int row_number_ = 0;
    int done_ = 0; // output rows before this one have all their taps
};

uint8_t linear_to_byte(float c)
{
    c = std::clamp(c, 0.0f, 1.0f);
    const float s = c <= 0.0031308f ? c * 12.92f : 1.055f * std::pow(c, 1.0f / 2.4f) - 0.055f;
    return uint8_t(std::lround(s * 255.0f));
}

// The scaled picture reduced to the hardware colours into the placement's part of `out`.
void reduce(const std::vector<Lanes>& scaled, const Placement& p, bool dither, PcPicture& out)
{
    // Pixel i of line j, two to a byte with the left one in the high half.
    const auto put = [&](int i, int j, int colour) {
        const int x = p.x + i;
        uint8_t& b = out.page[offset_of(x, p.y + j)];
        b = x & 1 ? uint8_t((b & 0xF0) | colour) : uint8_t((b & 0x0F) | colour << 4);
    };
    if (!dither) {
        for (int j = 0; j < p.h; ++j)
            for (int i = 0; i < p.w; ++i) {
                const Lanes& c = scaled[size_t(j) * size_t(p.w) + size_t(i)];
                put(i, j,
                    nearest_as_seen(
                        linear_to_byte(c[0]), linear_to_byte(c[1]), linear_to_byte(c[2])));
            }
        return;
    }
    // Floyd and Steinberg's weights (7, 3, 5, 1 sixteenths), the rows in alternating
    // directions so the error does not drift one way. A colour that wanders outside what
    // light can be is held at its edge, so a run of white does not pile up error.
    const ColourTables& tables = colour_tables();
    std::vector<Lanes> error_here(static_cast<size_t>(p.w) + 2), error_next(error_here.size());
    for (int j = 0; j < p.h; ++j) {
        const bool left_to_right = j % 2 == 0;
        const int ahead = left_to_right ? 1 : -1;
        // The errors kept at hand: the one carried into the pixel under way (its share of
        // the last pixel's on what the row above left there), and the next row's cells
        // behind, under and ahead of it, each written once it has its three shares, added in
        // the order of the pixels that give them (the cells start at 0).
        Lanes carried = error_here[size_t((left_to_right ? 0 : p.w - 1) + 1)];
        Lanes behind = {}, under = {};
        int i = left_to_right ? 0 : p.w - 1;
        for (int n = 0; n < p.w; ++n, i += ahead) {
            const Lanes sum = scaled[size_t(j) * size_t(p.w) + size_t(i)] + carried;
            // Each channel held within 0 to 1 (the spare lane is 0 and stays so).
            const Lanes above = sum < 0.0f ? Lanes {} : sum;
            const Lanes wanted = 1.0f < above ? Lanes { 1.0f, 1.0f, 1.0f, 1.0f } : above;
            const int colour = nearest_in_linear_light(tables, wanted);
            put(i, j, colour);
            const Lanes e = wanted - tables.hardware_lanes[colour];
            if (n + 1 < p.w)
                carried = error_here[size_t(i + ahead + 1)] + e * (7.0f / 16);
            behind += e * (3.0f / 16);
            error_next[size_t(i - ahead + 1)] = behind;
            under += e * (5.0f / 16);
            behind = under;
            under = Lanes {} + e * (1.0f / 16);
        }
        error_next[size_t(i - ahead + 1)] = behind;
        error_next[size_t(i + 1)] = under;
        std::swap(error_here, error_next);
    }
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
    reduce(scaling_->scaler.take(), scaling_->placement, options_.dither, picture_);
    out = picture_;
}

void picture_from_image(DecodedImage decoded, const ReductionOptions& options, PcPicture& out)
{
    const size_t row_bytes = size_t(decoded.width) * (decoded.palette_rgba.empty() ? 4 : 1);
    PictureFromRows rows(decoded.width, decoded.height, std::move(decoded.palette_rgba), options);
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

// Pixels per second of the drawing core: plot, the thin line, the brush line and hspan, and
// of the shapes: the full-screen Box, the Disc of radius 100 and 1,000 circle previews, each
// beside a plain memory write of the same pixels into the same page.
//
// Measured on the development machine (RelWithDebInfo, one core, loaded):
//   BM_PlainPixelWrite  660 M pixels/s   nibble stores with the address worked out inline
//   BM_Plot             120 M pixels/s   5.5 times slower: bounds, mode tests, tables, pattern
//   BM_ThinLine         130 M pixels/s   5 times slower: plot plus one decision step a pixel
//   BM_BrushLine        119 M pixels/s   5.5 times slower: nine thin lines, no extra cost
//   BM_Hspan            28 to 35 G pixels/s (was 1.6 G before its whole bytes became a
//                                        memset where a pattern row repeats one byte),
//                                        about 3 times slower than BM_PlainRowFill's memset of
//                                        the same rows (100 G pixels/s): the row ends and the
//                                        call cost per row
//   BM_HspanTwoBytePattern  8 to 9.5 G pixels/s   rows of two alternating bytes, stored
//                                        in pairs
//   BM_BoxFullScreen    5.8 us a box     11 G pixels/s (41 us before hspan's memset): hspan's
//                                        rows and 200 tests for a key or a button, 9 times
//                                        BM_PlainRowFill's 0.64 us
//   BM_Disc100          280 us a disc    50 M of its 14,000 pixels/s: 101 circles through
//                                        plot, most pixels written more than once; 25 times
//                                        BM_PlainDisc100's 11 us (1.2 G pixels/s)
//   BM_CirclePreviews   2.4 ms for 1,000 145 M shown pixels/s, 2.4 us a preview of radius 1
//                                        to 100; 8 times BM_PlainCirclePreviews' 0.31 ms
// A whole picture of 64,000 pixels through plot takes about 0.5 ms, the biggest disc 0.3 ms
// and a circle preview a few microseconds: all far inside a frame.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "core/entry.h"
#include "core/paint/paint_main.h"
#include "core/program/program.h"
#include "display/video.h"
#include "draw/brush.h"
#include "draw/line.h"
#include "draw/paint/shapes.h"
#include "draw/pixel.h"
#include "machine/machine.h"

namespace {

void start()
{
    pc::machine_power_on({});
    reset_program_state(PAINT_PROGRAM);
    set_video_mode(9);
    select_pattern(17);
}

// Every pixel of the picture through plot, row by row.
void BM_Plot(benchmark::State& state)
{
    start();
    for (auto _ : state)
        for (int16_t y = 0; y < 200; ++y)
            for (int16_t x = 0; x < 320; ++x) {
                draw.cur_x = x;
                draw.cur_y = y;
                plot();
            }
    state.SetItemsProcessed(state.iterations() * 320 * 200);
}
BENCHMARK(BM_Plot);

// The same pixels as nibble writes straight into the page, no tables.
void BM_PlainPixelWrite(benchmark::State& state)
{
    start();
    uint8_t* page = pc::video_memory();
    for (auto _ : state) {
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 320; ++x) {
                uint8_t& b = page[8192 * (y & 3) + 160 * (y >> 2) + (x >> 1)];
                uint8_t mask = x & 1 ? 0x0F : 0xF0;
                b = uint8_t((b & ~mask) | (0x5A & mask));
            }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 320 * 200);
}
BENCHMARK(BM_PlainPixelWrite);

// 200 diagonal lines across the picture.
void BM_ThinLine(benchmark::State& state)
{
    start();
    int64_t pixels = 0;
    for (auto _ : state)
        for (int16_t i = 0; i < 200; ++i) {
            draw_line(0, i, 319, int16_t(199 - i));
            pixels += 319 + (199 - 2 * i > 0 ? 199 - 2 * i : 2 * i - 199) + 1; // D + E + 1
        }
    state.SetItemsProcessed(pixels);
}
BENCHMARK(BM_ThinLine);

// Horizontal lines with the 3 x 3 square: nine thin lines per stroke.
void BM_BrushLine(benchmark::State& state)
{
    start();
    brush.active_brush = 2;
    brush.brush_on = 1;
    select_brush();
    for (auto _ : state)
        for (int16_t y = 1; y < 199; y += 3)
            draw_line(1, y, 318, y);
    state.SetItemsProcessed(state.iterations() * 66 * 9 * 318);
}
BENCHMARK(BM_BrushLine);

// Whole rows through hspan.
void BM_Hspan(benchmark::State& state)
{
    start();
    for (auto _ : state)
        for (int16_t y = 0; y < 200; ++y)
            hspan(0, y, 319);
    state.SetItemsProcessed(state.iterations() * 320 * 200);
}
BENCHMARK(BM_Hspan);

// The same with pattern 16, whose rows alternate two different bytes (no memset).
void BM_HspanTwoBytePattern(benchmark::State& state)
{
    start();
    select_pattern(16);
    for (auto _ : state)
        for (int16_t y = 0; y < 200; ++y)
            hspan(0, y, 319);
    state.SetItemsProcessed(state.iterations() * 320 * 200);
}
BENCHMARK(BM_HspanTwoBytePattern);

// The same rows as byte stores.
void BM_PlainRowFill(benchmark::State& state)
{
    start();
    uint8_t* page = pc::video_memory();
    for (auto _ : state) {
        for (int y = 0; y < 200; ++y)
            std::memset(page + 8192 * (y & 3) + 160 * (y >> 2), 0x5A, 160);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 320 * 200);
}
BENCHMARK(BM_PlainRowFill);

// The painted pixels of the page as (byte offset, nibble mask) pairs, for the plain writes
// beside a shape: the same pixels, each written once.
struct PagePixel {
    int offset;
    uint8_t mask;
};
std::vector<PagePixel> painted_pixels()
{
    std::vector<PagePixel> found;
    const uint8_t* page = pc::video_memory();
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
            const int offset = 8192 * (y & 3) + 160 * (y >> 2) + (x >> 1);
            const uint8_t mask = x & 1 ? 0x0F : 0xF0;
            if (page[offset] & mask)
                found.push_back({ offset, mask });
        }
    std::memset(pc::video_memory(), 0, pc::VIDEO_BYTES);
    return found;
}

void plain_writes(const std::vector<PagePixel>& pixels, uint8_t value)
{
    uint8_t* page = pc::video_memory();
    for (const PagePixel& p : pixels)
        page[p.offset] = uint8_t((page[p.offset] & ~p.mask) | (value & p.mask));
}

void plain_inverts(const std::vector<PagePixel>& pixels)
{
    uint8_t* page = pc::video_memory();
    for (const PagePixel& p : pixels)
        page[p.offset] ^= p.mask;
}

void anchor_and_pointer(int16_t ax, int16_t ay, int16_t px, int16_t py)
{
    draw.cur_x = ax;
    draw.cur_y = ay;
    draw.end_x = px;
    draw.end_y = py;
}

// The finished Box over the whole picture: 200 rows of hspan, each followed by the test for
// a key or a button that would stop it. BM_PlainRowFill writes the same pixels.
void BM_BoxFullScreen(benchmark::State& state)
{
    start();
    shapes.box_filled = 1;
    for (auto _ : state) {
        anchor_and_pointer(0, 0, 319, 199);
        box_shape();
    }
    state.SetItemsProcessed(state.iterations() * 320 * 200);
}
BENCHMARK(BM_BoxFullScreen);

// The finished Disc of radius 100: 101 circles from the centre out, a test for a key or a
// button before each. Items are the disc's pixels, though the circles write many twice.
void BM_Disc100(benchmark::State& state)
{
    start();
    shapes.disc_filled = 1;
    anchor_and_pointer(160, 100, 260, 100);
    circle_shape();
    const size_t pixels = painted_pixels().size();
    for (auto _ : state) {
        anchor_and_pointer(160, 100, 260, 100);
        circle_shape();
    }
    state.SetItemsProcessed(int64_t(state.iterations() * pixels));
}
BENCHMARK(BM_Disc100);

// The disc's pixels, each written once as a nibble.
void BM_PlainDisc100(benchmark::State& state)
{
    start();
    shapes.disc_filled = 1;
    anchor_and_pointer(160, 100, 260, 100);
    circle_shape();
    const std::vector<PagePixel> disc = painted_pixels();
    for (auto _ : state) {
        plain_writes(disc, 0x5A);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations() * disc.size()));
}
BENCHMARK(BM_PlainDisc100);

// 1,000 circle previews in XOR, as a drag outwards and back draws them: radii 1 to 100 from
// the pointer through the square root, each with its centre pixel.
constexpr int PREVIEWS = 1'000;
constexpr int16_t PREVIEW_RADII = 100;

void BM_CirclePreviews(benchmark::State& state)
{
    start();
    draw.xor_mode = 1;
    int64_t pixels = 0;
    for (int16_t r = 1; r <= PREVIEW_RADII; ++r) {
        anchor_and_pointer(160, 100, int16_t(160 + r), 100);
        circle_shape();
        pixels += int64_t(painted_pixels().size()) * (PREVIEWS / PREVIEW_RADII);
    }
    for (auto _ : state)
        for (int i = 0; i < PREVIEWS; ++i) {
            anchor_and_pointer(160, 100, int16_t(161 + i % PREVIEW_RADII), 100);
            circle_shape();
        }
    state.SetItemsProcessed(state.iterations() * pixels);
}
BENCHMARK(BM_CirclePreviews);

// The pixels the same previews show, each inverted once as a nibble.
void BM_PlainCirclePreviews(benchmark::State& state)
{
    start();
    draw.xor_mode = 1;
    std::vector<std::vector<PagePixel>> previews;
    int64_t pixels = 0;
    for (int16_t r = 1; r <= PREVIEW_RADII; ++r) {
        anchor_and_pointer(160, 100, int16_t(160 + r), 100);
        circle_shape();
        previews.push_back(painted_pixels());
        pixels += int64_t(previews.back().size()) * (PREVIEWS / PREVIEW_RADII);
    }
    for (auto _ : state) {
        for (int i = 0; i < PREVIEWS; ++i)
            plain_inverts(previews[size_t(i % PREVIEW_RADII)]);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * pixels);
}
BENCHMARK(BM_PlainCirclePreviews);

} // namespace

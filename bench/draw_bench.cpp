// Pixels per second of the drawing core: plot, the thin line, the brush line and hspan,
// each beside a plain memory write of the same pixels into the same page.
//
// Measured on the development machine (RelWithDebInfo, one core, loaded):
//   BM_PlainPixelWrite  660 M pixels/s   nibble stores with the address worked out inline
//   BM_Plot             120 M pixels/s   5.5 times slower: bounds, mode tests, tables, pattern
//   BM_ThinLine         130 M pixels/s   5 times slower: plot plus one decision step a pixel
//   BM_BrushLine        119 M pixels/s   5.5 times slower: nine thin lines, no extra cost
//   BM_Hspan            1.6 G pixels/s   2.4 times faster than plain nibble stores (whole
//                                        bytes), 60 times slower than BM_PlainRowFill's
//                                        memset of the same rows (100 G pixels/s)
// A whole picture of 64,000 pixels through plot takes about 0.5 ms, far inside a frame.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>

#include "core/program.h"
#include "display/video.h"
#include "draw/brush.h"
#include "draw/line.h"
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

} // namespace

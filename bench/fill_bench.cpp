// The flood fill beside a plain memset of the same bytes: the whole empty picture, a maze
// of one-pixel corridors, a maze of three-pixel corridors and a pattern fill. Each fill also
// clears the 32 KB mark map and asks the keyboard and the buttons once per span, as it must.
//
// Measured on the development machine (RelWithDebInfo, one core, loaded; medians of five
// runs, which move by half from run to run):
//   BM_PlainMemsetPicture            0.4 to 0.6 us   the picture's 32,000 bytes
//   BM_PlainMemsetPictureAndMarkMap  0.8 to 1.3 us   and the 32 KB mark map cleared
//   BM_FillEmptyPicture              14 to 16 us     (77 us with hspan storing byte by byte
//                                                    and the scans one byte at a time): 200
//                                                    spans, 2.5 ms of virtual time
//   BM_FillEmptyPictureWithPattern   13 to 17 us     the same with pattern 17
//   BM_FillMazeWideCorridors         0.5 to 1.1 ms   99 ms of virtual time
//   BM_FillMazeOnePixelCorridors     1.1 to 1.7 ms   198 ms of virtual time
// So a whole-picture fill costs 25 to 40 memsets of its bytes; in the mazes the cost is per
// span (the scans' set-up, the keyboard and button test), a quarter of it machine calls.
// The virtual time is the keyboard and button test between spans.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "core/entry.h"
#include "core/paint/paint_main.h"
#include "core/program/program.h"
#include "display/data_segment.h"
#include "display/video.h"
#include "draw/paint/fill.h"
#include "draw/pixel.h"
#include "machine/machine.h"

namespace {

constexpr int BANK_BYTES = 8'192, LINE_BYTES = 160, PICTURE_LINES_PER_BANK = 50;

void start()
{
    pc::machine_power_on({});
    reset_program_state(PAINT_PROGRAM);
    set_video_mode(9);
}

void set_pixel(int x, int y, int colour)
{
    uint8_t& b = pc::video_memory()[BANK_BYTES * (y % 4) + LINE_BYTES * (y / 4) + x / 2];
    b = x % 2 ? uint8_t((b & 0xF0) | colour) : uint8_t((b & 0x0F) | (colour << 4));
}

// A perfect maze on a grid of `pitch` pixels: corridors pitch - 1 wide, walls of colour 7
// one pixel thick, carved depth first from the top-left cell with a fixed seed.
void draw_maze(int pitch)
{
    const int columns = 320 / pitch, rows = 200 / pitch;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x)
            set_pixel(x, y, 7);
    const auto open_cell = [pitch](int c, int r) {
        for (int y = r * pitch; y < r * pitch + pitch - 1; ++y)
            for (int x = c * pitch; x < c * pitch + pitch - 1; ++x)
                set_pixel(x, y, 0);
    };
    std::vector<uint8_t> seen(size_t(columns * rows));
    std::vector<std::pair<int, int>> path = { { 0, 0 } };
    seen[0] = 1;
    open_cell(0, 0);
    std::mt19937 random(7);
    while (!path.empty()) {
        auto [c, r] = path.back();
        std::pair<int, int> next[4];
        int n = 0;
        for (auto [dc, dr] : { std::pair { 1, 0 }, { -1, 0 }, { 0, 1 }, { 0, -1 } }) {
            const int nc = c + dc, nr = r + dr;
            if (nc >= 0 && nc < columns && nr >= 0 && nr < rows && !seen[size_t(nr * columns + nc)])
                next[n++] = { nc, nr };
        }
        if (n == 0) {
            path.pop_back();
            continue;
        }
        auto [nc, nr] = next[random() % unsigned(n)];
        seen[size_t(nr * columns + nc)] = 1;
        open_cell(nc, nr);
        // The wall between the two cells.
        for (int i = 0; i < pitch - 1; ++i) {
            if (nc != c)
                set_pixel(std::max(c, nc) * pitch - 1, r * pitch + i, 0);
            else
                set_pixel(c * pitch + i, std::max(r, nr) * pitch - 1, 0);
        }
        path.push_back({ nc, nr });
    }
}

// Fills from (0, 0) with `pattern`, the picture put back from `picture` before each fill
// outside the timing.
void fill_again_and_again(benchmark::State& state, uint16_t pattern)
{
    std::vector<uint8_t> picture(pc::video_memory(), pc::video_memory() + PICTURE_COPY_BYTES);
    select_pattern(pattern);
    uint64_t virtual_ticks = 0, fills = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::memcpy(pc::video_memory(), picture.data(), picture.size());
        const uint64_t start_tick = pc::now();
        state.ResumeTiming();
        flood_fill(0, 0);
        benchmark::ClobberMemory();
        virtual_ticks += pc::now() - start_tick;
        ++fills;
    }
    state.counters["virtual_ms"]
        = benchmark::Counter(double(virtual_ticks) * 1'000.0 / 1'193'182.0 / double(fills));
    state.counters["overflow"] = fill.overflow_count;
}

void BM_FillEmptyPicture(benchmark::State& state)
{
    start();
    fill_again_and_again(state, 5);
}
BENCHMARK(BM_FillEmptyPicture);

void BM_FillEmptyPictureWithPattern(benchmark::State& state)
{
    start();
    fill_again_and_again(state, 17);
}
BENCHMARK(BM_FillEmptyPictureWithPattern);

void BM_FillMazeWideCorridors(benchmark::State& state)
{
    start();
    draw_maze(4);
    fill_again_and_again(state, 5);
}
BENCHMARK(BM_FillMazeWideCorridors);

void BM_FillMazeOnePixelCorridors(benchmark::State& state)
{
    start();
    draw_maze(2);
    fill_again_and_again(state, 5);
}
BENCHMARK(BM_FillMazeOnePixelCorridors);

// The same 32,000 picture bytes (50 lines of 160 bytes in each of the four banks) set by
// memset, and the 32 KB mark map cleared as the fill clears it.
void BM_PlainMemsetPicture(benchmark::State& state)
{
    start();
    for (auto _ : state) {
        for (int bank = 0; bank < 4; ++bank)
            std::memset(
                pc::video_memory() + BANK_BYTES * bank, 0x55, LINE_BYTES * PICTURE_LINES_PER_BANK);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PlainMemsetPicture);

void BM_PlainMemsetPictureAndMarkMap(benchmark::State& state)
{
    start();
    for (auto _ : state) {
        for (int bank = 0; bank < 4; ++bank)
            std::memset(
                pc::video_memory() + BANK_BYTES * bank, 0x55, LINE_BYTES * PICTURE_LINES_PER_BANK);
        std::memset(picture_copy(), 0, PICTURE_COPY_BYTES);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PlainMemsetPictureAndMarkMap);

} // namespace

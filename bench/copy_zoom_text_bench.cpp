// The costs the user waits for in Copy, Zoom and Text: taking and pasting the biggest block
// the buffer holds, redrawing the magnified view (at every pointer move while it is shown),
// and typing a character and taking it back, each beside a plain memory copy of the same
// pixels or cells.
//
// Measured on the development machine (RelWithDebInfo, one core, loaded; medians of five):
//   BM_CaptureBiggestBlock  156 us   300 M pixels/s: get_pixel and a nibble store a pixel
//   BM_PasteBiggestBlock    245 us   190 M pixels/s: a plot a pixel, colour 0 skipped
//   BM_PlainBlockCopy       0.86 us  the same bytes twice with memcpy: 180 and 285 times
//                                    faster, and still nothing a user waits for
//   BM_RefreshZoomView      2.1 us   the 1,000 cells of the view, at every pointer move;
//                                    40 times BM_PlainViewCopy's 0.053 us
//   BM_TypeAndBackspace     0.4 us   a glyph plotted and its cell restored
// The biggest paste takes a quarter of a millisecond, well inside a frame.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>

#include "core/entry.h"
#include "core/paint/paint_main.h"
#include "core/program/program.h"
#include "display/data_segment.h"
#include "display/video.h"
#include "draw/pixel.h"
#include "machine/machine.h"
#include "tools/copy_tool.h"
#include "tools/rubber_band.h"
#include "tools/text_tool.h"
#include "ui/text.h"

namespace {

void start()
{
    pc::machine_power_on({});
    reset_program_state(PAINT_PROGRAM);
    set_video_mode(9);
    // A busy picture: every colour, 0 among them.
    for (uint32_t i = 0; i < PICTURE_COPY_BYTES; ++i)
        pc::video_memory()[i] = uint8_t(i * 37);
    std::memcpy(picture_copy(), pc::video_memory(), PICTURE_COPY_BYTES);
}

// The full width, 145 rows: the biggest block that fits, over menu_copy.
void select_biggest_block()
{
    band.anchor_x = 0;
    band.anchor_y = 0;
    band.end_x = 319;
    band.end_y = 144;
    take_selection();
    reserve_block_buffer();
}

void BM_CaptureBiggestBlock(benchmark::State& state)
{
    start();
    select_biggest_block();
    for (auto _ : state) {
        capture_block();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 320 * 145);
}
BENCHMARK(BM_CaptureBiggestBlock);

void BM_PasteBiggestBlock(benchmark::State& state)
{
    start();
    select_biggest_block();
    capture_block();
    for (auto _ : state) {
        paste_block(0, 40);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 320 * 145);
}
BENCHMARK(BM_PasteBiggestBlock);

// The same rows of the page copied with memcpy, four banks at a time.
void BM_PlainBlockCopy(benchmark::State& state)
{
    start();
    uint8_t* page = pc::video_memory();
    for (auto _ : state) {
        std::memcpy(picture_copy(), page, 145 * 160);
        std::memcpy(page + 8192, picture_copy(), 145 * 160);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 320 * 145);
}
BENCHMARK(BM_PlainBlockCopy);

void BM_RefreshZoomView(benchmark::State& state)
{
    start();
    set_video_mode(1);
    for (auto _ : state) {
        refresh_zoom_view(140, 88);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 40 * 25);
}
BENCHMARK(BM_RefreshZoomView);

// The 2,000 bytes of the view's cells copied with memcpy.
void BM_PlainViewCopy(benchmark::State& state)
{
    start();
    for (auto _ : state) {
        std::memcpy(pc::video_memory(), picture_copy(), 40 * 25 * 2);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 40 * 25);
}
BENCHMARK(BM_PlainViewCopy);

// One character typed and taken back with Backspace.
void BM_TypeAndBackspace(benchmark::State& state)
{
    start();
    select_pattern(15);
    text_tool_state.x_off = 4;
    text_tool_state.y_off = 4;
    text_tool_state.text_cursor = 500;
    for (auto _ : state) {
        type_key('W', 0x11);
        type_key(8, 0x0E);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TypeAndBackspace);

} // namespace

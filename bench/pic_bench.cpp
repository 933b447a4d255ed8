// Saving and loading a picture in the .PIC format, beside the same 320 x 200 picture of 16
// indexed colours encoded and decoded as PNG with libpng in the same run. A save is
// choose_method (four counting passes) and the storing pass; a load is the whole file read
// from memory (header, text block, decompression onto the page). Three kinds of picture:
// one colour, a drawing, noise. Each benchmark reports its own time per operation and,
// as `vs_png`, its ratio to the PNG operation timed right after it.
//
// Figures are in bench/README.md.
#include <benchmark/benchmark.h>
#include <png.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <vector>

#include "bench/picture_kinds.h"
#include "bench/png_baseline.h"
#include "core/entry.h"
#include "core/paint/paint_main.h"
#include "core/program/program.h"
#include "display/video.h"
#include "machine/machine.h"
#include "picfile/pic_codec.h"

namespace {

using namespace png_baseline;

using Bytes = std::vector<uint8_t>;
using Clock = std::chrono::steady_clock;

void start()
{
    pc::machine_power_on({});
    reset_program_state(PAINT_PROGRAM);
    set_video_mode(9);
}

// The page as 200 rows of 160 bytes, two 4-bit pixels each, as PNG keeps them.
Bytes rows_of(const Bytes& page)
{
    Bytes rows(200 * 160);
    for (int y = 0; y < 200; ++y)
        std::memcpy(&rows[size_t(y) * 160], &page[video.row_offset[y]], 160);
    return rows;
}

void report(
    benchmark::State& state, double ours_s, double png_s, size_t pic_bytes, size_t png_bytes)
{
    state.counters["us"] = ours_s * 1e6;
    state.counters["png_us"] = png_s * 1e6;
    state.counters["vs_png"] = ours_s / png_s;
    state.counters["pic_bytes"] = double(pic_bytes);
    state.counters["png_bytes"] = double(png_bytes);
}

void BM_Save(benchmark::State& state)
{
    start();
    const Bytes page = page_of(Kind(state.range(0)));
    Bytes body(32'768);
    auto save = [&] {
        set_whole_region();
        choose_method_for(page.data(), body.data());
        benchmark::DoNotOptimize(body.data());
    };
    for (auto _ : state)
        save();
    const double ours = seconds_per_call(save);
    const Bytes rows = rows_of(page);
    const double png = seconds_per_call([&] { benchmark::DoNotOptimize(png_encode(rows)); });
    report(state, ours, png, 38 + 4 + (pic_codec.method == 0 ? 32'768u : pic_codec.body_length),
        png_encode(rows).size());
}
BENCHMARK(BM_Save)->Arg(ONE_COLOUR)->Arg(DRAWING)->Arg(NOISE)->ArgName("kind");

void BM_Load(benchmark::State& state)
{
    start();
    const Bytes page = page_of(Kind(state.range(0)));
    Bytes body(32'768), back(32'768), file(PIC_FILE_MAX_BYTES);
    PicFileState kept;
    file.resize(
        write_picture_memory(page.data(), standard_palette, kept, body.data(), file.data()));
    auto load = [&] {
        Palette palette;
        if (read_picture_memory(file.data(), file.size(), kept, palette, back.data(), body.data())
            != PIC_READ_OK)
            state.SkipWithError("the file does not load");
        benchmark::DoNotOptimize(back.data());
    };
    for (auto _ : state)
        load();
    const double ours = seconds_per_call(load);
    const Bytes rows = rows_of(page);
    const Bytes png_file = png_encode(rows);
    Bytes png_rows(rows.size());
    const double png = seconds_per_call([&] {
        png_decode(png_file, png_rows);
        benchmark::DoNotOptimize(png_rows.data());
    });
    if (png_rows != rows)
        state.SkipWithError("the PNG does not decode to the picture");
    report(state, ours, png, file.size(), png_file.size());
}
BENCHMARK(BM_Load)->Arg(ONE_COLOUR)->Arg(DRAWING)->Arg(NOISE)->ArgName("kind");

} // namespace

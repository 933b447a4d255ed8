// The main menu's two ways onto the screen: drawn in full (grid lines, 24 labels, key
// letters and three-layer icons) and packed, against restored from menu_copy. Also a whole
// menu-to-picture-and-back round trip of the paint program in virtual time per wall second.
#include <benchmark/benchmark.h>

#include "core/entry.h"
#include "core/paint/main_menu.h"
#include "core/paint/paint_main.h"
#include "core/program/program.h"
#include "display/video.h"
#include "host/headless.h"
#include "machine/machine.h"

namespace {

void start()
{
    pc::machine_power_on({});
    reset_program_state(PAINT_PROGRAM);
    set_video_mode(9);
    program.menu_shown = 1;
}

void BM_MenuGridDrawnAndPacked(benchmark::State& state)
{
    start();
    for (auto _ : state) {
        draw_menu_grid();
        save_menu_area();
    }
}
BENCHMARK(BM_MenuGridDrawnAndPacked);

void BM_MenuGridRestored(benchmark::State& state)
{
    start();
    draw_menu_grid();
    save_menu_area();
    for (auto _ : state)
        restore_menu_area();
}
BENCHMARK(BM_MenuGridRestored);

// Space to the picture and Space back to the menu, one second of virtual time each.
void BM_MenuPictureRoundTrip(benchmark::State& state)
{
    host::HeadlessRunner runner(pictavel_entry);
    runner.run_ms(1'500);
    runner.click(0);
    runner.run_ms(1'000);
    for (auto _ : state) {
        runner.key("Space");
        runner.run_ms(1'000);
        runner.key("Space");
        runner.run_ms(1'000);
    }
    state.counters["virtual_s_per_s"]
        = benchmark::Counter(2.0 * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MenuPictureRoundTrip)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

// What the desktop's easel costs a session that never undoes: the user guide's painting
// script run in-process under the headless runner without the easel and with it, which
// takes the picture at every press and key between changes; and one undo with its redo on a
// full history.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "core/paint/paint_main.h"
#include "host/easel.h"
#include "host/headless.h"

namespace {

std::string guide_script()
{
    std::ifstream in(std::string(PICTAVEL_SOURCE_DIR) + "/docs/guide/painting.txt");
    return { std::istreambuf_iterator<char>(in), {} };
}

void BM_GuidePainting(benchmark::State& state)
{
    const bool easel = state.range(0) != 0;
    const std::string script = guide_script();
    const std::filesystem::path dir
        = std::filesystem::temp_directory_path() / "pictavel_easel_bench";
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir / "disk");
        if (easel)
            host::easel_start();
        else
            host::easel_stop();
        state.ResumeTiming();
        host::HeadlessOptions options;
        options.machine.disk_dir = (dir / "disk").string();
        options.machine.fallback_dir = std::string(PICTAVEL_SOURCE_DIR) + "/assets";
        options.output_dir = dir.string();
        options.undo_key = easel ? host::easel_undo_key : nullptr;
        benchmark::DoNotOptimize(host::run_headless(pictavel_entry, script, options).exit_code);
    }
    host::easel_stop();
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_GuidePainting)->ArgName("easel")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Fifty dots, then undo and redo in turn: each a turn that puts a whole picture back.
void BM_UndoRedo(benchmark::State& state)
{
    host::easel_start();
    host::HeadlessOptions options;
    options.machine.disk_dir = std::filesystem::temp_directory_path().string();
    options.undo_key = host::easel_undo_key;
    host::HeadlessRunner runner(pictavel_entry, options);
    runner.run_ms(1'500);
    runner.click();
    runner.run_ms(500);
    runner.key("p");
    runner.key("Space");
    runner.run_ms(300);
    for (int i = 0; i < host::UNDO_STEPS; ++i) {
        runner.move(10 + 5 * i, 50);
        runner.run_ms(50);
        runner.click();
    }
    runner.run_ms(100);
    bool redo = false;
    for (auto _ : state) {
        runner.undo_key(redo);
        redo = !redo;
        runner.run_ms(5);
    }
    host::easel_stop();
}
BENCHMARK(BM_UndoRedo)->Unit(benchmark::kMicrosecond);

} // namespace

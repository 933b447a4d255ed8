// A whole print of the paint program through the headless runner: "+" and "y" in picture
// mode until the printer has the closing line and has written its page. The counter gives
// the virtual time a print takes, to the end of the 10 ms slice in which the page came out;
// the benchmark's own time is the wall time, run in those slices.
//
// Measured on the development machine (RelWithDebInfo, loaded): 1,070 ms of virtual time
// (1,067 ms in 1 ms slices; the 97,443 bytes through INT 17h at 12 ticks a call make 980 ms
// of it) and 9 to 12 ms of wall time a print, the page's PNG and byte file written
// included. A window runs at the pace of virtual time, so there a print takes 1.07 s.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "core/paint/paint_main.h"
#include "host/headless.h"
#include "machine/machine.h"

namespace {

void BM_PrintFromPictureMode(benchmark::State& state)
{
    const std::filesystem::path dir = std::filesystem::temp_directory_path()
        / ("pictavel_print_bench_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    double virtual_ms = 0;
    {
        host::HeadlessOptions options;
        options.machine.disk_dir = dir.string();
        host::HeadlessRunner runner(pictavel_entry, options);
        runner.run_ms(1'500);
        runner.click(0);
        runner.run_ms(1'000);
        runner.key("Space");
        runner.run_ms(600);
        for (auto _ : state) {
            state.PauseTiming();
            runner.key("+");
            runner.run_ms(600);
            const size_t prints = pc::printer_prints_written();
            state.ResumeTiming();
            runner.key("y");
            const uint64_t start = runner.time_ticks();
            while (pc::printer_prints_written() == prints)
                runner.run_ms(10);
            virtual_ms += double(runner.time_ticks() - start) * 1'000.0 / pc::TIMER_HZ;
        }
    }
    std::filesystem::remove_all(dir);
    state.counters["virtual_ms_per_print"]
        = benchmark::Counter(virtual_ms / double(state.iterations()));
}
BENCHMARK(BM_PrintFromPictureMode)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

// The cost of a slice: switching to the program's context and back, with
// a program that busy-waits on port reads in between; a whole second of virtual time run
// in 60 frame-sized slices as the window does; and the virtual seconds that a program
// polling the tablet covers per wall second under the headless runner.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "core/paint/paint_main.h"
#include "host/headless.h"
#include "host/session.h"

namespace {

void busy_wait()
{
    for (;;)
        pc::port_in(0x3FF);
}

void BM_SliceHandOff(benchmark::State& state)
{
    host::session_start(busy_wait, pc::MachineConfig {});
    uint64_t tick = 0;
    for (auto _ : state)
        host::session_run_until(++tick);
    host::session_end();
}
BENCHMARK(BM_SliceHandOff);

void BM_OneSecondInFrameSlices(benchmark::State& state)
{
    host::session_start(busy_wait, pc::MachineConfig {});
    uint64_t tick = 0;
    for (auto _ : state)
        for (int frame = 0; frame < 60; ++frame)
            host::session_run_until(tick += pc::FRAME_TICKS);
    host::session_end();
    state.counters["virtual_s_per_s"]
        = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_OneSecondInFrameSlices)->Unit(benchmark::kMillisecond)->UseRealTime();

// A program waiting for the stylus: it fires the game port and polls it until both axes
// have timed out, again and again, with the BIOS timer interrupt running, as a tablet wait
// does between readings.
void poll_tablet()
{
    for (;;) {
        pc::port_out(0x201, 0);
        while (pc::port_in(0x201) & 0x03) { }
    }
}

void BM_HeadlessBusyWaitVirtualSeconds(benchmark::State& state)
{
    host::HeadlessOptions options;
    options.machine.time_of_day_ticks = 0;
    options.entry_is_routine = true;
    host::HeadlessRunner runner(poll_tablet, options);
    runner.move(160, 100);
    double virtual_seconds = 0;
    for (auto _ : state) {
        runner.run_ms(1'000);
        virtual_seconds += 1.0;
    }
    state.counters["virtual_s_per_s"]
        = benchmark::Counter(virtual_seconds, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_HeadlessBusyWaitVirtualSeconds)->Unit(benchmark::kMillisecond)->UseRealTime();

// The paint program under whole scripts, as `pictavel --headless --script` runs them but in
// this process, so that no process start-up is counted: a minute at the waiting menu after the
// title, and half a minute of strokes in picture mode (the scripts bench/window_cpu.sh times
// with the process around them).
std::string menu_script() { return "wait 1500\nclick\nwait 60000\n"; }
constexpr double MENU_SCRIPT_SECONDS = 61.5;

std::string drawing_script()
{
    std::string s = "wait 1500\nclick\nwait 300\nkey Space\nwait 300\nmove 40 40\nwait 100\ndown\n";
    for (int i = 0; i < 60; ++i)
        s += "glide " + std::to_string(40 + i * 4) + " 160 250\nglide " + std::to_string(42 + i * 4)
            + " 40 250\n";
    return s + "up\nwait 100\n";
}
constexpr double DRAWING_SCRIPT_SECONDS = 32.3;

void run_script(benchmark::State& state, const std::string& script, double virtual_seconds)
{
    const std::filesystem::path disk = std::filesystem::temp_directory_path()
        / ("pictavel_session_bench_" + std::to_string(getpid()));
    std::filesystem::create_directories(disk);
    host::HeadlessOptions options;
    options.machine.disk_dir = disk.string();
    options.machine.fallback_dir = std::string(PICTAVEL_SOURCE_DIR) + "/assets";
    for (auto _ : state) {
        const host::HeadlessResult result = host::run_headless(pictavel_entry, script, options);
        if (result.exit_code != host::EXIT_STILL_RUNNING)
            state.SkipWithError("the script did not run to its end");
    }
    std::filesystem::remove_all(disk);
    state.counters["virtual_s_per_s"] = benchmark::Counter(
        virtual_seconds * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_HeadlessScriptAtTheMenu(benchmark::State& state)
{
    run_script(state, menu_script(), MENU_SCRIPT_SECONDS);
}
BENCHMARK(BM_HeadlessScriptAtTheMenu)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_HeadlessScriptDrawing(benchmark::State& state)
{
    run_script(state, drawing_script(), DRAWING_SCRIPT_SECONDS);
}
BENCHMARK(BM_HeadlessScriptDrawing)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

// The cost of a slice: handing the baton to the program thread and getting it back, with
// a program that busy-waits on port reads in between; a whole second of virtual time run
// in 60 frame-sized slices as the window does; and the virtual seconds that a program
// polling the tablet covers per wall second under the headless runner.
#include <benchmark/benchmark.h>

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

} // namespace

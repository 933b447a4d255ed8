// The cost of a slice: handing the baton to the program thread and getting it back, with
// a program that busy-waits on port reads in between, and a whole second of virtual time
// run in 60 frame-sized slices as the window does.
#include <benchmark/benchmark.h>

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
}
BENCHMARK(BM_OneSecondInFrameSlices)->Unit(benchmark::kMillisecond);

} // namespace

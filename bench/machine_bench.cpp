// The cost of a machine call, and how much virtual time a program's busy wait covers per
// wall-clock second (the host needs far more than 1: a frame of 1/60 s must take a small
// part of 1/60 s of wall time).
#include <benchmark/benchmark.h>

#include <cstdint>

#include "machine/machine.h"
#include "machine/pc.h"

namespace {

void power_on() { pc::machine_power_on({ .time_of_day_ticks = 0 }); }

void BM_PortInGamePort(benchmark::State& state)
{
    power_on();
    for (auto _ : state)
        benchmark::DoNotOptimize(pc::port_in(0x201));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PortInGamePort);

void BM_PortInUnmapped(benchmark::State& state)
{
    power_on();
    for (auto _ : state)
        benchmark::DoNotOptimize(pc::port_in(0x80));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PortInUnmapped);

// A tablet-style wait: polling the game port with the BIOS timer interrupt running.
// `virtual_seconds` is the rate of virtual time per wall second.
void BM_BusyWaitVirtualSeconds(benchmark::State& state)
{
    power_on();
    pc::game_port_set_stylus(700, 700);
    uint64_t start = pc::now();
    for (auto _ : state) {
        pc::port_out(0x201, 0);
        for (int i = 0; i < 1'000; ++i)
            benchmark::DoNotOptimize(pc::port_in(0x201));
    }
    state.SetItemsProcessed(state.iterations() * 1'001);
    state.counters["virtual_seconds"]
        = benchmark::Counter(double(pc::now() - start) / pc::TIMER_HZ, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BusyWaitVirtualSeconds);

// The click's delay loops: long waits in one machine call each.
void BM_SpeakerToggleAndSample(benchmark::State& state)
{
    power_on();
    int16_t samples[512];
    for (auto _ : state) {
        for (int i = 0; i < 8; ++i) {
            pc::port_out(0x61, 0x00);
            pc::cpu_delay(100);
            pc::port_out(0x61, 0x02);
            pc::cpu_delay(100);
        }
        while (pc::speaker_take_samples(samples, 512, pc::now()) == 512) { }
    }
    state.SetItemsProcessed(state.iterations() * 8);
}
BENCHMARK(BM_SpeakerToggleAndSample);

} // namespace

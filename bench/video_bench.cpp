// What the video chip costs a run: a frame end with and without capture, and rendering the
// last captured frame to RGB (done only when a frame is shown or a shot is taken).
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

#include "machine/devices.h"
#include "machine/machine.h"

namespace {

constexpr uint16_t STATUS_PORT = 0x3DA;
constexpr uint16_t VALUE_PORT = 0x3DE;

void power_on_mode_9(bool capture)
{
    pc::MachineConfig config;
    config.time_of_day_ticks = 0;
    pc::machine_power_on(config);
    pc::disable_interrupts();
    pc::video_set_mode(9);
    std::memset(pc::video_memory(), 0x5A, pc::VIDEO_BYTES);
    pc::video_capture_frames(capture);
}

// One whole frame of virtual time passed in a single delay, so the time is nearly all the
// frame end itself; a split's worth of register writes is made in each frame.
void frame_end(benchmark::State& state, bool capture)
{
    power_on_mode_9(capture);
    for (auto _ : state) {
        for (uint8_t reg = 0x10; reg < 0x20; ++reg) {
            pc::port_out(STATUS_PORT, reg);
            pc::port_out(VALUE_PORT, reg);
        }
        pc::cpu_delay(pc::FRAME_TICKS * 4 / 17);
    }
    benchmark::DoNotOptimize(pc::video_frames_completed());
}

void BM_FrameEndWithoutCapture(benchmark::State& state) { frame_end(state, false); }
void BM_FrameEndWithCapture(benchmark::State& state) { frame_end(state, true); }

void BM_RenderLastFrame(benchmark::State& state)
{
    power_on_mode_9(true);
    for (uint8_t reg = 0x10; reg < 0x20; ++reg) {
        pc::port_out(STATUS_PORT, reg);
        pc::port_out(VALUE_PORT, reg);
    }
    pc::cpu_delay(pc::FRAME_TICKS);
    auto frame = std::make_unique<pc::Frame>();
    for (auto _ : state) {
        pc::video_last_frame(*frame);
        benchmark::DoNotOptimize(frame->rgb[199][319][0]);
    }
}

BENCHMARK(BM_FrameEndWithoutCapture);
BENCHMARK(BM_FrameEndWithCapture);
BENCHMARK(BM_RenderLastFrame);

} // namespace

// A big pictures folder as the user meets it through the headless runner: the storage
// menu's Index paged from the first name to the end, the show's Insert paged from its first
// page to its last (each page a new search that skips to its own names), and the storage
// menu opened beside the folder, for folders of 10 to 10,000 one-colour pictures. Each
// wall time is the program's own work: the keys go in as fast as the program takes them.
//
// Figures are in bench/README.md.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/picture_kinds.h"
#include "core/entry.h"
#include "core/paint/paint_main.h"
#include "display/raster.h"
#include "display/video.h"
#include "host/headless.h"
#include "machine/font.h"
#include "machine/machine.h"
#include "picfile/pic_codec.h"
#include "show/show_main.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int PAGE_NAMES = 12;
constexpr double STEP_MS = 2;
constexpr double MAX_STEP_MS = 32;

// P00000.PIC, P00001.PIC, ...: the name of picture n, in directory order.
std::string picture_name(int n)
{
    char name[16];
    std::snprintf(name, sizeof name, "P%05d", n);
    return name;
}

// A folder of `count` one-colour pictures as the paint program saves them.
struct PictureFolder {
    fs::path dir;
    explicit PictureFolder(int count)
    {
        dir = fs::temp_directory_path()
            / ("pictavel_folder_bench_" + std::to_string(getpid()) + "_" + std::to_string(count));
        fs::remove_all(dir);
        fs::create_directories(dir);
        pc::machine_power_on({});
        reset_program_state(PAINT_PROGRAM);
        set_video_mode(9);
        const std::vector<uint8_t> page = page_of(ONE_COLOUR);
        std::vector<uint8_t> body(32'768), file(PIC_FILE_MAX_BYTES);
        PicFileState kept;
        file.resize(
            write_picture_memory(page.data(), standard_palette, kept, body.data(), file.data()));
        for (int n = 0; n < count; ++n)
            std::ofstream(dir / (picture_name(n) + ".PIC"), std::ios::binary)
                .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    }
    ~PictureFolder() { fs::remove_all(dir); }
};

std::unique_ptr<host::HeadlessRunner> start(host::ProgramEntry entry, const PictureFolder& folder)
{
    host::HeadlessOptions options;
    options.machine.disk_dir = folder.dir.string();
    auto runner = std::make_unique<host::HeadlessRunner>(entry, options);
    runner->run_ms(1'500);
    runner->click(0);
    runner->run_ms(1'000);
    return runner;
}

// `count` presses of `key`, a few at a time so that the BIOS's buffer always has room, each
// batch run until the program has read it; then the last key's work runs out.
void press(host::HeadlessRunner& runner, const char* key, int count)
{
    while (count > 0) {
        const int batch = std::min(count, 8);
        for (int i = 0; i < batch; ++i)
            runner.key(key);
        count -= batch;
        // Steps that grow while the program works, so that the hand-offs between the runner
        // and the program do not swamp its own time.
        for (double step = STEP_MS; pc::keyboard_unread() > 0;
             step = std::min(2 * step, MAX_STEP_MS))
            runner.run_ms(step);
    }
    runner.run_ms(STEP_MS);
}

// Whether picture n's name stands in the grid cell `cell` whose rows start at `top`.
bool shows_name(host::HeadlessRunner& runner, int top, int cell, int n)
{
    const uint8_t* memory = runner.video_memory();
    const std::string text = picture_name(n);
    const int x0 = 79 * (cell % 4), y0 = top + 10 * (cell / 4);
    for (size_t i = 0; i < text.size(); ++i)
        for (int gy = 0; gy < 8; ++gy)
            for (int gx = 0; gx < 8; ++gx) {
                const int x = x0 + 8 * int(i) + gx, y = y0 + gy;
                const uint8_t b = memory[video.row_offset[y] + x / 2];
                const int pixel = x % 2 ? b & 0x0F : b >> 4;
                const bool set = (pc::graphics_font()[uint8_t(text[i]) * 8 + gy] >> (7 - gx)) & 1;
                if (pixel != (set ? 3 : 0))
                    return false;
            }
    return true;
}

// Runs the program until picture n's name stands in its cell of the last page, for at most
// ten virtual seconds: false when it never does.
bool last_page_shown(host::HeadlessRunner& runner, int top, int n)
{
    for (double ms = 0, step = STEP_MS; ms < 10'000;
         ms += step, step = std::min(2 * step, MAX_STEP_MS)) {
        if (shows_name(runner, top, n % PAGE_NAMES, n))
            return true;
        runner.run_ms(step);
    }
    return false;
}

int pages_of(int count) { return (count + PAGE_NAMES - 1) / PAGE_NAMES; }

// I, then C for each further page of `count` pictures, until the last page shows the last
// picture in its grid of rows from `top`: false when it never does.
bool page_to_the_last(host::HeadlessRunner& runner, int top, int count)
{
    press(runner, "I", 1);
    press(runner, "c", pages_of(count) - 1);
    return last_page_shown(runner, top, count - 1);
}

// DOS's directory search alone: a find-first and a find-next for every further name of the
// folder, as the machine answers them, the folder watched or (as in the browser) not, when
// every find-first reads it anew; the time is per name reported.
void BM_DirectorySearchPerName(benchmark::State& state)
{
    const int count = int(state.range(0));
    PictureFolder folder(count);
    pc::disk_watch_folder(state.range(1) != 0);
    pc::machine_power_on({ .disk_dir = folder.dir.string() });
    uint8_t area[43] = {};
    pc::Registers set_area;
    set_area.set_ah(0x1A);
    set_area.pointer = area;
    pc::interrupt(0x21, set_area);
    char pattern[] = "????????.PIC";
    int names = 0;
    for (auto _ : state) {
        pc::Registers r;
        r.set_ah(0x4E);
        r.pointer = reinterpret_cast<uint8_t*>(pattern);
        pc::interrupt(0x21, r);
        while (!r.carry) {
            ++names;
            r = {};
            r.set_ah(0x4F);
            pc::interrupt(0x21, r);
        }
    }
    pc::disk_watch_folder(true);
    if (names != count * int(state.iterations()))
        state.SkipWithError("the search did not report every name");
    state.SetItemsProcessed(names);
    state.counters["ns_per_name"] = benchmark::Counter(
        double(names), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DirectorySearchPerName)
    ->ArgsProduct({ { 10, 1'000, 10'000 }, { 1, 0 } })
    ->ArgNames({ "pictures", "watched" })
    ->Unit(benchmark::kMicrosecond);

// The storage menu's Index from its first page past its last, once an iteration: I, then C
// until the index ends. The last page must show the last picture.
void BM_StorageIndexPagedThrough(benchmark::State& state)
{
    const int count = int(state.range(0));
    PictureFolder folder(count);
    auto runner = start(pictavel_entry, folder);
    runner->key("s");
    runner->run_ms(700);
    const int pages = pages_of(count);
    for (auto _ : state) {
        const auto t0 = Clock::now();
        const bool last_shown = page_to_the_last(*runner, 128, count);
        press(*runner, "c", 1);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
        if (!last_shown)
            state.SkipWithError("the last page does not show the last picture");
    }
    state.counters["pages"] = pages;
}
BENCHMARK(BM_StorageIndexPagedThrough)
    ->Arg(10)
    ->Arg(100)
    ->Arg(1'000)
    ->Arg(10'000)
    ->ArgName("pictures")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);

// The show's Insert from its first page to its last: I, then C for each further page, and
// Esc. Each page searches from the first name and skips to its own.
void BM_ShowInsertPagedThrough(benchmark::State& state)
{
    const int count = int(state.range(0));
    PictureFolder folder(count);
    auto runner = start(slidora_entry, folder);
    const int pages = pages_of(count);
    for (auto _ : state) {
        const auto t0 = Clock::now();
        const bool last_shown = page_to_the_last(*runner, 70, count);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
        if (!last_shown)
            state.SkipWithError("the last page does not show the last picture");
        press(*runner, "Esc", 1);
        runner->run_ms(500);
    }
    state.counters["pages"] = pages;
}
BENCHMARK(BM_ShowInsertPagedThrough)
    ->Arg(10)
    ->Arg(100)
    ->Arg(1'000)
    ->ArgName("pictures")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);

// Store on the tool menu until the storage menu is up, and back: Esc to the picture, Space
// to the menu (untimed).
void BM_StorageMenuOpened(benchmark::State& state)
{
    PictureFolder folder(int(state.range(0)));
    auto runner = start(pictavel_entry, folder);
    for (auto _ : state) {
        const auto t0 = Clock::now();
        press(*runner, "s", 1);
        runner->run_ms(50);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
        press(*runner, "Esc", 1);
        runner->run_ms(300);
        press(*runner, "Space", 1);
        runner->run_ms(300);
    }
}
BENCHMARK(BM_StorageMenuOpened)
    ->Arg(10)
    ->Arg(10'000)
    ->ArgName("pictures")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

} // namespace

// The show's step from one picture to the next: from the end of a picture's wait to the next
// picture whole in video memory, that is read_picture in the show program's way (the last
// picture put back in the new palette, then the file read through DOS from the disk folder
// and decoded over it), for the three kinds of picture of pic_bench.cpp. Each benchmark
// reports the wall time per picture and the virtual time the machine counts for it; the
// window shows the picture at the end of the frame it completes in.
//
// Figures are in bench/README.md.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/picture_kinds.h"
#include "core/entry.h"
#include "display/raster.h"
#include "display/video.h"
#include "machine/machine.h"
#include "picfile/pic_codec.h"
#include "picfile/picture_file.h"
#include "show/show_main.h"

namespace {

using Bytes = std::vector<uint8_t>;

void BM_ShowNextPicture(benchmark::State& state)
{
    const std::filesystem::path disk = std::filesystem::temp_directory_path()
        / ("pictavel_show_bench_" + std::to_string(getpid()));
    std::filesystem::create_directories(disk);
    pc::machine_power_on({ .disk_dir = disk.string() });
    reset_program_state(SHOW_PROGRAM);
    set_video_mode(9);

    // The picture as the paint program saves it.
    const Bytes page = page_of(Kind(state.range(0)));
    Bytes body(32'768), file(PIC_FILE_MAX_BYTES);
    PicFileState kept;
    file.resize(
        write_picture_memory(page.data(), standard_palette, kept, body.data(), file.data()));
    std::ofstream(disk / "SHOWN.PIC", std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));

    uint64_t ticks = 0, pictures = 0;
    for (auto _ : state) {
        const uint64_t start = pc::now();
        read_picture("SHOWN.PIC");
        ticks += pc::now() - start;
        ++pictures;
    }
    for (int y = 0; y < 200; ++y)
        if (std::memcmp(screen() + video.row_offset[y], page.data() + video.row_offset[y], 160))
            state.SkipWithError("the picture is not on the screen");
    state.counters["virtual_ms"] = double(ticks) / double(pictures) * 1'000 / pc::TIMER_HZ;
    state.counters["pic_bytes"] = double(file.size());
    std::filesystem::remove_all(disk);
}
BENCHMARK(BM_ShowNextPicture)->Arg(ONE_COLOUR)->Arg(DRAWING)->Arg(NOISE)->ArgName("kind");

} // namespace

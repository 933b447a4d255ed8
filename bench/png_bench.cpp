// The suite's own PNG encoder (host/png_file.h, host/deflate.h) beside libpng with its
// defaults on the suite's own pictures, each the same picture in the same run: the frames
// its screenshots and shots write (the golden screens of tests/data and the user guide's
// pictures, 320 x 200 RGB, against libpng's simplified writer, which the host used before),
// pictures of 16 indexed colours as pic2png writes them (the two title pictures and the
// one-colour, drawing and noise pictures of picture_kinds.h, 4-bit rows, against libpng's
// full API) and the printer's page of the guide (640 x 400 of eight inks, 4-bit). Each
// reports the bytes of all its pictures and the time of one, ours and libpng's, and the
// ratios (below 1: smaller, faster).
//
// Figures are in bench/README.md.
#include <benchmark/benchmark.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "apps/picture_convert.h"
#include "bench/picture_kinds.h"
#include "bench/png_baseline.h"
#include "core/entry.h"
#include "core/paint/paint_main.h"
#include "display/video.h"
#include "host/png_file.h"
#include "host/png_read.h"
#include "machine/machine.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
const fs::path SOURCE = PICTAVEL_SOURCE_DIR;

// One picture as both encoders take it.
struct Picture {
    uint32_t width = 0, height = 0;
    Bytes rgb; // RGB pictures
    std::vector<host::PngColour> palette; // indexed ones:
    Bytes indices; //   one index a byte, for ours
    Bytes rows; //   packed 4 bits a pixel, for libpng's
};

Picture indexed(
    uint32_t width, uint32_t height, std::vector<host::PngColour> palette, Bytes indices)
{
    Picture p { width, height, {}, std::move(palette), std::move(indices), {} };
    const size_t stride = (width + 1) / 2;
    p.rows.assign(stride * height, 0);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            p.rows[y * stride + x / 2]
                |= uint8_t(p.indices[size_t(y) * width + x] << (x % 2 ? 0 : 4));
    return p;
}

std::vector<Picture> frames()
{
    std::vector<Picture> out;
    for (const char* folder : { "tests/data", "docs/guide" })
        for (const fs::directory_entry& e : fs::directory_iterator(SOURCE / folder)) {
            host::RgbImage image;
            if (e.path().extension() == ".png" && host::read_png(e.path().string(), image)
                && image.width == pc::SCREEN_WIDTH && image.height == pc::SCREEN_HEIGHT)
                out.push_back(
                    { uint32_t(image.width), uint32_t(image.height), image.rgb, {}, {}, {} });
        }
    return out;
}

Picture of(const PcPicture& picture)
{
    std::vector<host::PngColour> palette(16);
    for (size_t i = 0; i < 16; ++i) {
        const uint32_t rgb = hardware_rgb(picture.palette[i]);
        palette[i] = { uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb) };
    }
    Bytes indices;
    for (int y = 0; y < PICTURE_HEIGHT; ++y)
        for (int x = 0; x < PICTURE_WIDTH; ++x)
            indices.push_back(uint8_t(picture_index(picture, x, y)));
    return indexed(PICTURE_WIDTH, PICTURE_HEIGHT, palette, indices);
}

std::vector<Picture> sixteen_colour_pictures()
{
    std::vector<Picture> out;
    for (const char* title : { "assets/pvtitle", "assets/pstitle" }) {
        std::ifstream in(SOURCE / title, std::ios::binary);
        const Bytes file((std::istreambuf_iterator<char>(in)), {});
        PcPicture picture;
        std::string error;
        if (read_picture_file(file, picture, error))
            out.push_back(of(picture));
    }
    pc::machine_power_on({});
    reset_program_state(PAINT_PROGRAM);
    set_video_mode(9);
    for (Kind kind : { ONE_COLOUR, DRAWING, NOISE }) {
        PcPicture picture;
        const Bytes page = page_of(kind);
        std::copy(page.begin(), page.end(), picture.page.begin());
        for (size_t i = 0; i < 16; ++i)
            picture.palette[i] = uint8_t(i);
        out.push_back(of(picture));
    }
    return out;
}

std::vector<Picture> print_page()
{
    host::RgbImage page;
    if (!host::read_png((SOURCE / "docs/guide/print.png").string(), page))
        return {};
    std::vector<host::PngColour> inks;
    std::map<host::PngColour, uint8_t> ink_of;
    for (int i = 0; i < 8; ++i) {
        inks.push_back(
            { uint8_t(i & 1 ? 255 : 0), uint8_t(i & 2 ? 255 : 0), uint8_t(i & 4 ? 255 : 0) });
        ink_of[inks.back()] = uint8_t(i);
    }
    Bytes dots;
    for (size_t at = 0; at < page.rgb.size(); at += 3)
        dots.push_back(ink_of[{ page.rgb[at], page.rgb[at + 1], page.rgb[at + 2] }]);
    return { indexed(uint32_t(page.width), uint32_t(page.height), inks, dots) };
}

Bytes ours(const Picture& p)
{
    return p.rgb.empty() ? host::encode_indexed_png(p.width, p.height, p.palette, p.indices)
                         : host::encode_rgb_png(p.width, p.height, p.rgb);
}

Bytes libpngs(const Picture& p)
{
    if (!p.rgb.empty())
        return png_baseline::png_encode_rgb(p.width, p.height, p.rgb.data());
    std::vector<png_color> palette;
    for (const host::PngColour& c : p.palette)
        palette.push_back({ c[0], c[1], c[2] });
    return png_baseline::png_encode_indexed(p.width, p.height, 4, palette, p.rows);
}

void BM_PngEncode(benchmark::State& state)
{
    const std::vector<Picture> pictures = state.range(0) == 0 ? frames()
        : state.range(0) == 1                                 ? sixteen_colour_pictures()
                                                              : print_page();
    if (pictures.empty()) {
        state.SkipWithError("the suite's pictures were not found");
        return;
    }
    size_t bytes = 0, libpng_bytes = 0;
    for (const Picture& p : pictures) {
        bytes += ours(p).size();
        libpng_bytes += libpngs(p).size();
    }
    auto run_ours = [&] {
        for (const Picture& p : pictures)
            benchmark::DoNotOptimize(ours(p));
    };
    for (auto _ : state)
        run_ours();
    const double n = double(pictures.size());
    const double ours_s = png_baseline::seconds_per_call(run_ours) / n;
    const double libpng_s = png_baseline::seconds_per_call([&] {
        for (const Picture& p : pictures)
            benchmark::DoNotOptimize(libpngs(p));
    }) / n;
    state.counters["pictures"] = n;
    state.counters["bytes"] = double(bytes);
    state.counters["libpng_bytes"] = double(libpng_bytes);
    state.counters["bytes_vs_libpng"] = double(bytes) / double(libpng_bytes);
    state.counters["ms"] = ours_s * 1e3;
    state.counters["libpng_ms"] = libpng_s * 1e3;
    state.counters["vs_libpng"] = ours_s / libpng_s;
}
BENCHMARK(BM_PngEncode)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->ArgName("frames0_sixteen1_print2")
    ->Unit(benchmark::kMillisecond);

} // namespace

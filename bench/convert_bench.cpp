// The picture tools' conversions of 100 pictures each way, beside plain libpng doing its
// part of the same work on the same pictures in the same run: pic2png's (a .PIC file read
// with the codec and written as an indexed PNG) against libpng encoding the pictures' rows;
// png2pic's of those PNGs back (their indices kept, the .PIC file written as Save writes
// it) and of 100 photographs of 640 x 480 in RGB (scaled, reduced with error diffusion,
// written), each against libpng decoding the same PNG files; and png2pic's own work on the
// photographs once they are decoded, against the same decoding. `vs_libpng` is the ratio.
//
// Figures are in bench/README.md.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "apps/picture_convert.h"
#include "bench/png_baseline.h"
#include "host/png_file.h"

namespace {

using Bytes = std::vector<uint8_t>;
constexpr int PICTURES = 100;

// A hundred drawings of their own: a sky, hills, discs and boxes in random places and
// colours, some dithered texture, each in a palette of its own.
std::vector<PcPicture> drawings()
{
    std::mt19937 random(7);
    std::vector<PcPicture> pictures(PICTURES);
    for (PcPicture& p : pictures) {
        for (int i = 0; i < 16; ++i)
            p.palette[size_t(i)] = uint8_t(random() % 16);
        const int sky = int(random() % 16), ground = int(random() % 16);
        const int horizon = 80 + int(random() % 60);
        struct Shape {
            int x, y, r, colour;
            bool disc;
        };
        std::vector<Shape> shapes;
        for (int s = 0; s < 12; ++s)
            shapes.push_back({ int(random() % 320), int(random() % 200), 5 + int(random() % 40),
                int(random() % 16), random() % 2 == 0 });
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 320; ++x) {
                int c = y < horizon + int(10 * std::sin(x / 23.0)) ? sky : ground;
                if (y > horizon && (x + y) % 7 == 0)
                    c = (c + 1) % 16;
                for (const Shape& s : shapes) {
                    const int dx = x - s.x, dy = y - s.y;
                    if (s.disc ? dx * dx + dy * dy < s.r * s.r
                               : std::abs(dx) < s.r && std::abs(dy) < s.r / 2)
                        c = s.colour;
                }
                set_picture_index(p, x, y, c);
            }
    }
    return pictures;
}

// A photograph-like RGB picture: smooth light, a gradient sky, a sun, textured ground.
Bytes photograph(int n)
{
    const int w = 640, h = 480;
    std::vector<uint8_t> rgb(size_t(w) * h * 3);
    std::mt19937 random { uint32_t(n) };
    const double sun_x = double(random() % w), sun_y = double(random() % (h / 2));
    const double hue = double(random() % 100) / 100.0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &rgb[(size_t(y) * w + size_t(x)) * 3];
            const double t = double(y) / h;
            double r = 0.3 + 0.5 * t, g = 0.5 + 0.3 * t * hue, b = 1.0 - 0.6 * t;
            if (y > h / 2) {
                const double grain = double(random() % 64) / 255.0;
                r = 0.2 + hue * 0.3 + grain;
                g = 0.5 - hue * 0.2 + grain;
                b = 0.15 + grain;
            }
            if (std::hypot(x - sun_x, y - sun_y) < 40) {
                r = 1.0;
                g = 0.9;
                b = 0.3;
            }
            p[0] = uint8_t(std::lround(255 * std::min(r, 1.0)));
            p[1] = uint8_t(std::lround(255 * std::min(g, 1.0)));
            p[2] = uint8_t(std::lround(255 * std::min(b, 1.0)));
        }
    Bytes file;
    host::encode_png({ w, h, rgb }, file);
    return file;
}

// Plain libpng decoding any PNG into RGBA, as a program that only wants its pixels would.
void libpng_decode(const Bytes& file, Bytes& rgba)
{
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    png_image_begin_read_from_memory(&image, file.data(), file.size());
    image.format = PNG_FORMAT_RGBA;
    rgba.resize(PNG_IMAGE_SIZE(image));
    png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr);
}

// The picture's rows as PNG keeps them: 160 bytes, two 4-bit pixels each.
Bytes rows_of(const PcPicture& p)
{
    Bytes rows(200 * 160);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; x += 2)
            rows[size_t(y) * 160 + size_t(x / 2)]
                = uint8_t(picture_index(p, x, y) << 4 | picture_index(p, x + 1, y));
    return rows;
}

void report(benchmark::State& state, double ours_s, double libpng_s)
{
    state.counters["ms_per_100"] = ours_s * 1e3;
    state.counters["libpng_ms_per_100"] = libpng_s * 1e3;
    state.counters["vs_libpng"] = ours_s / libpng_s;
}

// Times `ours` as the benchmark's iterations and beside libpng decoding `pngs`.
template <typename Ours>
void against_libpng_decoding(
    benchmark::State& state, const Ours& ours, const std::vector<Bytes>& pngs)
{
    for (auto _ : state)
        ours();
    const double ours_s = png_baseline::seconds_per_call(ours);
    Bytes rgba;
    const double libpng_s = png_baseline::seconds_per_call([&] {
        for (const Bytes& png : pngs) {
            libpng_decode(png, rgba);
            benchmark::DoNotOptimize(rgba.data());
        }
    });
    report(state, ours_s, libpng_s);
}

void BM_PicToPng(benchmark::State& state)
{
    const std::vector<PcPicture> pictures = drawings();
    std::vector<Bytes> files, rows;
    for (const PcPicture& p : pictures) {
        files.push_back(pic_file_bytes(p));
        rows.push_back(rows_of(p));
    }
    auto ours = [&] {
        for (const Bytes& file : files) {
            PcPicture p;
            std::string error;
            if (!read_picture_file(file, p, error))
                state.SkipWithError("a picture does not read");
            benchmark::DoNotOptimize(picture_png_bytes(p));
        }
    };
    for (auto _ : state)
        ours();
    const double ours_s = png_baseline::seconds_per_call(ours);
    const double libpng_s = png_baseline::seconds_per_call([&] {
        for (const Bytes& r : rows)
            benchmark::DoNotOptimize(png_baseline::png_encode(r));
    });
    report(state, ours_s, libpng_s);
}
BENCHMARK(BM_PicToPng)->Unit(benchmark::kMillisecond);

void BM_PngToPic(benchmark::State& state)
{
    // 0: the PNGs pic2png makes of the drawings; 1: photographs of 640 x 480 in RGB.
    std::vector<Bytes> pngs;
    if (state.range(0) == 0) {
        for (const PcPicture& p : drawings())
            pngs.push_back(picture_png_bytes(p));
    } else {
        for (int n = 0; n < PICTURES; ++n)
            pngs.push_back(photograph(n));
    }
    auto ours = [&] {
        for (const Bytes& png : pngs) {
            PcPicture p;
            std::string error;
            if (!picture_from_png(png, {}, p, error))
                state.SkipWithError("a PNG does not convert");
            benchmark::DoNotOptimize(pic_file_bytes(p));
        }
    };
    against_libpng_decoding(state, ours, pngs);
}
BENCHMARK(BM_PngToPic)->Arg(0)->Arg(1)->ArgName("photographs")->Unit(benchmark::kMillisecond);

// png2pic's own work on the photographs, apart from reading the PNG: the decoded pixels
// scaled in linear light, reduced with error diffusion and written as a .PIC file, beside
// libpng decoding the same PNG files.
void BM_PhotographOwnWork(benchmark::State& state)
{
    std::vector<Bytes> pngs;
    std::vector<DecodedImage> decoded;
    for (int n = 0; n < PICTURES; ++n) {
        pngs.push_back(photograph(n));
        DecodedImage image;
        libpng_decode(pngs.back(), image.pixels);
        image.width = 640;
        image.height = 480;
        decoded.push_back(std::move(image));
    }
    auto ours = [&] {
        for (const DecodedImage& image : decoded) {
            PcPicture p;
            picture_from_image(image, {}, p);
            benchmark::DoNotOptimize(pic_file_bytes(p));
        }
    };
    against_libpng_decoding(state, ours, pngs);
}
BENCHMARK(BM_PhotographOwnWork)->Unit(benchmark::kMillisecond);

} // namespace

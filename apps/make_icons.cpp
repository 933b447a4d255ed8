// Draws the suite's icon: the painter's palette and brush of the paint program's title
// picture, drawn by the suite's own drawing code (apps/title_pictures), cut out on its
// black ground and scaled as the monitor showed it (each line 1.2 pixels tall) to the
// usual icon sizes. `make_icons DIR` writes DIR/NxN/pictavel.png for N = 16, 32, 48, 64,
// 128 and 256; the build makes them, and the install puts them into the icon theme.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "apps/picture_convert.h"
#include "apps/title_pictures.h"
#include "host/png_file.h"

namespace {

// The palette and the brush in the title: picture pixels x 14..149, lines 55..167, which
// the monitor showed square (136 pixels wide, 113 lines of 1.2 pixels). The drawing stands
// on colour 0, and the palette's thumb hole is colour 1, the title's background: both are
// where the icon is transparent.
constexpr int CROP_X = 14, CROP_Y = 55, CROP_W = 136, CROP_H = 113;
constexpr int SIZES[] = { 16, 32, 48, 64, 128, 256 };

uint8_t memory[pc::VIDEO_BYTES];
PcPicture picture;

double linear(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }
double encoded(double c)
{
    c = std::clamp(c, 0.0, 1.0);
    return c <= 0.0031308 ? c * 12.92 : 1.055 * std::pow(c, 1 / 2.4) - 0.055;
}

// The crop as a size x size RGBA icon: each icon pixel averages, in linear light, the part
// of the picture it covers, colours 0 and 1 being transparent.
std::vector<uint8_t> icon(int size)
{
    std::vector<uint8_t> rgba(size_t(size) * size_t(size) * 4);
    // One icon pixel spans this many picture pixels across and lines down.
    const double across = double(CROP_W) / size, down = double(CROP_H) / size;
    for (int v = 0; v < size; ++v)
        for (int u = 0; u < size; ++u) {
            double sum[4] = {};
            const double x0 = u * across, x1 = x0 + across, y0 = v * down, y1 = y0 + down;
            for (int y = int(y0); y < int(std::ceil(y1)); ++y)
                for (int x = int(x0); x < int(std::ceil(x1)); ++x) {
                    const double w = (std::min(x1, x + 1.0) - std::max(x0, double(x)))
                        * (std::min(y1, y + 1.0) - std::max(y0, double(y)));
                    const int index = picture_index(picture, CROP_X + x, CROP_Y + y);
                    if (index <= 1 || w <= 0)
                        continue;
                    const uint32_t rgb = hardware_rgb(uint8_t(index));
                    sum[0] += w * linear((rgb >> 16) / 255.0);
                    sum[1] += w * linear(((rgb >> 8) & 0xFF) / 255.0);
                    sum[2] += w * linear((rgb & 0xFF) / 255.0);
                    sum[3] += w;
                }
            uint8_t* out = &rgba[(size_t(v) * size_t(size) + size_t(u)) * 4];
            const double alpha = sum[3] / (across * down);
            for (int c = 0; c < 3; ++c)
                out[c] = sum[3] > 0 ? uint8_t(std::lround(255 * encoded(sum[c] / sum[3]))) : 0;
            out[3] = uint8_t(std::lround(255 * std::min(alpha, 1.0)));
        }
    return rgba;
}

bool write_rgba_png(const std::string& path, int size, const std::vector<uint8_t>& rgba)
{
    const std::vector<uint8_t> file = host::encode_rgba_png(uint32_t(size), uint32_t(size), rgba);
    std::string error = "cannot encode the icon";
    if (file.empty() || !pc::write_file_whole(path, file, error)) {
        std::fprintf(stderr, "make_icons: %s: %s\n", path.c_str(), error.c_str());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string dir = argc > 1 ? argv[1] : ".";
    if (!render_title(PAINT_TITLE, TITLE_DRAWING, memory)) {
        std::fprintf(stderr, "make_icons: drawing the title did not finish\n");
        return 1;
    }
    std::memcpy(picture.page.data(), memory, PAGE_BYTES);
    for (const int size : SIZES) {
        const std::string folder = dir + "/" + std::to_string(size) + "x" + std::to_string(size);
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        if (!write_rgba_png(folder + "/pictavel.png", size, icon(size)))
            return 1;
    }
    return 0;
}

// Writes the two title pictures (apps/title_pictures) as screen dumps: `make_titles DIR`
// writes DIR/pvtitle (the paint program's) and DIR/pstitle (the picture show's); with --png
// it also writes a PNG of each beside it to look at. Both are drawn with the standard
// palette, which is what the programs show them with.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "apps/title_pictures.h"
#include "host/png_file.h"
#include "picfile/screen_dump.h"

namespace {

bool write_dump(const std::string& path, const uint8_t* memory)
{
    std::ofstream out(path, std::ios::binary);
    const uint8_t header[SCREEN_DUMP_HEADER_BYTES]
        = { SCREEN_DUMP_MARKER, 0x00, 0xB8, 0x00, 0x00, 0x00, 0x80 };
    out.write(reinterpret_cast<const char*>(header), sizeof header);
    out.write(reinterpret_cast<const char*>(memory), pc::VIDEO_BYTES);
    const char end = char(SCREEN_DUMP_END);
    out.write(&end, 1);
    return bool(out);
}

// The 16 standard colours, as the monitor shows them (colour 6 is brown).
void to_frame(const uint8_t* memory, pc::Frame& frame)
{
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
            const uint8_t b = memory[8192 * (y % 4) + 160 * (y / 4) + x / 2];
            const int c = x % 2 ? b & 0x0F : b >> 4;
            const int i = (c & 8) ? 0x55 : 0;
            int r = (c & 4) ? 0xAA + i : i, g = (c & 2) ? 0xAA + i : i, bl = (c & 1) ? 0xAA + i : i;
            if (c == 6)
                g = 0x55;
            frame.rgb[y][x][0] = uint8_t(r);
            frame.rgb[y][x][1] = uint8_t(g);
            frame.rgb[y][x][2] = uint8_t(bl);
        }
}

uint8_t memory[pc::VIDEO_BYTES];
pc::Frame frame;

bool make(const TitlePicture& title, const std::string& dir, bool png)
{
    const std::string path = dir + "/" + title.file;
    if (!render_title(title, TITLE_ALL_LAYERS, memory)) {
        std::fprintf(stderr, "make_titles: drawing %s did not finish\n", path.c_str());
        return false;
    }
    if (!write_dump(path, memory)) {
        std::fprintf(stderr, "make_titles: cannot write %s\n", path.c_str());
        return false;
    }
    if (png) {
        to_frame(memory, frame);
        host::write_frame_png(path + ".png", frame);
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    std::string dir = ".";
    bool png = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--png") == 0)
            png = true;
        else
            dir = argv[i];
    }
    const bool ok = make(PAINT_TITLE, dir, png) && make(SHOW_TITLE, dir, png);
    return ok ? 0 : 1;
}

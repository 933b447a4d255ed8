// Writes the two title pictures (apps/title_pictures) as screen dumps: `make_titles DIR`
// writes DIR/pvtitle (the paint program's) and DIR/pstitle (the picture show's); with --png
// it also writes a PNG of each beside it to look at. Both are drawn with the standard
// palette, which is what the programs show them with.
#include <cstdio>
#include <cstring>
#include <string>

#include "apps/picture_convert.h"
#include "apps/title_pictures.h"

namespace {

uint8_t memory[pc::VIDEO_BYTES];
PcPicture picture;

bool make(const TitlePicture& title, const std::string& dir, bool png)
{
    const std::string path = dir + "/" + title.file;
    if (!render_title(title, TITLE_ALL_LAYERS, memory)) {
        std::fprintf(stderr, "make_titles: drawing %s did not finish\n", path.c_str());
        return false;
    }
    std::memcpy(picture.page.data(), memory, PAGE_BYTES);
    std::string error;
    if (!pc::write_file_whole(path, screen_dump_bytes(picture), error)
        || (png && !pc::write_file_whole(path + ".png", picture_png_bytes(picture), error))) {
        std::fprintf(stderr, "make_titles: %s\n", error.c_str());
        return false;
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

// `png_samples DIR`: writes DIR/NAME.png for every sample of png_samples.h and beside it
// DIR/NAME.rgba, its width and height (32 bits each, lowest byte first) and the RGBA pixels
// it must show, for tests/host/png_pixels.py. Exit code 0: all written.
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "tests/host/png_samples.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: png_samples DIR\n");
        return 2;
    }
    std::filesystem::create_directories(argv[1]);
    for (const png_samples::Sample& s : png_samples::all()) {
        const std::string base = std::string(argv[1]) + "/" + s.name;
        std::ofstream png(base + ".png", std::ios::binary);
        png.write(reinterpret_cast<const char*>(s.png.data()), std::streamsize(s.png.size()));
        std::ofstream rgba(base + ".rgba", std::ios::binary);
        for (uint32_t v : { s.width, s.height })
            for (int shift = 0; shift < 32; shift += 8)
                rgba.put(char(v >> shift));
        rgba.write(reinterpret_cast<const char*>(s.rgba.data()), std::streamsize(s.rgba.size()));
        if (!png || !rgba) {
            std::fprintf(stderr, "png_samples: cannot write %s\n", base.c_str());
            return 1;
        }
    }
    return 0;
}

// png2pic: any PNG picture as a picture of the suite. Each PNG is scaled for the 4:3 screen
// and reduced to the 16 hardware colours, with error diffusion unless --no-dither, and
// written as the .PIC file the paint program's Save writes for that picture, under a name
// the programs can load; with --dump as a screen dump instead.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <set>

#include "apps/convert_tool.h"
#include "apps/picture_convert.h"

namespace {

constexpr const char* HELP
    = "Writes each PNG picture (of any size, colour type and bit depth) as a picture of\n"
      "the suite, beside it or in DIR: scaled to the 320 x 200 screen as the monitor shows\n"
      "it, 4:3, centred on black where its shape leaves room (a PNG of 8:5, such as\n"
      "320 x 200, fills the screen pixel for pixel), reduced to the 16 hardware colours.\n"
      "The file is named after the PNG as the programs name files: at most 8 letters,\n"
      "digits, - and _, in capitals, with .PIC (photo.png becomes PHOTO.PIC); it loads in\n"
      "the paint program's storage menu and in the picture show.\n"
      "\n"
      "Options:\n"
      "  -o DIR        write the pictures into DIR (made if missing), such as the\n"
      "                pictures folder of the suite\n"
      "  --no-dither   each pixel the nearest of the 16 colours, without error diffusion\n"
      "  --stretch     fill the whole screen whatever the PNG's shape\n"
      "  --dump        write a screen dump NAME (no extension, no palette) instead, as\n"
      "                the title pictures and the scratch picture PICTURE are\n"
      "  --help        this text\n"
      "  --version     the version\n"
      "\n"
      "A PNG of up to 100 million pixels is taken (an interlaced one up to 4096 x 4096).\n"
      "A file that is no PNG picture gets a one-line message; the exit code is then 1\n"
      "(2 for a bad command line, 71 when memory ran out, 0 when every picture was\n"
      "converted).\n";

struct Png2PicOptions {
    ReductionOptions reduction;
    bool dump = false;
};

std::string upper(std::string s)
{
    for (char& c : s)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

} // namespace

int main(int argc, char** argv)
{
    Png2PicOptions options;
    std::string stem_asked; // the file name of the PNG being converted, without extension
    // Names written in this run, folder and name in capitals: the disk's names are
    // case-blind, so a second photo.png from elsewhere must not replace the first.
    std::set<std::string> written;
    ConvertTool tool;
    tool.name = "png2pic";
    tool.usage = "[OPTION]... IMAGE.png...";
    tool.help = HELP;
    tool.max_input_bytes = 0; // each PNG is read as it is decoded
    tool.option = [&](const std::string& arg, const char*, bool&, std::string&) {
        if (arg == "--no-dither")
            options.reduction.dither = false;
        else if (arg == "--stretch")
            options.reduction.stretch = true;
        else if (arg == "--dump")
            options.dump = true;
        else
            return 0;
        return 1;
    };
    tool.convert_file = [&](const std::string& path, Converted& out, std::string& error) {
        PcPicture picture;
        if (!picture_from_png_file(path, options.reduction, picture, error))
            return false;
        stem_asked = std::filesystem::path(path).stem().string();
        out.name = program_name_for(stem_asked);
        if (!options.dump)
            out.name += ".PIC";
        out.bytes = options.dump ? screen_dump_bytes(picture) : pic_file_bytes(picture);
        return true;
    };
    tool.place = [&](const std::string& dir, Converted& out) {
        // A name already taken in this run gets a number in its last places: PHOTO2.PIC.
        const std::string extension = options.dump ? "" : ".PIC";
        const std::string stem = out.name.substr(0, out.name.size() - extension.size());
        for (int n = 2; written.count(upper(dir) + "/" + out.name) && n < 100; ++n) {
            const std::string number = std::to_string(n);
            out.name = stem.substr(0, 8 - number.size()) + number + extension;
        }
        written.insert(upper(dir) + "/" + out.name);
        if (upper(stem_asked) + extension != out.name)
            out.note = stem_asked + ": written as " + out.name + ", a name the programs can load";
        // A file of that name in another case is the one the programs see: it is replaced.
        std::filesystem::path target = std::filesystem::path(dir) / out.name;
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
            if (upper(entry.path().filename().string()) == out.name)
                target = entry.path();
        return target.string();
    };
    return run_convert_tool(argc, argv, tool);
}

// png2pic: any PNG picture as a picture of the suite. Each PNG is scaled for the 4:3 screen
// and reduced to the 16 hardware colours, with error diffusion unless --no-dither, and
// written as the .PIC file the paint program's Save writes for that picture, under a name
// the programs can load; with --dump as a screen dump instead.
#include <algorithm>
#include <cctype>
#include <filesystem>

#include "apps/convert_tool.h"
#include "apps/picture_convert.h"
#include "machine/disk.h"

namespace {

// Turns PNG files into suite pictures from the command line. main fills a ConvertTool with
// callbacks and hands it to run_convert_tool, which drives the work. The callbacks share one
// options object by reference: the option callback sets it, while converting and renaming read it,
// so the options must be parsed before the first file is converted. Converting yields a name, the
// bytes and perhaps a note; renaming makes a numbered variant of such a name.
constexpr const char* HELP
    = "Writes each PNG picture (of any size, colour type and bit depth) as a picture of\n"
      "the suite, beside it or in DIR: scaled to the 320 x 200 screen as the monitor shows\n"
      "it, 4:3, centred on black where its shape leaves room (a PNG of 8:5, such as\n"
      "320 x 200, fills the screen pixel for pixel), reduced to the 16 hardware colours.\n"
      "The file is named after the PNG as the programs name files: at most 8 letters,\n"
      "digits, - and _, in capitals, with .PIC (photo.png becomes PHOTO.PIC); it loads in\n"
      "the paint program's storage menu and in the picture show. Two PNGs of one name\n"
      "get names of their own (PHOTO.PIC, PHOTO2.PIC); a file that was there before is\n"
      "kept, and that PNG not written, unless --force is given.\n"
      "\n"
      "Options:\n"
      "  -o DIR        write the pictures into DIR (made if missing), such as the\n"
      "                pictures folder of the suite\n"
      "  --no-dither   each pixel the nearest of the 16 colours, without error diffusion\n"
      "  --stretch     fill the whole screen whatever the PNG's shape\n"
      "  --dump        write a screen dump NAME (no extension, no palette) instead, as\n"
      "                the title pictures and the scratch picture PICTURE are\n"
      "  -f, --force   replace a file of that name (in any case) that was there before\n"
      "  --help        this text\n"
      "  --version     the version\n"
      "\n"
      "A PNG of up to 100 million pixels is taken (an interlaced one up to 4096 x 4096).\n"
      "A file that is no PNG picture gets a one-line message; the exit code is then 1\n"
      "(2 for a bad command line, 71 when memory ran out, 0 when every picture was\n"
      "converted).\n";

// Each flag only moves a setting away from its default, so the flags may come in any order and be
// repeated.
struct Png2PicOptions {
    ReductionOptions reduction;
    bool dump = false;
};

std::string upper(std::string s)
{
    // The cast matters: toupper is undefined for a negative value, which a plain char of an
    // accented letter can be.
    for (char& c : s)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

} // namespace

int main(int argc, char** argv)
{
    Png2PicOptions options;
    ConvertTool tool;
    tool.name = "png2pic";
    tool.usage = "[OPTION]... IMAGE.png...";
    tool.help = HELP;
    tool.max_input_bytes = 0; // each PNG is read as it is decoded
    tool.dos_names = true;
    // Returns 1 for an argument it has taken and 0 for one it doesn't know. None of these options
    // takes a value, so the second parameter goes unused.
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
        // The error already starts with the path, so it is passed on as it is.
        if (!picture_from_png_file(path, options.reduction, picture, error))
            return false;
        // stem() drops the folder and the last extension only, so a.b.png gives a.b.
        const std::string stem = std::filesystem::path(path).stem().string();
        out.name = program_name_for(stem);
        if (!options.dump)
            out.name += ".PIC";
        // A change of case alone gets no note: photo.png becomes PHOTO.PIC silently, while "photo
        // 1.png" becomes PHOTO1.PIC and is reported.
        if (upper(stem) + (options.dump ? "" : ".PIC") != out.name)
            out.note = path + ": written as " + out.name + ", a name the programs can load";
        // A dump holds only the page, so a palette kept from an indexed PNG is lost there. The
        // .PIC file is built with the default state: an empty text block and zeros in the reserved
        // bytes.
        out.bytes = options.dump ? screen_dump_bytes(picture) : pic_file_bytes(picture);
        return true;
    };
    // A number in the name's last places: PHOTO2.PIC, ..., PHOTO999.PIC, PHOT1000.PIC.
    tool.other_name = [&](const std::string& name, unsigned n) {
        const std::string extension = options.dump ? "" : ".PIC";
        // `name` must end in the extension that convert_file added under the same options; on a
        // shorter name the subtraction would wrap.
        const std::string stem = name.substr(0, name.size() - extension.size());
        const std::string number = std::to_string(n);
        // With --dump, PICTURE and 2 give PICTURE2. The min keeps 8 - size from wrapping when the
        // number has more than 8 digits; the stem is then empty and the name too long for DOS.
        const std::string other
            = stem.substr(0, 8 - std::min<size_t>(8, number.size())) + number + extension;
        pc::DosName dos;
        // Shortening or numbering can produce a device name even though the first name was none:
        // COM.PIC with 2 would be COM2.PIC. An empty string then stands for no usable name at this
        // number.
        return pc::dos_name_of_host_file(other, dos) ? other : std::string(); // COM2, LPT3
    };
    return run_convert_tool(argc, argv, tool);
}

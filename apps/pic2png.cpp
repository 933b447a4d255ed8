// pic2png: pictures of the suite as PNG files. Each .PIC file, or screen dump (PICTURE, the
// title pictures), becomes a 320 x 200 PNG of 16 indexed colours in the picture's own
// colours, or with --aspect the picture as the monitor showed it, 4:3.
#include <cstdlib>
#include <filesystem>

#include "apps/convert_tool.h"
#include "apps/picture_convert.h"

namespace {

// The scale limit and the defaults quoted here are set in main and by PNG_MAX_SCALE; change them
// together.
constexpr const char* HELP
    = "Writes each picture of the suite (a .PIC file, or a screen dump such as PICTURE or\n"
      "the title pictures) as a PNG picture named after it, NAME.png, beside it or in DIR.\n"
      "The PNG has the picture's 16 colours as its palette: the colours of its palette\n"
      "through the 16 hardware colours (a screen dump, which keeps no palette, in the\n"
      "standard ones). Two pictures of one name get names of their own (CAT.png,\n"
      "CAT-2.png); a file that was there before is kept, and that picture not written,\n"
      "unless --force is given.\n"
      "\n"
      "Options:\n"
      "  -o DIR        write the PNG pictures into DIR (made if missing)\n"
      "  --aspect      the picture as the monitor showed it, 4:3: 960 x 720, each pixel\n"
      "                three wide and its rows stretched in height, sharp\n"
      "  --scale N     N times 320 pixels wide, 1 to 10 (default 1, with --aspect 3)\n"
      "  -f, --force   replace a file of that name that was there before\n"
      "  --help        this text\n"
      "  --version     the version\n"
      "\n"
      "A file that is no picture the programs can load gets a one-line message; the exit\n"
      "code is then 1 (2 for a bad command line, 0 when every picture was converted).\n";

// Filled in by the option callback and read by the convert callback, which both hold it by
// reference.
struct Pic2PngOptions {
    bool aspect = false;
    int scale = 0; // 0: the default of the chosen shape
};

} // namespace

int main(int argc, char** argv)
{
    Pic2PngOptions options;
    ConvertTool tool;
    tool.name = "pic2png";
    tool.usage = "[OPTION]... FILE.PIC...";
    tool.help = HELP;
    tool.max_input_bytes = 1 << 20; // far more than any picture of the suite
    // Returns 1 for an option taken, 0 for one that is not this tool's and -1 for a bad one, with
    // `error` set. took_value is set only when the argument after the option was used up.
    tool.option
        = [&](const std::string& arg, const char* value, bool& took_value, std::string& error) {
              if (arg == "--aspect") {
                  options.aspect = true;
                  return 1;
              }
              if (arg != "--scale")
                  return 0;
              char* end = nullptr;
              const long n = value ? std::strtol(value, &end, 10) : 0;
              // The null test must come first, since `end` is still null when no value was given.
              // A number with something after it (3x) stops at *end, and one too big for a long
              // comes back from strtol as the largest long, which the upper limit refuses.
              if (!value || *value == '\0' || *end != '\0' || n < 1 || n > PNG_MAX_SCALE) {
                  error = "--scale needs a whole number from 1 to 10";
                  return -1;
              }
              options.scale = int(n);
              took_value = true;
              return 1;
          };
    tool.convert = [&](const std::string& path, const std::vector<uint8_t>& bytes, Converted& out,
                       std::string& error) {
        PcPicture picture;
        if (!read_picture_file(bytes, picture, error))
            return false;
        // Worked out here and not while the options are read, so --aspect and --scale may come in
        // either order. A scale the user gave wins: --aspect alone makes 960 x 720, with --scale 2
        // it makes 640 x 480.
        const int scale = options.scale ? options.scale : options.aspect ? 3 : 1;
        // Only the last extension goes, and the folder with it: pics/cat.old.pic becomes
        // cat.old.png.
        out.name = std::filesystem::path(path).stem().string() + ".png";
        out.bytes = picture_png_bytes(picture, scale, options.aspect);
        // No bytes back means the PNG could not be made.
        if (out.bytes.empty()) {
            error = "out of memory";
            return false;
        }
        return true;
    };
    // CAT-2.png for a second CAT.PIC of the run.
    tool.other_name = [](const std::string& name, unsigned n) {
        // Cuts off four characters unseen, which holds because convert ends each name in .png;
        // another ending there needs a change here too.
        return name.substr(0, name.size() - 4) + "-" + std::to_string(n) + ".png";
    };
    return run_convert_tool(argc, argv, tool);
}

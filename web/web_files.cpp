// Pictures in and out of the browser's disk folder, for the page's buttons: a .PIC picture
// as a PNG picture (pic2png's), a picture from the computer into the disk (a .PIC as it
// is, a PNG or JPEG the browser decoded reduced to the 16 colours as png2pic reduces it),
// and the picture on the screen saved as SHOTnnnn.PNG as F12 saves it on the desktop. Each
// call leaves its bytes and a name, or its reason, for the page to fetch.
#include <emscripten.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "apps/picture_convert.h"
#include "display/video.h"
#include "host/png_file.h"
#include "machine/machine.h"
#include "machine/output_file.h"
#include "machine/video.h"

namespace {

constexpr int SCREENSHOT_DIGITS = 4; // SHOT0001.PNG, as the desktop's F12 names them
constexpr int MAX_NAME_NUMBER = 99; // PHOTO2.PIC to PHOTO99.PIC beside PHOTO.PIC
constexpr uint64_t MAX_FILE_BYTES = 64 * 1024 * 1024;

struct Result {
    std::vector<uint8_t> bytes;
    std::string text; // the file's name, or why there is none
};
Result result;

int fail(const std::string& why)
{
    result = { {}, why };
    return 0;
}

int give(std::vector<uint8_t> bytes, const std::string& name)
{
    result = { std::move(bytes), name };
    return 1;
}

std::string disk_dir() { return pc::machine_config().disk_dir; }

// The codec reads and writes through the programs' video tables, which a running program
// has built once it set its mode; until then nothing is converted (a converter on its own
// would build them on a machine of its own, which would be this one).
bool codec_ready() { return video.row_offset[1] == 8'192 && video.max_x == 319; }

std::string upper(std::string s)
{
    for (char& c : s)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// The disk's names, in capitals: the folder is case-blind to the programs.
std::set<std::string> names_taken()
{
    std::set<std::string> names;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(disk_dir(), ec), end; !ec && it != end;
         it.increment(ec))
        names.insert(upper(it->path().filename().string()));
    return names;
}

// A name the programs can load for a file from the computer, never one the disk has:
// PHOTO.PIC, else PHOTO2.PIC, PHOTO3.PIC and so on.
std::string free_picture_name(const std::string& file_name)
{
    const std::string stem = program_name_for(std::filesystem::path(file_name).stem().string());
    const std::set<std::string> taken = names_taken();
    std::string name = stem + ".PIC";
    for (int n = 2; taken.count(name) && n <= MAX_NAME_NUMBER; ++n) {
        const std::string number = std::to_string(n);
        name = stem.substr(0, 8 - number.size()) + number + ".PIC";
    }
    return taken.count(name) ? "" : name;
}

int write_into_disk(const std::string& file_name, std::span<const uint8_t> bytes)
{
    const std::string name = free_picture_name(file_name);
    if (name.empty())
        return fail("the disk has every name this picture could take");
    std::string error;
    if (!pc::write_file_whole(disk_dir() + "/" + name, bytes, error))
        return fail(error);
    return give({}, name);
}

// The browser's RGBA of a palette picture back to its colour numbers: each pixel the entry of
// its colour (the nearest of its transparency where the browser's straight alpha rounded it).
bool palette_indices(
    std::span<const uint8_t> rgba, std::span<const uint8_t> palette, std::vector<uint8_t>& indices)
{
    const size_t entries = palette.size() / 4;
    indices.resize(rgba.size() / 4);
    for (size_t i = 0; i < indices.size(); ++i) {
        const uint8_t* p = &rgba[4 * i];
        int best = -1, best_distance = 1 << 30;
        for (size_t e = 0; e < entries && best_distance > 0; ++e) {
            const uint8_t* c = &palette[4 * e];
            if (c[3] != p[3])
                continue;
            const int dr = c[0] - p[0], dg = c[1] - p[1], db = c[2] - p[2];
            const int d
                = p[3] == 255 ? (dr || dg || db ? 1 << 30 : 0) : dr * dr + dg * dg + db * db;
            if (d < best_distance) {
                best_distance = d;
                best = int(e);
            }
        }
        if (best < 0 || best_distance == 1 << 30)
            return false;
        indices[i] = uint8_t(best);
    }
    return true;
}

} // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE const uint8_t* pictavel_result_bytes() { return result.bytes.data(); }
EMSCRIPTEN_KEEPALIVE size_t pictavel_result_size() { return result.bytes.size(); }
EMSCRIPTEN_KEEPALIVE const char* pictavel_result_text() { return result.text.c_str(); }

// The .PIC picture `name` of the disk as a PNG picture in its own colours, NAME.png.
EMSCRIPTEN_KEEPALIVE int pictavel_export_png(const char* name)
{
    if (!codec_ready())
        return fail("Pictavel is still starting: try again in a moment");
    std::vector<uint8_t> file;
    std::string error;
    if (!read_whole_file(disk_dir() + "/" + name, MAX_FILE_BYTES, file, error))
        return fail(error);
    PcPicture picture;
    if (!read_picture_file(file, picture, error))
        return fail(error);
    return give(picture_png_bytes(picture), std::filesystem::path(name).stem().string() + ".png");
}

// A .PIC file from the computer, `bytes` of it, into the disk as it is, when the programs
// can read it.
EMSCRIPTEN_KEEPALIVE int pictavel_import_pic(
    const char* file_name, const uint8_t* data, size_t size)
{
    if (!codec_ready())
        return fail("Pictavel is still starting: try again in a moment");
    const std::span<const uint8_t> bytes(data, size);
    PcPicture picture;
    std::string error;
    PictureFileKind kind = PictureFileKind::PIC;
    if (!read_picture_file(bytes, picture, error, &kind))
        return fail(error);
    if (kind != PictureFileKind::PIC)
        return fail("a screen dump, not a .PIC picture");
    return write_into_disk(file_name, bytes);
}

// A picture the browser decoded (`width` x `height` RGBA, straight alpha; a PNG's palette of
// `entries` RGBA colours where it had one) reduced to the 16 colours and written into the
// disk as the .PIC file png2pic writes for it.
EMSCRIPTEN_KEEPALIVE int pictavel_import_image(const char* file_name, const uint8_t* rgba,
    int width, int height, const uint8_t* palette, int entries)
{
    if (!codec_ready())
        return fail("Pictavel is still starting: try again in a moment");
    if (width <= 0 || height <= 0 || uint64_t(width) * uint64_t(height) > PNG_MAX_PIXELS)
        return fail("more than the 100 million pixels a picture may have");
    DecodedImage image;
    image.width = width;
    image.height = height;
    const std::span<const uint8_t> pixels(rgba, size_t(width) * size_t(height) * 4);
    const std::span<const uint8_t> colours(palette, size_t(std::max(0, entries)) * 4);
    if (entries > 0 && palette_indices(pixels, colours, image.pixels)) {
        image.palette_rgba.assign(colours.begin(), colours.end());
    } else {
        image.pixels.assign(pixels.begin(), pixels.end());
    }
    PcPicture picture;
    picture_from_image(std::move(image), {}, picture);
    const std::vector<uint8_t> pic = pic_file_bytes(picture);
    return write_into_disk(file_name, pic);
}

// The picture on the screen, 320 x 200, saved into the disk as the next SHOTnnnn.PNG.
EMSCRIPTEN_KEEPALIVE int pictavel_screenshot()
{
    const auto frame = std::make_unique<pc::Frame>();
    if (!pc::video_last_frame(*frame))
        return fail("nothing is on the screen yet");
    std::vector<uint8_t> png;
    std::string error;
    if (!host::encode_frame_png(*frame, png, &error))
        return fail(error);
    const pc::NumberedPart parts[] = { { "PNG", png } };
    const unsigned n
        = pc::write_numbered_files(disk_dir(), "SHOT", SCREENSHOT_DIGITS, parts, 1, error);
    if (n == 0)
        return fail(error);
    return give(std::move(png), pc::numbered_name("SHOT", SCREENSHOT_DIGITS, n, "PNG"));
}

} // extern "C"

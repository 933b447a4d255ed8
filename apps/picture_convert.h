// Pictures leaving and entering the suite as PNG files. A .PIC file or a screen dump is read
// into a page and a palette as the programs read them, and written out as an indexed PNG in
// its own colours (or as the monitor showed it, 4:3). Any PNG is scaled for the 4:3 screen
// and reduced to the 16 hardware colours into a page that is written exactly as the paint
// program's Save writes it, or as a screen dump. pic2png, png2pic, the picture saved when
// the window is closed, the title pictures and the benchmark use it.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "display/raster.h"
#include "machine/output_file.h"
#include "machine/pc.h"
#include "picfile/pic_codec.h"

constexpr int PICTURE_WIDTH = pc::SCREEN_WIDTH;
constexpr int PICTURE_HEIGHT = pc::SCREEN_HEIGHT;
constexpr uint32_t PAGE_BYTES = 32'768; // like video memory: four banks, bank gaps included
constexpr uint32_t SCREEN_DUMP_BYTES = 7 + PAGE_BYTES + 1; // header, page, end marker
constexpr int MONITOR_LINES = 240; // the 200 lines were as tall as 240 square pixels
constexpr int PNG_MAX_SCALE = 10;

// The biggest PNG png2pic takes, in pixels (the time it takes grows with them; the memory
// only with its width, since it is decoded a band of rows at a time).
constexpr uint64_t PNG_MAX_PIXELS = 100'000'000;
// An interlaced PNG is decoded whole, four bytes a pixel, so it may have 4096 x 4096 pixels.
constexpr uint64_t PNG_MAX_INTERLACED_PIXELS = 16'777'216;
// A PNG's chunks before its image data (its text, colour profile and so on) may take this
// much; the image data itself no more than twice its size stored without compression. A
// file is read no further than that, and never past its last row of pixels.
constexpr uint64_t PNG_MAX_HEAD_BYTES = uint64_t(64) << 20;

// A picture of the suite: its page (line y in bank y mod 4 at (y div 4) * 160, the left
// pixel of a byte in its high nibble) and the hardware colour of each of its 16 indices.
struct PcPicture {
    std::array<uint8_t, PAGE_BYTES> page {};
    Palette palette = standard_palette;
};

// The colour index of pixel (x, y), and setting it.
int picture_index(const PcPicture& picture, int x, int y);
void set_picture_index(PcPicture& picture, int x, int y, int index);

// 0xRRGGBB of hardware colour `colour` (its low four bits, as the gate array takes them).
uint32_t hardware_rgb(uint8_t colour);

// True when every pixel has colour index 0 (whatever colour the palette gives it).
bool picture_is_blank(const PcPicture& picture);

// ---- reading ---------------------------------------------------------------------------

enum class PictureFileKind : uint8_t { PIC, SCREEN_DUMP };

// A .PIC file or a screen dump (a file whose first byte is 0xFD) from memory, read as the
// programs read it: the .PIC file with its palette, the screen dump (which holds none) with
// the standard palette the programs show the titles in. False with `error` as a short
// reason ("the file ends before its picture does") when the programs would refuse it.
bool read_picture_file(std::span<const uint8_t> file, PcPicture& out, std::string& error,
    PictureFileKind* kind = nullptr);

// ---- writing ---------------------------------------------------------------------------

// The .PIC file that Save Picture writes for the picture, with `kept`'s text block and
// reserved header bytes (those of the last picture read; a program that has read none has
// an empty text block and zeros). `kept` is a copy: the header built stays in it.
std::vector<uint8_t> pic_file_bytes(const PcPicture& picture, PicFileState kept = {});

// The screen dump of the picture's page: the 7-byte header (0xFD, segment 0xB800, offset
// 0, length 32,768), the page and the end marker 0x1A. It holds no palette.
std::vector<uint8_t> screen_dump_bytes(const PcPicture& picture);

// The picture as a PNG of 16 indexed colours in its own colours, `scale` (1 to 10) times
// 320 pixels wide. Without `aspect` each pixel is a square of scale x scale; with it the
// picture is as the monitor showed it, 4:3, scale * 240 rows high: each line takes the
// rows whose top edge falls on it, as the window stretches the picture, so every pixel
// of the PNG is one pixel of the picture, never a blend.
std::vector<uint8_t> picture_png_bytes(
    const PcPicture& picture, int scale = 1, bool aspect = false);

// ---- PNG to picture ----------------------------------------------------------------------

struct ReductionOptions {
    bool dither = true; // error diffusion; without it each pixel takes the nearest colour
    bool stretch = false; // fill the screen whatever the PNG's shape
};

// Any PNG (every colour type and bit depth, interlaced or not) as a picture of the 16
// hardware colours with the standard palette, so that each index is its hardware colour:
// scaled in linear light to fill as much of the 4:3 screen as its shape allows, centred
// on colour 0 (a PNG of 8:5, such as 320 x 200, is taken as the screen's own pixels and
// fills it, and so does every PNG with `stretch`); transparency shows colour 0 through.
// A 320 x 200 PNG of at most 16 indexed colours, each one of the hardware colours, keeps
// its indices and gives its palette, so a PNG made from a picture comes back as it was.
// False with `error` as libpng's reason for a PNG it cannot read, or why it is more than
// png2pic takes (PNG_MAX_PIXELS and the limits beside it). The PNG is decoded a band of rows
// at a time, so its memory grows with its width alone (an interlaced PNG's with its size);
// memory that runs out anyway throws std::bad_alloc.
bool picture_from_png(std::span<const uint8_t> png, const ReductionOptions& options, PcPicture& out,
    std::string& error);

// The same from the file `path` (a pipe or a device too), read as it is decoded and no
// further than the PNG can go; `error` starts with the path.
bool picture_from_png_file(
    const std::string& path, const ReductionOptions& options, PcPicture& out, std::string& error);

// A picture's pixels as a decoder gives them: rows of 8-bit RGBA (sRGB, straight alpha),
// or for a palette picture one index a pixel and the palette's entries as RGBA.
struct DecodedImage {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;
    std::vector<uint8_t> palette_rgba; // empty unless the picture is a palette one
};

// picture_from_png's picture from pixels decoded already (the browser decodes its own); the
// pixels are read where they are.
void picture_from_image(const DecodedImage& image, const ReductionOptions& options, PcPicture& out);

struct PictureScaling;

// picture_from_png's picture made from rows as a decoder hands them over, top to bottom, so
// that no more than a row of the picture is kept (all of it only for a 320 x 200 palette
// picture that may keep its indices): each row is `width` pixels of 8-bit RGBA (sRGB,
// straight alpha), or for a palette picture (`palette_rgba` its entries as RGBA) one index
// a pixel. Throws std::bad_alloc when memory runs out.
class PictureFromRows {
public:
    PictureFromRows(
        int width, int height, std::vector<uint8_t> palette_rgba, const ReductionOptions& options);
    ~PictureFromRows();
    PictureFromRows(const PictureFromRows&) = delete;
    PictureFromRows& operator=(const PictureFromRows&) = delete;

    void add_row(const uint8_t* row);
    // Once every row is in: the picture.
    void finish(PcPicture& out);

private:
    void start_scaling();

    int width_, height_;
    std::vector<uint8_t> palette_rgba_;
    ReductionOptions options_;
    PcPicture picture_;
    bool keeping_indices_ = false;
    std::vector<uint8_t> indices_; // while keeping them
    std::vector<uint8_t> rgba_; // one palette row as RGBA
    std::unique_ptr<PictureScaling> scaling_; // where the picture goes, and its scaler
    int rows_ = 0;
};

// ---- files -------------------------------------------------------------------------------

// The name the programs can give a file made from `stem` (a file name without its
// extension): capitals, digits, - and _, at most 8 of them, never one of DOS's device names
// ("photo 1" becomes PHOTO1, "con" CON_); IMAGE when nothing of it is left.
std::string program_name_for(const std::string& stem);

// The whole of a file (at most `max_bytes`); false with `error` as the system's reason.
bool read_whole_file(
    const std::string& path, uint64_t max_bytes, std::vector<uint8_t>& out, std::string& error);

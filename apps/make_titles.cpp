// Draws the two title pictures with the suite's own drawing code and writes them as screen
// dumps: `make_titles DIR` writes DIR/pvtitle (the paint program's) and DIR/pstitle (the
// picture show's); with --png it also writes a PNG of each beside it to look at. Both are
// drawn with the standard palette, which is what the programs show them with.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "core/entry.h"
#include "core/paint_main.h"
#include "core/program.h"
#include "display/video.h"
#include "draw/line.h"
#include "draw/pixel.h"
#include "host/headless.h"
#include "host/png_file.h"
#include "machine/font.h"
#include "picfile/screen_dump.h"
#include "show/show_main.h"
#include "ui/text.h"

namespace {

// ---- drawing helpers on the suite's spans and lines ---------------------------------------

void solid(uint16_t colour) { select_pattern(colour); }

void box(int x0, int y0, int x1, int y1, uint16_t colour)
{
    solid(colour);
    for (int y = y0; y <= y1; ++y)
        hspan(int16_t(x0), int16_t(y), int16_t(x1));
}

// A filled ellipse, cut off below `bottom`.
void ellipse(int cx, int cy, int rx, int ry, uint16_t colour, int bottom = 199)
{
    solid(colour);
    for (int dy = -ry; dy <= ry; ++dy) {
        const double t = 1.0 - double(dy * dy) / double(ry * ry);
        const int half = int(std::lround(rx * std::sqrt(t < 0 ? 0 : t)));
        const int y = cy + dy;
        if (y >= 0 && y <= bottom)
            hspan(int16_t(std::max(0, cx - half)), int16_t(y), int16_t(std::min(319, cx + half)));
    }
}

void disc(int cx, int cy, int r, uint16_t colour) { ellipse(cx, cy, r, r, colour); }

// A line `width` pixels thick, drawn as parallel thin lines.
void thick_line(int x0, int y0, int x1, int y1, int width, uint16_t colour)
{
    solid(colour);
    for (int o = -width / 2; o < width - width / 2; ++o) {
        draw_line(int16_t(x0 + o), int16_t(y0), int16_t(x1 + o), int16_t(y1));
        draw_line(int16_t(x0), int16_t(y0 + o), int16_t(x1), int16_t(y1 + o));
    }
}

void triangle(int x0, int y0, int x1, int y1, int x2, int y2, uint16_t colour)
{
    solid(colour);
    const int top = std::min({ y0, y1, y2 }), bottom = std::max({ y0, y1, y2 });
    for (int y = top; y <= bottom; ++y) {
        int left = 320, right = -1;
        const int xs[3] = { x0, x1, x2 }, ys[3] = { y0, y1, y2 };
        for (int e = 0; e < 3; ++e) {
            const int ax = xs[e], ay = ys[e], bx = xs[(e + 1) % 3], by = ys[(e + 1) % 3];
            if ((y < std::min(ay, by)) || (y > std::max(ay, by)) || ay == by)
                continue;
            const int x = ax + (bx - ax) * (y - ay) / (by - ay);
            left = std::min(left, x);
            right = std::max(right, x);
        }
        if (left <= right)
            hspan(int16_t(left), int16_t(y), int16_t(right));
    }
}

// Text from the character ROM, each glyph pixel a square of `scale` pixels.
void big_text(int x, int y, const char* text, int scale, const uint16_t* colours, int count)
{
    for (int i = 0; text[i] != 0; ++i) {
        solid(colours[i % count]);
        const uint8_t* glyph = pc::graphics_font() + uint8_t(text[i]) * 8;
        for (int row = 0; row < 8; ++row)
            for (int column = 0; column < 8; ++column)
                if ((glyph[row] >> (7 - column)) & 1)
                    for (int dy = 0; dy < scale; ++dy)
                        hspan(int16_t(x + column * scale), int16_t(y + row * scale + dy),
                            int16_t(x + column * scale + scale - 1));
        x += 8 * scale;
    }
}

// A big title with a black shadow, one colour a letter.
void title_word(int y, const char* text, const uint16_t* colours, int count)
{
    const int scale = 4;
    const int x = (320 - 8 * scale * int(std::strlen(text))) / 2;
    const uint16_t shadow = 0;
    big_text(x + 3, y + 3, text, scale, &shadow, 1);
    big_text(x, y, text, scale, colours, count);
}

void centred_text(int y, const char* text, uint16_t colour)
{
    draw_string(int16_t((320 - 8 * int(std::strlen(text))) / 2), int16_t(y), text, colour);
}

// ---- the pictures --------------------------------------------------------------------------

void draw_paint_title()
{
    reset_program_state(PAINT_PROGRAM);
    set_video_mode(9);
    box(0, 0, 319, 199, 1);
    // A floor for the easel to stand on.
    box(0, 178, 319, 199, 8);
    select_pattern(25);
    for (int y = 179; y <= 199; y += 2)
        hspan(0, int16_t(y), 319);

    const uint16_t letters[] = { 12, 14, 10, 11, 9, 13, 12, 14 };
    title_word(8, "Pictavel", letters, 8);
    centred_text(48, "painting with a touch tablet", 11);

    // The easel: two legs, a shelf, and the canvas with the picture being painted.
    thick_line(168, 120, 150, 192, 3, 6);
    thick_line(282, 120, 300, 192, 3, 6);
    thick_line(225, 60, 225, 196, 3, 6);
    box(150, 166, 300, 169, 6);
    box(158, 64, 292, 164, 6);
    box(161, 67, 289, 161, 15);
    box(162, 130, 288, 160, 10); // a meadow
    disc(262, 88, 13, 14); // the sun
    triangle(176, 130, 206, 92, 236, 130, 7); // a mountain
    triangle(196, 104, 206, 92, 216, 104, 15); // its snow
    box(238, 118, 262, 144, 12); // a little house
    triangle(234, 118, 250, 104, 266, 118, 4);
    box(247, 132, 253, 144, 6);

    // The painter's palette with its colours.
    ellipse(68, 138, 54, 30, 6);
    ellipse(68, 138, 50, 26, 14);
    ellipse(68, 138, 48, 24, 6);
    disc(96, 150, 8, 1); // the thumb hole
    const uint16_t blobs[] = { 12, 14, 10, 9, 13, 15, 11, 4 };
    for (int i = 0; i < 8; ++i) {
        const double a = 3.3 + i * 0.42;
        disc(68 + int(38 * std::cos(a)), 136 + int(17 * std::sin(a)), 6, blobs[i]);
    }

    // The brush: handle, ferrule and a red tip, with its fresh stroke on the canvas.
    thick_line(36, 110, 118, 70, 5, 6);
    thick_line(118, 70, 134, 62, 6, 7);
    thick_line(134, 62, 150, 55, 4, 12);
    solid(12);
    for (int x = 162; x < 200; ++x) {
        const int y = 74 + int(4 * std::sin(x / 5.0));
        for (int w = 0; w < 3; ++w) {
            draw.cur_x = int16_t(x);
            draw.cur_y = int16_t(y + w);
            plot();
        }
    }

    centred_text(188, "(C) 2026 the Pictavel team", 15);
}

void draw_show_title()
{
    reset_program_state(SHOW_PROGRAM);
    set_video_mode(9);
    box(0, 0, 319, 199, 0);
    const uint16_t letters[] = { 11, 14, 13, 10, 12, 9, 15 };
    title_word(8, "Slidora", letters, 7);
    centred_text(48, "the picture show", 14);

    // A film strip across the screen with four pictures in its frames.
    box(0, 66, 319, 134, 8);
    for (int x = 4; x < 320; x += 16) {
        box(x, 70, x + 7, 75, 15);
        box(x, 125, x + 7, 130, 15);
    }
    const int frame_x[4] = { 12, 90, 168, 246 };
    for (int i = 0; i < 4; ++i) {
        const int x = frame_x[i];
        box(x - 2, 80, x + 63, 120, 0);
        switch (i) {
        case 0: // a sunny hill
            box(x, 82, x + 61, 118, 9);
            disc(x + 46, 92, 7, 14);
            ellipse(x + 26, 118, 26, 12, 2, 118);
            break;
        case 1: // a boat on the sea
            box(x, 82, x + 61, 104, 11);
            box(x, 105, x + 61, 118, 1);
            triangle(x + 16, 104, x + 44, 104, x + 30, 112, 12);
            triangle(x + 30, 86, x + 30, 102, x + 44, 102, 15);
            break;
        case 2: // the moon over the town
            box(x, 82, x + 61, 118, 1);
            disc(x + 44, 93, 7, 15);
            disc(x + 47, 91, 6, 1);
            for (int b = 0; b < 5; ++b)
                box(x + 2 + 12 * b, 100 + (b * 7) % 11, x + 10 + 12 * b, 118, 8);
            break;
        default: // a flower
            box(x, 82, x + 61, 118, 10);
            thick_line(x + 30, 100, x + 30, 118, 2, 2);
            for (int p = 0; p < 6; ++p) {
                const double a = p * 1.047;
                disc(x + 30 + int(8 * std::cos(a)), 95 + int(8 * std::sin(a)), 5, 13);
            }
            disc(x + 30, 95, 4, 14);
            break;
        }
    }

    // A projector's beam from below.
    solid(7);
    for (int x = 100; x <= 220; x += 12)
        draw_line(160, 168, int16_t(x), 136);
    box(140, 166, 180, 182, 7);
    disc(160, 172, 5, 15);

    centred_text(188, "(C) 2026 the Pictavel team", 7);
}

// ---- writing ---------------------------------------------------------------------------------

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

bool make(host::ProgramEntry routine, const std::string& path, bool png)
{
    host::HeadlessOptions options;
    options.entry_is_routine = true;
    host::HeadlessRunner runner(routine, options);
    runner.run_ms(100);
    if (runner.running()) {
        std::fprintf(stderr, "make_titles: drawing %s did not finish\n", path.c_str());
        return false;
    }
    if (!write_dump(path, runner.video_memory())) {
        std::fprintf(stderr, "make_titles: cannot write %s\n", path.c_str());
        return false;
    }
    if (png) {
        static pc::Frame frame;
        to_frame(runner.video_memory(), frame);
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
    const bool ok = make(draw_paint_title, dir + "/pvtitle", png)
        && make(draw_show_title, dir + "/pstitle", png);
    return ok ? 0 : 1;
}

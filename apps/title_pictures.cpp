// The title pictures: drawing helpers on the suite's spans and lines, the two pictures in
// their layers, and the headless session that draws them.
#include "apps/title_pictures.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/entry.h"
#include "core/paint/paint_main.h"
#include "core/program/program.h"
#include "display/video.h"
#include "draw/line.h"
#include "draw/pixel.h"
#include "host/headless.h"
#include "machine/font.h"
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

void draw_letters(const TitlePicture& title)
{
    for (const TitleText& t : title.texts) {
        const int x = (320 - 8 * t.scale * int(std::strlen(t.text))) / 2;
        if (t.scale == 1) {
            draw_string(int16_t(x), t.y, t.text, t.colours[0]);
        } else {
            const uint16_t shadow = 0;
            big_text(x + BIG_SHADOW_OFFSET, t.y + BIG_SHADOW_OFFSET, t.text, t.scale, &shadow, 1);
            big_text(x, t.y, t.text, t.scale, t.colours, t.colour_count);
        }
    }
}

// ---- the pictures --------------------------------------------------------------------------

void draw_paint_title(uint8_t layers)
{
    reset_program_state(PAINT_PROGRAM);
    set_video_mode(9);
    if (layers & TITLE_BACKGROUND) {
        box(0, 0, 319, 199, 1);
        // A floor for the easel to stand on.
        box(0, 178, 319, 199, 8);
        select_pattern(25);
        for (int y = 179; y <= 199; y += 2)
            hspan(0, int16_t(y), 319);
    }
    if (layers & TITLE_DRAWING) {
        // The easel: two legs, a shelf, and the canvas with the picture being painted. Its feet
        // stand on the back of the floor, above the notice; the back leg's a little higher.
        thick_line(167, 120, 152, 184, 3, 6);
        thick_line(283, 120, 298, 184, 3, 6);
        thick_line(225, 60, 225, 181, 3, 6);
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

        // The brush: handle, ferrule and a red tip, with its fresh stroke on the canvas. The
        // tip stays below the line of lettering.
        thick_line(36, 110, 120, 74, 5, 6);
        thick_line(120, 74, 135, 67, 6, 7);
        thick_line(135, 67, 150, 61, 4, 12);
        solid(12);
        for (int x = 162; x < 200; ++x) {
            const int y = 74 + int(4 * std::sin(x / 5.0));
            for (int w = 0; w < 3; ++w) {
                draw.cur_x = int16_t(x);
                draw.cur_y = int16_t(y + w);
                plot();
            }
        }
    }
    if (layers & TITLE_LETTERS)
        draw_letters(PAINT_TITLE);
}

void draw_show_title(uint8_t layers)
{
    reset_program_state(SHOW_PROGRAM);
    set_video_mode(9);
    if (layers & TITLE_BACKGROUND)
        box(0, 0, 319, 199, 0);
    if (layers & TITLE_DRAWING) {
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
    }
    if (layers & TITLE_LETTERS)
        draw_letters(SHOW_TITLE);
}

constexpr uint16_t PAINT_TITLE_LETTERS[] = { 12, 14, 10, 11, 9, 13, 12, 14 };
constexpr uint16_t PAINT_SUBTITLE_COLOUR = 11;
constexpr uint16_t PAINT_NOTICE_COLOUR = 15;
constexpr uint16_t SHOW_TITLE_LETTERS[] = { 11, 14, 13, 10, 12, 9, 15 };
constexpr uint16_t SHOW_SUBTITLE_COLOUR = 14;
constexpr uint16_t SHOW_NOTICE_COLOUR = 7;

// The session's routine draws this title's layers.
const TitlePicture* title_to_draw = nullptr;
uint8_t layers_to_draw = 0;

void draw_requested_title() { title_to_draw->draw(layers_to_draw); }

} // namespace

const TitlePicture PAINT_TITLE = {
    .file = "pvtitle",
    .draw = draw_paint_title,
    .texts = {
        { 8, "Pictavel", 4, PAINT_TITLE_LETTERS, 8 },
        { 48, "painting with a touch tablet", 1, &PAINT_SUBTITLE_COLOUR, 1 },
        { 188, "(C) 2026 the Pictavel team", 1, &PAINT_NOTICE_COLOUR, 1 },
    },
};

const TitlePicture SHOW_TITLE = {
    .file = "pstitle",
    .draw = draw_show_title,
    .texts = {
        { 8, "Slidora", 4, SHOW_TITLE_LETTERS, 7 },
        { 48, "the picture show", 1, &SHOW_SUBTITLE_COLOUR, 1 },
        { 188, "(C) 2026 the Pictavel team", 1, &SHOW_NOTICE_COLOUR, 1 },
    },
};

bool render_title(const TitlePicture& title, uint8_t layers, uint8_t (&memory)[pc::VIDEO_BYTES])
{
    title_to_draw = &title;
    layers_to_draw = layers;
    host::HeadlessOptions options;
    options.entry_is_routine = true;
    host::HeadlessRunner runner(draw_requested_title, options);
    runner.run_ms(100);
    if (runner.running())
        return false;
    std::memcpy(memory, runner.video_memory(), pc::VIDEO_BYTES);
    return true;
}

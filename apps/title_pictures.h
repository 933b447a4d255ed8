// The two title pictures, drawn with the suite's own drawing code: the paint program's
// (pvtitle) and the picture show's (pstitle). Each is drawn in three layers, background,
// drawing and letters, with the letters last; make_titles writes all three as a screen dump,
// and the tests draw single layers to check that the drawing leaves the letters free.
#pragma once

#include <cstdint>

#include "machine/pc.h"

// Layers of a title picture, as bits.
constexpr uint8_t TITLE_BACKGROUND = 1; // the ground colours the letters stand on
constexpr uint8_t TITLE_DRAWING = 2; // the picture: easel, palette and brush; film strip
constexpr uint8_t TITLE_LETTERS = 4; // the title word, the line under it and the notice
constexpr uint8_t TITLE_ALL_LAYERS = TITLE_BACKGROUND | TITLE_DRAWING | TITLE_LETTERS;

// One line of lettering, centred on the screen: with scale 1 the system font as draw_string
// draws it in colours[0]; with a larger scale each glyph pixel is a square of that size, one
// colour a letter in turn, over a black shadow BIG_SHADOW_OFFSET pixels down and right.
struct TitleText {
    int16_t y;
    const char* text;
    uint8_t scale;
    const uint16_t* colours;
    uint8_t colour_count;
};
constexpr int BIG_SHADOW_OFFSET = 3;
constexpr int TITLE_TEXT_LINES = 3;

struct TitlePicture {
    const char* file; // the screen dump's name in assets/
    void (*draw)(uint8_t layers); // draws the chosen layers in mode 9, in a running session
    TitleText texts[TITLE_TEXT_LINES];
};

extern const TitlePicture PAINT_TITLE;
extern const TitlePicture SHOW_TITLE;

// Draws `layers` of `title` in a headless session of its own and copies video memory out.
// False when the drawing does not finish.
bool render_title(const TitlePicture& title, uint8_t layers, uint8_t (&memory)[pc::VIDEO_BYTES]);

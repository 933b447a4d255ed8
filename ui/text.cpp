// Text drawing through plot, so every drawing mode (bounds, mirror, exclusive-or, spray,
// magnified view) applies to each glyph pixel.
#include "ui/text.h"

#include "draw/pixel.h"
#include "machine/pc.h"

// Text goes down from string to character to glyph row, and all levels share the cursor
// draw.cur_x, draw.cur_y. Each level moves it in place and puts back what it changed, apart from
// the advance to the next cell. The size flags are read again for every character, so they must
// stay unchanged between drawing a cell and restoring it.
TextState text_state;

void draw_string(int16_t x, int16_t y, const char* text, uint16_t colour)
{
    select_pattern(colour);
    draw.cur_x = x;
    draw.cur_y = y;
    for (; *text != 0; ++text)
        draw_char(uint8_t(*text));
}

void draw_char(uint16_t c)
{
    const int16_t start_y = draw.cur_y;
    const uint8_t* font = pc::get_vector(FONT_VECTOR).data;
    // Without a font nothing is plotted, but the cell is still passed over below.
    if (c < 128 && font != nullptr) {
        // Glyphs lie one after another, 8 bytes each: code 65 starts at byte 520.
        const uint8_t* glyph = font + c * GLYPH_BYTES;
        for (int row = 0; row < GLYPH_BYTES; ++row) {
            draw_glyph_row(glyph[row]);
            ++draw.cur_y;
            if (text_state.text_double_height) {
                draw_glyph_row(glyph[row]);
                ++draw.cur_y;
            }
        }
    }
    draw.cur_y = start_y;
    draw.cur_x = int16_t(draw.cur_x + (text_state.text_double_width ? 16 : 8));
}

void draw_glyph_row(uint8_t bits)
{
    const int16_t start_x = draw.cur_x;
    // The row ends as soon as no set bits remain: clear trailing columns cost nothing.
    while (bits != 0) {
        const bool set = (bits & 0x80) != 0;
        bits = uint8_t(bits << 1);
        if (set) {
            plot();
            // Each column takes two steps when doubled: bits 0xA0 plot offsets 0 and 2 at single
            // width, but 0, 1, 4 and 5 at double.
            if (text_state.text_double_width) {
                ++draw.cur_x;
                plot();
            }
        } else if (text_state.text_double_width) {
            ++draw.cur_x;
        }
        ++draw.cur_x;
    }
    draw.cur_x = start_x;
}

void restore_char_cell()
{
    const int16_t start_x = draw.cur_x;
    const int16_t start_y = draw.cur_y;
    const int lines = text_state.text_double_height ? 16 : 8;
    const int columns = text_state.text_double_width ? 16 : 8;
    for (int dy = 0; dy < lines; ++dy) {
        for (int dx = 0; dx < columns; ++dx) {
            draw.cur_x = int16_t(start_x + dx);
            draw.cur_y = int16_t(start_y + dy);
            restore_plot();
        }
    }
    // The cursor ends on the cell's corner again, so another character can be drawn there.
    draw.cur_x = start_x;
    draw.cur_y = start_y;
}

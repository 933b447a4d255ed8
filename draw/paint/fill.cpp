// The flood fill. Runs are found by comparing raster bytes with the solid target byte (two
// pixels a byte, eight bytes at a time), spans are painted with hspan, the row a span came
// from is not scanned again, and the previous span's range is skipped inside a scanned row.
#include "draw/paint/fill.h"

#include <cstring>

#include "core/program/program.h"
#include "display/paint/zoom_display.h"
#include "display/video.h"
#include "draw/line.h"
#include "draw/pixel.h"
#include "input/keyboard.h"
#include "input/tablet.h"

FillState fill;

namespace {

constexpr int16_t LAST_BYTE_OF_ROW = 159;

// The scans compare eight raster bytes (16 pixels) at a time while they match, then byte
// by byte to find the first byte that differs.
constexpr int WORD_BYTES = 8;
inline uint64_t word_at(const uint8_t* p)
{
    uint64_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
}
inline uint64_t solid_word() { return fill.solid_target * 0x0101'0101'0101'0101ULL; }

inline uint8_t mask_of(int x) { return video.pixel_mask[x & video.parity_mask]; }

inline bool has_target(int x, int y)
{
    const uint8_t b = screen()[pixel_offset(int16_t(x), int16_t(y))];
    return ((b ^ fill.solid_target) & mask_of(x)) == 0;
}

// A pixel is marked when its nibble in picture_copy is not zero.
inline bool is_marked(int x, int y)
{
    return (picture_copy()[pixel_offset(int16_t(x), int16_t(y))] & mask_of(x)) != 0;
}

FillSpan load_span(uint32_t at)
{
    const uint8_t* p = data_at(at);
    return { .key = uint16_t(p[0] | (p[1] << 8)), .right = uint16_t(p[2] | (p[3] << 8)) };
}

void store_span(uint32_t at, FillSpan span)
{
    uint8_t* p = data_at(at);
    p[0] = uint8_t(span.key);
    p[1] = uint8_t(span.key >> 8);
    p[2] = uint8_t(span.right);
    p[3] = uint8_t(span.right >> 8);
}

inline int16_t span_left(FillSpan span) { return int16_t(span.key / FILL_ROWS); }
inline int16_t span_y(FillSpan span) { return int16_t(span.key % FILL_ROWS); }

bool stack_empty() { return fill.stack_top >= SPAN_STACK_BASE; }

void push_span(int16_t left, int16_t y, int16_t right)
{
    // While menu_copy holds the menu, the stack goes into it only when compacting finds
    // no room; the menu is then drawn in full the next time it is shown.
    if (!program.menu_first_draw && fill.stack_top - FILL_SPAN_BYTES < SPAN_STACK_SOFT_LIMIT
        && compact_spans() == 0)
        program.menu_first_draw = 1;
    fill.stack_top -= FILL_SPAN_BYTES;
    store_span(fill.stack_top, { .key = uint16_t(left * FILL_ROWS + y), .right = uint16_t(right) });
}

void paint_working_span()
{
    if (draw.spray_active) {
        // Pixel by pixel through plot, so that each pixel takes its own spray test; every
        // pixel is marked, painted or not.
        draw.cur_x = fill.left;
        draw.cur_y = fill.y;
        draw.end_x = fill.right;
        draw.end_y = fill.y;
        thin_line();
    } else {
        hspan(fill.left, fill.y, fill.right);
    }
}

// The row a span came from holds, under the span, only the previous span's pixels or the
// boundary that ended it: when the span lies within one pixel of the previous one's ends,
// on the row next to it, only the far row needs scanning.
void scan_next_rows()
{
    const int16_t y = fill.y;
    const bool within_previous
        = fill.left >= fill.previous_left - 1 && fill.right <= fill.previous_right + 1;
    const bool row_above_exists = y > 0, row_below_exists = y < video.max_y;
    if (within_previous && y == fill.previous_y - 1) {
        if (row_above_exists)
            scan_row(int16_t(y - 1));
    } else if (within_previous && y == fill.previous_y + 1) {
        if (row_below_exists)
            scan_row(int16_t(y + 1));
    } else {
        if (row_below_exists)
            scan_row(int16_t(y + 1));
        if (row_above_exists)
            scan_row(int16_t(y - 1));
    }
}

void fill_region(int16_t x, int16_t y)
{
    clear_picture_copy(); // the mark map
    // The press that started the fill must not stop it.
    while (any_button_down()) { }

    fill.stack_top = SPAN_STACK_BASE;
    fill.y = y;
    fill.left = scan_left(x, y);
    fill.right = scan_right(x, y);
    push_span(fill.left, fill.y, fill.right);
    fill.previous_y = fill.previous_left = fill.previous_right = -2;

    while (!stack_empty()) {
        if (key_or_button())
            return; // what is painted stays
        const FillSpan span = load_span(fill.stack_top);
        fill.stack_top += FILL_SPAN_BYTES;
        fill.left = span_left(span);
        fill.y = span_y(span);
        fill.right = int16_t(span.right);
        if (is_marked(fill.left, fill.y))
            continue; // another path has filled it
        paint_working_span();
        scan_next_rows();
        fill.previous_y = fill.y;
        fill.previous_left = fill.left;
        fill.previous_right = fill.right;
    }
}

} // namespace

void flood_fill(int16_t x, int16_t y)
{
    draw.mark_mode = 1;
    draw.mirror_active = 0;
    draw.xor_mode = 0;
    fill.overflow_count = 0;
    begin_picture_work();

    draw.cur_x = x;
    draw.cur_y = y;
    fill.fill_target = get_pixel();
    fill.solid_target = video.solid_byte[fill.fill_target];
    // The drawing pattern is the user's current pattern while a tool runs. A solid colour
    // on a pixel of that colour would change nothing; a pattern (16..31) never matches.
    if (fill.fill_target != draw.pattern)
        fill_region(x, y);

    if (fill.overflow_count != 0)
        error_tone();
    draw.mark_mode = 0;
    end_picture_work();
    // Keys typed during the fill are dropped and a held button is waited out.
    while (key_or_button()) { }
}

int16_t scan_left(int16_t x, int16_t y)
{
    if (!(x & 1)) {
        if (!has_target(x, y))
            return int16_t(x + 1);
        if (--x < 0)
            return 0;
    }
    // x is odd: its byte holds x - 1 and x.
    const uint8_t* row = screen() + video.row_offset[y];
    int b = x >> 1;
    while (b >= WORD_BYTES - 1 && word_at(row + b - (WORD_BYTES - 1)) == solid_word())
        b -= WORD_BYTES;
    while (b >= 0 && row[b] == fill.solid_target)
        --b;
    if (b < 0)
        return 0;
    int p = 2 * b + 1;
    while (p >= 0 && has_target(p, y))
        --p;
    return int16_t(p + 1);
}

int16_t scan_right(int16_t x, int16_t y)
{
    if (x & 1) {
        if (!has_target(x, y))
            return int16_t(x - 1);
        if (++x > video.max_x)
            return video.max_x;
    }
    // x is even: its byte holds x and x + 1.
    const uint8_t* row = screen() + video.row_offset[y];
    int b = x >> 1;
    while (b + WORD_BYTES - 1 <= LAST_BYTE_OF_ROW && word_at(row + b) == solid_word())
        b += WORD_BYTES;
    while (b <= LAST_BYTE_OF_ROW && row[b] == fill.solid_target)
        ++b;
    if (b > LAST_BYTE_OF_ROW)
        return video.max_x;
    int p = 2 * b;
    while (p <= video.max_x && has_target(p, y))
        ++p;
    return int16_t(p - 1);
}

void scan_row(int16_t row)
{
    int x = fill.left;
    if (!is_marked(x, row))
        x = scan_left(int16_t(x), row);
    while (x <= fill.right) {
        // The previous span's pixels are all marked: jump to its last one.
        if (row == fill.previous_y && x == fill.previous_left)
            x = fill.previous_right;
        if (is_marked(x, row) || !has_target(x, row)) {
            ++x;
            continue;
        }
        // A fillable run starts at x. With no room left even after compacting, the run is
        // dropped and so is the rest of this row.
        if (fill.stack_top - FILL_SPAN_BYTES < SPAN_STACK_HARD_LIMIT && compact_spans() == 0) {
            ++fill.overflow_count;
            return;
        }
        const int16_t right = scan_right(int16_t(x), row);
        push_span(int16_t(x), row, right);
        x = right + 1;
    }
}

uint16_t compact_spans()
{
    // From the oldest entry to the newest, closing the gaps towards the base.
    uint32_t kept = SPAN_STACK_BASE;
    for (uint32_t at = SPAN_STACK_BASE - FILL_SPAN_BYTES; at >= fill.stack_top;
         at -= FILL_SPAN_BYTES) {
        const FillSpan span = load_span(at);
        if (is_marked(span_left(span), span_y(span)))
            continue;
        kept -= FILL_SPAN_BYTES;
        store_span(kept, span);
    }
    const uint16_t dropped = uint16_t((kept - fill.stack_top) / FILL_SPAN_BYTES);
    fill.stack_top = kept;
    return dropped;
}

uint16_t span_count() { return uint16_t((SPAN_STACK_BASE - fill.stack_top) / FILL_SPAN_BYTES); }

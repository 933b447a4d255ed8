// The flood fill: a scan-line fill over a stack of horizontal spans that paints the
// 4-connected region of one colour around a pixel with the drawing pattern. While it runs,
// every painted pixel is also marked in picture_copy, so a pattern or spray that leaves the
// target colour behind never sends the fill round again. The stack lives in the data
// segment's scratch space; the Fill tool (tools/) calls the fill once per press.
#pragma once

#include <cstdint>

#include "display/data_segment.h"
#include "machine/pc.h"

// One entry of the span stack: 4 bytes, little-endian, in the data segment.
struct FillSpan {
    uint16_t key = 0; // left x 200 + y: left 0..319, y 0..199
    uint16_t right = 0; // right end x, inclusive
};
constexpr uint16_t FILL_ROWS = pc::SCREEN_HEIGHT; // the key's divisor

// The fill in progress.
struct FillState {
    uint16_t fill_target = 0; // colour index of the start pixel
    uint8_t solid_target = 0; // solid_byte[fill_target]: two target pixels in one byte
    int16_t left = 0, y = 0, right = 0; // the working span
    int16_t previous_y = -2, previous_left = -2, previous_right = -2; // the span handled last
    uint16_t overflow_count = 0; // runs dropped at the hard limit by this fill
    uint32_t stack_top = SPAN_STACK_BASE; // data-segment offset of the newest entry; the
                                          // base while the stack is empty
};
extern FillState fill;

// Fills the region of (x, y)'s colour around (x, y) with the drawing pattern, marking what
// it paints in picture_copy (the picture there is lost; the screen holds it). Works on the
// raster: the magnified view is left first and built again at the end. Does nothing on a
// pixel of the drawing pattern's solid colour. Stops early, keeping what it has painted,
// when a key (consumed) or a tablet button comes; sounds the error tone when the stack ran
// out of room. Leaves mirror_active and xor_mode off. fill_tool calls it on each press.
void flood_fill(int16_t x, int16_t y);
// The left end of the run of target colour through (x, y), scanning whole bytes against
// solid_target. x + 1 when (x, y) itself does not have the target colour and x is even.
int16_t scan_left(int16_t x, int16_t y);
// The right end of that run; x - 1 when (x, y) does not have it and x is odd.
int16_t scan_right(int16_t x, int16_t y);
// Pushes the fillable runs of `row` (the row above or below the working span) that touch
// the working span's columns, skipping the previous span's pixels.
void scan_row(int16_t row);
// Drops the entries whose left pixel is marked, keeping the others in order; returns how
// many were dropped.
uint16_t compact_spans();
// Entries on the stack.
uint16_t span_count();

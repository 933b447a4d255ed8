// The copy tool: a rectangle framed with the rubber band is lifted into a block buffer in
// the scratch space, then stamped wherever the pointer puts it, as often as wanted. Colour 0
// in the block is transparent.
#pragma once

#include <cstdint>

// The block of the current selection. Its pixels are one stream of 4-bit colour indices,
// row by row from the top-left, two to a byte with the first in the high nibble; the
// buffer reserves (width div 2 + 1) x height bytes of the data segment for it.
struct CopyBlock {
    int16_t left = 0, top = 0; // the selection's top-left corner
    int16_t width = 0, height = 0; // both ends included
    int16_t direction_x = 1, direction_y = 1; // +1 when the second corner lies right / below
    uint32_t buffer_offset = 0; // data-segment offset of the stream; 0 while none is reserved
};
extern CopyBlock copy_block;

// The block from the selection band: corner A its anchor, corner B its end. Left, top,
// width and height take both corners in; each direction is +1 where B lies at the greater
// or the same coordinate.
void take_selection();
// Bytes the block of the current width and height reserves.
uint32_t block_buffer_bytes();
// Finds room for the block: the scratch space after menu_copy, else the space from the end
// of picture_copy on, which gives up menu_copy (menu_first_draw is set), each up to the
// copy buffer's top below the stack. 1 with buffer_offset set, or 0 when neither suffices.
uint16_t reserve_block_buffer();
// Reads the block's width x height pixels from the screen into the buffer.
void capture_block();
// The placement rubber band's shape routine, with the pointer in (end_x, end_y): in XOR the
// outline of the block held by the corner at which the selection ended, kept inside the
// picture; otherwise the block pasted there and the screen saved into picture_copy.
void place_block();
// Draws the block with its top-left corner at (left, top) through plot: colour 0 is left
// out, the others are painted whatever the current pattern; mirror and spray apply.
void paste_block(int16_t left, int16_t top);

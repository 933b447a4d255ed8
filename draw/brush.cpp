// Loading and stamping the run-coded shapes of shape_table. Shapes are walked code by code,
// never decoded to a bitmap.
#include "draw/brush.h"

#include "draw/line.h"
#include "draw/pixel.h"

// Shapes are read straight from the packed records: select_brush copies the active entry's hot
// spot and code offset into brush, and stamp_shape walks the codes from there, so loading must
// come before stamping. draw_shape borrows that same state for one stamp. ShapeCoder works the
// other way, packing pixels into the codes that stamp_shape reads.
ShapeTable shape_table;
BrushState brush;

uint16_t shape_entry_offset(uint16_t n)
{
    // No index: entry n lies behind the lengths of the n records before it.
    unsigned offset = 0;
    // Each length includes its own header, so lengths of 10 and 12 put entry 2 at offset 22.
    for (uint16_t i = 0; i < n && offset + 1 < shape_table.bytes.size(); ++i)
        offset += shape_table.bytes[offset] | (shape_table.bytes[offset + 1] << 8);
    return uint16_t(offset);
}

BrushShape shape_entry(uint16_t n)
{
    uint16_t offset = shape_entry_offset(n);
    const uint8_t* record = shape_table.bytes.data() + offset;
    return {
        .length = uint16_t(record[0] | (record[1] << 8)),
        .hot_x = int8_t(record[2]),
        .hot_y = int8_t(record[3]),
        .codes_offset = uint16_t(offset + SHAPE_HEADER_BYTES),
    };
}

void select_brush()
{
    BrushShape shape = shape_entry(brush.active_brush);
    brush.hot_x = shape.hot_x;
    brush.hot_y = shape.hot_y;
    brush.codes_offset = shape.codes_offset;
}

void stamp_shape(uint16_t form)
{
    // A negative hot spot moves the shape right: cur_x 100 with hot_x -2 starts at 102.
    int16_t left = int16_t(draw.cur_x - brush.hot_x);
    int16_t x = left, y = int16_t(draw.cur_y - brush.hot_y);
    draw.cur_x = x;
    draw.cur_y = y;
    for (unsigned i = brush.codes_offset; i < shape_table.bytes.size(); ++i) {
        uint8_t codes = shape_table.bytes[i];
        for (int shift = 6; shift >= 0; shift -= 2) {
            switch ((codes >> shift) & 3) {
            case SHAPE_PAINT:
                // The walk keeps its own x and y, and sets the shared point afresh for each
                // painted pixel.
                draw.cur_x = x;
                draw.cur_y = y;
                if (form == STAMP_LINE)
                    run_prepared_line();
                else
                    plot();
                ++x;
                break;
            case SHAPE_NEXT_ROW:
                x = left;
                ++y;
                break;
            case SHAPE_SKIP:
                ++x;
                break;
            default:
                draw.cur_x = x;
                draw.cur_y = y;
                return;
            }
        }
    }
}

void draw_shape(uint16_t n, int16_t x, int16_t y)
{
    uint16_t former_brush = brush.active_brush;
    uint8_t former_on = brush.brush_on;
    brush.active_brush = n;
    brush.brush_on = 1;
    select_brush();
    draw.cur_x = x;
    draw.cur_y = y;
    draw_point();
    brush.active_brush = former_brush;
    brush.brush_on = former_on;
}

void ShapeCoder::put(uint8_t code)
{
    const unsigned i = count / 4;
    const int shift = 6 - 2 * int(count % 4);
    if (shift == 6)
        codes[i] = 0xFF; // the codes after the last one read as end
    // With count 5, i is 1 and shift is 4, so code 2 turns 0xFF into 0xEF.
    codes[i] = uint8_t((codes[i] & ~(3 << shift)) | (code << shift));
    ++count;
}

bool ShapeCoder::paint()
{
    // The 2 covers the paint and end codes, and the 3 rounds up: 5 + 1 + 2 + 2 codes need 3 bytes.
    if ((count + pending_rows + pending_skips + 2 + 3) / 4 > capacity_bytes)
        return false;
    // Rows go first, because a row end returns x to the left edge and would undo the skips.
    for (; pending_rows; --pending_rows)
        put(SHAPE_NEXT_ROW);
    for (; pending_skips; --pending_skips)
        put(SHAPE_SKIP);
    put(SHAPE_PAINT);
    return true;
}

// Brushes and stamped shapes: the run-coded monochrome shapes of shape_table (brushes, the
// crosshair, tool cursors, markers and the layers of the menu icons), the loaded shape, and
// the stamps in point and line form.
#pragma once

#include <array>
#include <cstdint>

// A BrushShape record in shape_table, little-endian:
//   bytes 0-1  length: the whole record, header included; the next record follows
//   byte  2    hot_x (signed): hot spot relative to the shape's top-left corner
//   byte  3    hot_y (signed)
//   bytes 4-   codes, four per byte, most significant pair first:
//              00 paint and move right   01 next row   10 skip right   11 end
// A hot spot outside the shape stamps the shape at a distance from the point.
constexpr int SHAPE_HEADER_BYTES = 4;
constexpr uint8_t SHAPE_PAINT = 0;
constexpr uint8_t SHAPE_NEXT_ROW = 1;
constexpr uint8_t SHAPE_SKIP = 2;
constexpr uint8_t SHAPE_END = 3;

// One record read from the table: its fields and where its codes start.
struct BrushShape {
    uint16_t length = 0;
    int8_t hot_x = 0;
    int8_t hot_y = 0;
    uint16_t codes_offset = 0; // offset of the first code byte in shape_table.bytes
};

// Named entries of the table.
constexpr int SHAPE_COUNT = 91;
constexpr uint16_t crosshair_shape = 0; // the pointer when no brush is in use
constexpr uint16_t BRUSH_SLOT_COUNT = 11; // entries 0..10 on the brush strip
constexpr uint16_t CUSTOM_BRUSH = 10; // made by the brush tool, rewritten in place
constexpr uint16_t CUSTOM_BRUSH_BYTES = 260; // 4 header bytes and room for 1,024 codes
constexpr uint16_t PICTURE_SHAPE = 11;
constexpr uint16_t TEXT_CURSOR_NORMAL = 12;
constexpr uint16_t TEXT_CURSOR_DOUBLE_HEIGHT = 13;
constexpr uint16_t TEXT_CURSOR_DOUBLE_WIDTH = 14;
constexpr uint16_t TEXT_CURSOR_DOUBLE_SIZE = 15;
constexpr uint16_t FILL_CURSOR = 16;
constexpr uint16_t SELECTION_MARKER = 17;
constexpr uint16_t ENTRY_CURSOR = 18; // keyboard text entry: an underline below the point
constexpr uint16_t FIRST_ICON_SHAPE = 19; // 19..90: three layers per menu icon

// All 91 records back to back. Built at reset from the shape pictures in draw/shape_data.cpp
// and the icon layers; only the brush tool writes it afterwards (entry 10).
constexpr int SHAPE_TABLE_CAPACITY_BYTES = 16'384;
struct ShapeTable {
    std::array<uint8_t, SHAPE_TABLE_CAPACITY_BYTES> bytes = {};
    uint16_t used_bytes = 0;
};
extern ShapeTable shape_table;

// The loaded shape and the brush settings. Flags are bytes, 0 off.
struct BrushState {
    uint16_t active_brush = 0; // the entry select_brush loads; also the pointer's shape
    uint8_t brush_on = 0; // points and lines are stamped with the loaded shape
    uint16_t selected_brush = 0; // the user's brush slot, 0..10
    int16_t hot_x = 0, hot_y = 0; // of the loaded shape, sign-extended
    uint16_t codes_offset = 0; // the loaded shape's code stream in shape_table.bytes
};
extern BrushState brush;

// Writes a shape's codes into a record's code area as its pixels come, row by row and left
// to right: a painted pixel first writes the row ends and skips pending before it, so skips
// at the end of a row and empty rows at the bottom take no codes. Four codes to a byte, most
// significant pair first; a byte starts as four end codes. The shape pictures at reset and
// the brush tool's capture both write their records with it.
struct ShapeCoder {
    uint8_t* codes = nullptr;
    unsigned capacity_bytes = 0;
    unsigned count = 0; // codes written
    unsigned pending_rows = 0;
    unsigned pending_skips = 0;

    void skip() { ++pending_skips; }
    void next_row()
    {
        ++pending_rows;
        pending_skips = 0;
    }
    // Writes the pending moves and a paint code; false, writing nothing, when they and the
    // end code after them would not fit.
    bool paint();
    void end() { put(SHAPE_END); }
    unsigned code_bytes() const { return (count + 3) / 4; }
    void put(uint8_t code);
};

// Forms of stamp_shape.
constexpr uint16_t STAMP_POINT = 0; // plot each pixel of the shape
constexpr uint16_t STAMP_LINE = 1; // draw the prepared thin line from each pixel

// Builds shape_table: entries 0..18 from their pictures, 10 as the empty custom brush,
// 19..90 from the menu-icon layers. reset_drawing calls it.
void build_shape_table();
// Offset in shape_table.bytes of entry n, found by walking the lengths from entry 0.
uint16_t shape_entry_offset(uint16_t n);
// Entry n's header fields, read byte by byte.
BrushShape shape_entry(uint16_t n);
// Loads entry active_brush: its hot spot and code stream.
void select_brush();
// Walks the loaded shape from (cur_x - hot_x, cur_y - hot_y): point form plots each painted
// pixel, line form draws the line prepared in line_state from it. Leaves cur_x, cur_y at the
// walk's last position.
void stamp_shape(uint16_t form);
// Stamps entry n at (x, y) in point form with the current modes, then gives back the former
// active_brush and brush_on (the former shape is reloaded by the next pointer drawing).
void draw_shape(uint16_t n, int16_t x, int16_t y);

// The text tool: a press places a text cursor, and the keyboard writes characters from the
// 8 x 8 graphics font on a grid of 40 x 25 cells anchored at the press, until a tablet
// button is pressed. Cursor keys move the cursor, Backspace takes a character back from
// picture_copy, Enter starts the next row.
#pragma once

#include <cstdint>

constexpr int16_t TEXT_CELL_PIXELS = 8;
constexpr int16_t TEXT_COLUMNS = 40; // 320 / 8
constexpr int16_t TEXT_ROWS = 25; // 200 / 8
constexpr int16_t TEXT_CELLS = TEXT_COLUMNS * TEXT_ROWS;

// Scan codes of the extended keys the typing run acts on; their character code is 0.
constexpr uint8_t SCAN_HOME = 0x47;
constexpr uint8_t SCAN_UP = 0x48;
constexpr uint8_t SCAN_LEFT = 0x4B;
constexpr uint8_t SCAN_RIGHT = 0x4D;
constexpr uint8_t SCAN_END = 0x4F;
constexpr uint8_t SCAN_DOWN = 0x50;

// The grid of the typing run: cell (c, r) has its centre at (c * 8 + x_off, r * 8 + y_off)
// and its character's top-left corner 4 pixels left of and above that.
struct TextToolState {
    int16_t text_cursor = 0; // the current cell, 0..999, row by row
    int16_t x_off = 0, y_off = 0; // the press position mod 8
};
extern TextToolState text_tool_state;

// One typing run from the pointer position of a press: the cursor on the cell under the
// press, keys typed before it dropped, then each key acted on until a tablet button is
// pressed. Runs on the picture display; with Zoom on the magnified view comes back after.
void type_text();
// What one key does in a typing run: `code` the character code, `scan` the scan code (read
// when `code` is 0). Draws, restores or moves text_cursor, and brings it back into 0..999.
void type_key(uint8_t code, uint8_t scan);

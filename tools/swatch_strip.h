// The swatch strip: two rows of 16 swatches, the solid colours above and the patterns
// below, at the bottom of the main menu, the colour menu and the pattern editor. The marker
// shows current_pattern.
#pragma once

#include <cstdint>

struct PanelRecord;

constexpr int SWATCH_COUNT = 32;
constexpr int SWATCH_WIDTH = 19;
constexpr int16_t SWATCH_STRIP_LEFT = 8;
constexpr int16_t SWATCH_STRIP_RIGHT = 312;
constexpr int16_t SWATCH_STRIP_TOP = 175;
constexpr int16_t SWATCH_ROW_HEIGHT = 12;
constexpr int16_t SWATCH_STRIP_BOTTOM = SWATCH_STRIP_TOP + 2 * SWATCH_ROW_HEIGHT; // 199
constexpr const char* SWATCH_KEYS = "12345678!@#$%^&*";

int16_t swatch_left(uint16_t k);
int16_t swatch_top(uint16_t k);
// The swatch under (x, y) inside the strip.
uint16_t swatch_at(int16_t x, int16_t y);
// The swatch a strip record's event names: a colour key's position in SWATCH_KEYS (the key
// must be one of them), or the swatch under the pointer.
uint16_t swatch_of_event();
// Swatch k's 16 x 9 inside painted with pattern k.
void fill_swatch(uint16_t k);
// Inverts the marker of swatch k (only while a menu is shown); twice removes it.
void mark_swatch(uint16_t k);
// Moves the marker from current_pattern's swatch to swatch k.
void move_swatch_marker(uint16_t k);
// The grid lines in colour 3, the 32 swatches and the marker of current_pattern.
void draw_swatch_strip();

// Row 26 of tool_menu: its draw routine, and its handler, which makes the touched swatch, or
// the one of the colour key typed, the current pattern.
void draw_swatch_strip_record(PanelRecord& row);
void select_swatch(PanelRecord& row);

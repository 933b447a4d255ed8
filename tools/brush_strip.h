// The brush strip under the tool grid: 11 slots showing the one-pixel pen (as the
// crosshair), the nine built-in brushes and the custom brush, with a marker on the
// selected one.
#pragma once

#include <cstdint>

struct PanelRecord;

constexpr int16_t BRUSH_STRIP_LEFT = 6;
constexpr int16_t BRUSH_STRIP_RIGHT = 314;
constexpr int16_t BRUSH_STRIP_TOP = 135;
constexpr int16_t BRUSH_STRIP_BOTTOM = 149;
constexpr int BRUSH_SLOT_WIDTH = 28;

// In colour 3: the frame and slot lines, each slot's shape with its hot spot in the middle,
// and the marker on selected_brush.
void draw_brush_strip();
// Inverts the marker on slot i (only while a menu is shown); twice removes it.
void mark_brush_slot(uint16_t i);

// Row 25 of tool_menu: its draw routine, and its handler, which selects the touched slot or,
// for its key N, the next one.
void draw_brush_strip_record(PanelRecord& row);
void select_brush_slot(PanelRecord& row);

// The panel engine: every menu and dialog of both programs is a Panel, an array of records
// that draw themselves and react to a touch in their rectangle or to one of their keys.
// show_panel, draw_panel and panel_dispatch walk them; the draw routines here serve the
// text lines, frames and tool buttons; the Panels themselves belong to their screens.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "machine/pc.h"

struct RasterStep;

// Bits of a record's flags.
constexpr uint8_t COLOUR_BITS = 0x0F; // colour of the text or frame
constexpr uint8_t TEXT_DOUBLE_WIDTH = 0x10;
constexpr uint8_t TEXT_DOUBLE_HEIGHT = 0x20;
constexpr uint8_t TEXT_DOUBLE_SIZE = 0x30;
constexpr uint8_t BUTTON_SELECTABLE = 0x40; // a tool: a hit makes it current_tool
constexpr uint8_t BUTTON_COMMAND = 0x80; // a command: a hit calls its handler at once

// One layout for every record of every screen, fields in this order. The rectangle is
// half-open (x0 <= x < x1, y0 <= y < y1); x1 < x0 makes a key-only button, x1 = y1 = 0 a
// text that no touch hits. A record whose x0 is negative ends its Panel.
struct PanelRecord {
    int16_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    uint8_t flags = 0;
    uint8_t value = 0; // the handler's parameter
    const char* keys = ""; // characters that select the record; case counts
    const char* label = "";
    void (*draw)(PanelRecord&) = nullptr;
    uint16_t aux = 0; // the draw routine's parameter: first icon entry, option x
    void (*handler)(PanelRecord&) = nullptr;
};
using PanelButton = PanelRecord;
using PanelText = PanelRecord;
constexpr PanelRecord PANEL_END = { .x0 = -1 };

void draw_text_record(PanelRecord& r);
// The record of a text line at (x, y): no rectangle, no keys, no handler.
constexpr PanelRecord text_line(int16_t x, int16_t y, uint8_t flags, const char* label)
{
    return { .x0 = x, .y0 = y, .flags = flags, .label = label, .draw = draw_text_record };
}

constexpr bool panel_is_terminated(std::span<const PanelRecord> panel)
{
    return !panel.empty() && panel.back().x0 < 0;
}

// x of a text of `length` characters centred on the screen, 8 or 16 pixels a character.
constexpr int16_t centred_x(size_t length, int char_width)
{
    return int16_t((pc::SCREEN_WIDTH - char_width * int(length)) / 2);
}

// A Panel's mutable copy is made from its constexpr original at reset.
template <size_t N> void copy_panel(PanelRecord (&dest)[N], const PanelRecord (&original)[N])
{
    for (size_t i = 0; i < N; ++i)
        dest[i] = original[i];
}

// Shows a full-screen Panel: plain schedule, mode 9 set again (clearing the screen), then
// `schedule` or, with none, the menu palette for the whole screen; menu_shown = 1; every
// record drawn; menu_stale = 1 so the tool menu is drawn again later.
void show_panel(PanelRecord* panel, const RasterStep* schedule);
// Calls each record's draw routine in order, up to the terminator.
void draw_panel(PanelRecord* panel);
// Matches the current event against the Panel: a key event against each record's keys,
// any other event against each rectangle; the first match wins. A command's handler runs;
// a selectable record goes to the running program's select_tool (the paint program makes it
// current_tool with its label highlighted). Returns 1 if the matched record has a handler,
// 0 otherwise (no match, or a text).
uint16_t panel_dispatch(PanelRecord* panel);
// 1 if the pointer lies in x0 <= x < x1, y0 <= y < y1 (signed), else 0.
uint16_t point_in_rect(int16_t x0, int16_t y0, int16_t x1, int16_t y1);
// Non-zero if c occurs in keys; the character 0 never matches.
uint16_t key_in_set(const char* keys, uint8_t c);

// Draw routines of records.
void draw_text_record(PanelRecord& r); // label at (x0, y0), size from flags
void draw_option_line(PanelRecord& r); // label at (aux, y0) in the current size
void draw_box_record(PanelRecord& r); // the rectangle's outline
void draw_tool_button(PanelRecord& r); // a cell of the tool grid: label, key, icon

// While menu_shown: the label at (x0 + 2, y0 + 2) in `colour`; highlights (2) and
// un-highlights (1) tool and toggle buttons. Does nothing on the picture.
void draw_label(PanelRecord& r, uint16_t colour);
// While menu_shown: shape 17 in exclusive-or at (x - 6, y + 1); marking twice removes it.
void draw_marker(int16_t x, int16_t y);
// The outline x0..x1 by y0..y1, ends inclusive, in the drawing pattern.
void draw_frame(int16_t x0, int16_t y0, int16_t x1, int16_t y1);

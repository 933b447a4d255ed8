// The swatch strip and its handler on tool_menu row 26.
#include "tools/swatch_strip.h"

#include "draw/line.h"
#include "draw/pixel.h"
#include "input/pointer.h"
#include "input/tablet.h"
#include "tools/settings/tool_settings.h"
#include "ui/panel.h"

// Draws the two rows of 16 swatches and turns a touch or a colour key back into a swatch number.
// Small helpers map a number to its place and back, and the fill and marker routines build on
// them. select_swatch reads the event, moves the inverted marker and then stores the number in
// tools.current_pattern, which the marker code uses as the old place.
int16_t swatch_left(uint16_t k) { return int16_t(SWATCH_STRIP_LEFT + SWATCH_WIDTH * (k % 16)); }

int16_t swatch_top(uint16_t k)
{
    return k < 16 ? SWATCH_STRIP_TOP : int16_t(SWATCH_STRIP_TOP + SWATCH_ROW_HEIGHT);
}

uint16_t swatch_at(int16_t x, int16_t y)
{
    const int column = (x - SWATCH_STRIP_LEFT) / SWATCH_WIDTH;
    const int dy = y - SWATCH_STRIP_TOP;
    if (dy < SWATCH_ROW_HEIGHT)
        return uint16_t(column);
    // The point (30, 190) has column 22 / 19 = 1 and dy 15, which gives (1 - 1) * 16 + 1 + 16 =
    // 17.
    return uint16_t((dy / SWATCH_ROW_HEIGHT - 1) * 16 + column + 16);
}

void fill_swatch(uint16_t k)
{
    select_pattern(k);
    const int16_t left = swatch_left(k);
    const int16_t top = swatch_top(k);
    for (int16_t y = int16_t(top + 2); y <= top + 10; ++y)
        hspan(int16_t(left + 2), y, int16_t(left + 17));
}

void mark_swatch(uint16_t k) { draw_marker(int16_t(swatch_left(k) + SWATCH_WIDTH), swatch_top(k)); }

void move_swatch_marker(uint16_t k)
{
    // When k is already current, the two inversions cancel and the marker stays.
    mark_swatch(tools.current_pattern);
    mark_swatch(k);
}

void draw_swatch_strip()
{
    const int16_t middle = SWATCH_STRIP_TOP + SWATCH_ROW_HEIGHT;
    const int16_t bottom = SWATCH_STRIP_BOTTOM;
    select_pattern(3);
    hspan(SWATCH_STRIP_LEFT, SWATCH_STRIP_TOP, SWATCH_STRIP_RIGHT);
    hspan(SWATCH_STRIP_LEFT, middle, SWATCH_STRIP_RIGHT);
    for (int16_t x = SWATCH_STRIP_LEFT; x <= SWATCH_STRIP_RIGHT; x += SWATCH_WIDTH)
        vspan(x, SWATCH_STRIP_TOP, middle);
    for (uint16_t k = 0; k < 16; ++k)
        fill_swatch(k);
    // fill_swatch leaves its own pattern selected, so colour 3 is chosen again for the lines.
    select_pattern(3);
    for (int16_t x = SWATCH_STRIP_LEFT; x <= SWATCH_STRIP_RIGHT; x += SWATCH_WIDTH)
        vspan(x, middle, bottom);
    hspan(SWATCH_STRIP_LEFT, bottom, SWATCH_STRIP_RIGHT);
    for (uint16_t k = 16; k < SWATCH_COUNT; ++k)
        fill_swatch(k);
    mark_swatch(tools.current_pattern);
}

void draw_swatch_strip_record(PanelRecord&) { draw_swatch_strip(); }

uint16_t swatch_of_event()
{
    if (pointer.event & EVENT_KEY) {
        uint16_t k = 0;
        // A typed '!' stops at 8. Keys reach 0 to 15, so swatches 16 to 31 need the pointer.
        while (uint8_t(SWATCH_KEYS[k]) != pointer.key)
            ++k;
        return k;
    }
    return swatch_at(pointer.x, pointer.y);
}

void select_swatch(PanelRecord&)
{
    const uint16_t k = swatch_of_event();
    // The marker moves before the store, because its old place is found through current_pattern.
    move_swatch_marker(k);
    tools.current_pattern = uint8_t(k);
}

// Color: the colour selection menu, its Panel and the handlers of its records. The grid's
// 16 blocks are drawn in colour indices 0 to 15 and shown through the standard palette, so
// block c shows hardware colour c whatever the picture palette says.
#include "tools/colour_menu.h"

#include "core/program/program.h"
#include "display/raster.h"
#include "draw/line.h"
#include "draw/pixel.h"
#include "input/pointer.h"
#include "machine/pc.h"
#include "tools/swatch_strip.h"
#include "tools/tool_menu.h"

PanelRecord colour_menu_panel[COLOUR_MENU_RECORDS];

namespace {

// The grid: 4 blocks a row, 80 pixels wide and 18 rows high, a new row every 21 rows.
constexpr int GRID_COLUMNS = 4;
constexpr int16_t BLOCK_WIDTH = 80;
constexpr int16_t BLOCK_HEIGHT = 18;
constexpr int16_t BLOCK_PITCH = 21;
constexpr int16_t GRID_BOTTOM = 84; // the grid's touch rectangle ends above the texts

int16_t block_left(uint16_t c) { return int16_t(c % GRID_COLUMNS * BLOCK_WIDTH); }
int16_t block_top(uint16_t c) { return int16_t(c / GRID_COLUMNS * BLOCK_PITCH); }

// Inverts the marker at the top-right corner of block c; twice removes it.
void mark_block(uint16_t c) { draw_marker(int16_t(block_left(c) + BLOCK_WIDTH - 1), block_top(c)); }

// The block that shows the current index's colour carries the marker.
void mark_current_colour() { mark_block(raster.picture_palette[tools.current_pattern]); }

// An option line: the whole width answers a touch, the text stands at `text_x`.
constexpr PanelRecord option_line(int16_t y0, int16_t y1, uint8_t flags, const char* keys,
    const char* label, uint16_t text_x, void (*handler)(PanelRecord&))
{
    return { .x0 = 0,
        .y0 = y0,
        .x1 = 319,
        .y1 = y1,
        .flags = flags,
        .keys = keys,
        .label = label,
        .draw = draw_option_line,
        .aux = text_x,
        .handler = handler };
}

// A text placed by draw_option_line (in the current size); no touch reaches it.
constexpr PanelRecord option_text(int16_t x, int16_t y, uint8_t flags, const char* label)
{
    return { .x0 = x,
        .y0 = y,
        .flags = flags,
        .label = label,
        .draw = draw_option_line,
        .aux = uint16_t(x) };
}

// clang-format off
constexpr PanelRecord COLOUR_MENU_ORIGINAL[COLOUR_MENU_RECORDS] = {
    {.x0 = 0, .y0 = 0, .x1 = pc::SCREEN_WIDTH, .y1 = GRID_BOTTOM, .flags = BUTTON_COMMAND,
     .draw = draw_colour_grid, .handler = pick_colour},
    text_line(0, 92, TEXT_DOUBLE_WIDTH | 2, "Color Selection Menu"),
    option_text(20, 108, 1, "Select Solid Pattern Box Below Then"),
    option_text(16, 118, 1, "Select Color To Use For That Pattern"),
    text_line(136, 128, 2, "- OR -"),
    option_line(138, 147, BUTTON_COMMAND | 2, "Rr", "R) To Reset Color Palette", 60, reset_palette),
    option_line(151, 159, BUTTON_COMMAND | 3, "\x1B", "Press Esc to Return to Picture", 40,
                leave_colour_menu),
    // Only the solid colours' row answers: the patterns below are shown, not chosen.
    {.x0 = SWATCH_STRIP_LEFT, .y0 = SWATCH_STRIP_TOP, .x1 = SWATCH_STRIP_RIGHT,
     .y1 = SWATCH_STRIP_TOP + SWATCH_ROW_HEIGHT, .flags = BUTTON_COMMAND,
     .draw = draw_swatch_strip_record, .handler = pick_index},
    PANEL_END,
};
// clang-format on
static_assert(panel_is_terminated(COLOUR_MENU_ORIGINAL));

} // namespace

void reset_colour_menu() { copy_panel(colour_menu_panel, COLOUR_MENU_ORIGINAL); }

void colour_menu(PanelRecord&)
{
    // Only a solid colour can be edited: a pattern p stands for its index p - 16.
    tools.current_pattern = uint8_t(tools.current_pattern % SOLID_PATTERN_COUNT);
    select_pattern(tools.current_pattern);
    show_panel(colour_menu_panel, schedule_colour_menu);
    do {
        get_event();
        panel_dispatch(colour_menu_panel);
    } while (!is_space_event() && program.exit_request == 0);
    program.exit_request = 0;
    // From the menu, straight back to the picture; from picture mode the tool goes on.
    program.resume_picture = 1;
}

void draw_colour_grid(PanelRecord&)
{
    for (uint16_t c = 1; c < SOLID_PATTERN_COUNT; ++c) {
        select_pattern(c);
        const int16_t left = block_left(c);
        const int16_t top = block_top(c);
        for (int16_t y = top; y < top + BLOCK_HEIGHT; ++y)
            hspan(left, y, int16_t(left + BLOCK_WIDTH - 1));
    }
    mark_current_colour();
}

void pick_colour(PanelRecord&)
{
    mark_current_colour();
    const uint16_t c = uint16_t(pointer.y / BLOCK_PITCH * GRID_COLUMNS + pointer.x / BLOCK_WIDTH);
    raster.picture_palette[tools.current_pattern] = uint8_t(c);
    mark_block(c);
}

void pick_index(PanelRecord& record)
{
    mark_current_colour();
    select_swatch(record);
    mark_current_colour();
}

void reset_palette(PanelRecord&)
{
    mark_current_colour();
    raster.picture_palette = standard_palette;
    mark_current_colour();
}

void leave_colour_menu(PanelRecord&) { ++program.exit_request; }

// The Mirror screen and its command. plot applies the chosen images pixel by pixel while a
// tool runs; this screen only chooses them.
#include "tools/mirror_menu.h"

#include "draw/pixel.h"
#include "input/pointer.h"
#include "input/tablet.h"
#include "tools/tool_menu.h"
#include "ui/confirmation.h"

MirrorMenuState mirror_menu;
PanelRecord mirror_panel[MIRROR_RECORDS + 1];

namespace {

constexpr uint8_t SPACE = 0x20;
constexpr uint16_t OPTION_TEXT_X = 104;

// A full-width choice whose text starts at x = 104 on its top line.
constexpr PanelRecord choice(
    int16_t y, uint8_t colour, const char* keys, uint8_t value, const char* label)
{
    return { .x0 = 0,
        .y0 = y,
        .x1 = 319,
        .y1 = int16_t(y + 8),
        .flags = uint8_t(BUTTON_COMMAND | colour),
        .value = value,
        .keys = keys,
        .label = label,
        .draw = draw_option_line,
        .aux = OPTION_TEXT_X,
        .handler = choose_mirror };
}

// clang-format off
constexpr PanelRecord MIRROR_PANEL_ORIGINAL[MIRROR_RECORDS + 1] = {
    SCREEN_TITLE,
    {.x0 = 72, .y0 = 32, .flags = 2, .label = "- MIRROR -", .draw = draw_mirror_heading},
    choice(80,  1, "Hh", MIRROR_HORIZONTAL, "H) Horizontal"),
    choice(96,  1, "Vv", MIRROR_VERTICAL,   "V) Vertical"),
    choice(112, 1, "Dd", MIRROR_DIAGONAL,   "D) Diagonal"),
    choice(128, 1, "Aa", MIRROR_ALL,        "A) All (4 way)"),
    choice(144, 2, "Nn", 0,                 "N) No Reflection"),
    PANEL_END,
};
// clang-format on
static_assert(panel_is_terminated(MIRROR_PANEL_ORIGINAL));
static_assert(MIRROR_ALL == (MIRROR_HORIZONTAL | MIRROR_DIAGONAL | MIRROR_VERTICAL));

void set_colour(PanelRecord& row, uint8_t colour)
{
    row.flags = uint8_t((row.flags & ~COLOUR_BITS) | colour);
}

} // namespace

void reset_mirror_panel()
{
    mirror_menu = {};
    copy_panel(mirror_panel, MIRROR_PANEL_ORIGINAL);
    put_title(mirror_panel[MIRROR_TITLE_ROW]);
}

void mirror_command(PanelRecord&)
{
    show_panel(mirror_panel, nullptr);
    // One choice closes the screen; Space (or the secondary button) leaves it unchanged, and
    // a touch outside the choices or another key is ignored.
    for (;;) {
        get_event();
        if ((pointer.event & EVENT_KEY) && pointer.key == SPACE)
            return;
        if (panel_dispatch(mirror_panel))
            return;
    }
}

void choose_mirror(PanelRecord& row)
{
    set_colour(mirror_panel[mirror_menu.chosen_row], 1);
    set_colour(row, 2);
    mirror_menu.chosen_row = uint8_t(&row - mirror_panel);
    tools.mirror_setting = row.value;
}

void draw_mirror_heading(PanelRecord& row)
{
    // Text is drawn through plot, so the image bit reflects every glyph pixel.
    draw.mirror_active = MIRROR_HORIZONTAL;
    draw_text_record(row);
    draw.mirror_active = 0;
}

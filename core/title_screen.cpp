// The title screen and the fallback title Panel.
#include "core/title_screen.h"

#include "core/program/program.h"
#include "display/raster.h"
#include "display/video.h"
#include "input/keyboard.h"
#include "input/tablet.h"
#include "picfile/screen_dump.h"
#include "ui/strings.h"

PanelRecord title_panel[TITLE_PANEL_RECORDS];

namespace {

constexpr const char* COMPUTER = "Linux PC";
constexpr const char* NOTICE = "(C) 2026 the Pictavel team";
constexpr const char* HINT = "Press a tablet button to begin";

constexpr PanelRecord centred_line(int16_t y, uint8_t flags, const char* text)
{
    const int width = (flags & TEXT_DOUBLE_WIDTH) ? 16 : 8;
    return { .x0 = centred_x(string_length(text), width),
        .y0 = y,
        .flags = flags,
        .label = text,
        .draw = draw_text_record };
}

// clang-format off
constexpr PanelRecord TITLE_PANEL_ORIGINAL[TITLE_PANEL_RECORDS] = {
    centred_line(10,  3,                    "The"),
    centred_line(38,  TEXT_DOUBLE_SIZE | 1, "Pictavel"),
    centred_line(74,  3,                    "For"),
    centred_line(102, TEXT_DOUBLE_SIZE | 3, COMPUTER),
    centred_line(138, 2,                    NOTICE),
    centred_line(166, 2,                    HINT),
    PANEL_END,
};
// clang-format on
static_assert(panel_is_terminated(TITLE_PANEL_ORIGINAL));
static_assert(TITLE_PANEL_ORIGINAL[0].x0 == 148 && TITLE_PANEL_ORIGINAL[2].x0 == 148);
constexpr int PRODUCT_LINE = 1;

} // namespace

void reset_title_screen()
{
    copy_panel(title_panel, TITLE_PANEL_ORIGINAL);
    // The product's name is the running program's: Pictavel or Slidora, centred alike.
    PanelRecord& product = title_panel[PRODUCT_LINE];
    product.label = running_program->name;
    product.x0 = centred_x(string_length(running_program->name), 16);
}

void show_title_screen()
{
    select_schedule(schedule_plain);
    set_video_mode(program.picture_video_mode);
    // Nothing shows while the picture loads.
    display_off();
    if (read_screen_dump(running_program->title_file)) {
        write_picture_palette();
    } else {
        // A partly read file may have left some picture; the lines go over it.
        error_tone();
        draw_panel(title_panel);
        write_menu_palette();
    }
    display_on();
    learn_primary_button();
    // Keys do nothing on the title: what was typed while it showed must not reach the menu.
    while (key_waiting())
        read_key(nullptr);
}

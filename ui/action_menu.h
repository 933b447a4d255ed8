// The menus whose entries run their actions one after another on the same screen: the paint
// program's storage menu and the show menu. The entry whose action runs is drawn in colour
// 2 meanwhile, and an action can hand the event that ended it back to the menu (the
// re-dispatch), so that touching another entry or pressing its key starts that one at once.
#pragma once

#include <cstdint>

#include "ui/panel.h"

struct ActionMenuState {
    PanelRecord* marked_entry = nullptr; // the entry whose colour an action changed
    uint8_t redispatch = 0; // the event that ended the action is meant for the menu
};
extern ActionMenuState action_menu;

// An entry of such a menu: a command whose touch rectangle is (x0, y0)-(x1, y1) and whose
// text stands at (text_x, y0), drawn by draw_option_line.
constexpr PanelRecord action_entry(int16_t x0, int16_t y0, int16_t x1, int16_t y1, int16_t text_x,
    uint8_t colour, const char* keys, const char* label, void (*handler)(PanelRecord&))
{
    return { .x0 = x0,
        .y0 = y0,
        .x1 = x1,
        .y1 = y1,
        .flags = uint8_t(BUTTON_COMMAND | colour),
        .keys = keys,
        .label = label,
        .draw = draw_option_line,
        .aux = uint16_t(text_x),
        .handler = handler };
}

// Sets the entry's colour and, unless resume_picture is set, redraws its text
// (draw_option_line); remembers it as the marked entry. A null entry only forgets the one
// remembered. An action marks its own entry with 2 as it starts.
void mark_entry(PanelRecord* button, uint16_t colour);
// One event for a menu of actions: the marked entry and the re-dispatch flag are cleared,
// panel_dispatch runs the entry hit, the marked entry goes back to colour 1 and, unless
// resume_picture is set, `clear_work_areas` takes away the prompts and messages the action
// left. While the action set the re-dispatch flag, the same event is dispatched again.
// Returns 1 if the last dispatch hit an entry (the event is used up), else 0.
uint16_t dispatch_action(PanelRecord* panel, void (*clear_work_areas)());
// After dispatch_action: 1 when the menu's loop ends, because an action set exit_request
// or resume_picture, or because the event was the Space key (the secondary button) and hit
// no entry; 0 when the menu waits for the next event.
uint16_t action_menu_ends(uint16_t hit);

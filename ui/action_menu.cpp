// The marked entry and the re-dispatching loop of the menus of actions.
#include "ui/action_menu.h"

#include "core/program/program.h"
#include "input/pointer.h"

ActionMenuState action_menu;

void mark_entry(PanelRecord* button, uint16_t colour)
{
    action_menu.marked_entry = button;
    if (button == nullptr)
        return;
    button->flags = uint8_t((button->flags & ~COLOUR_BITS) | (colour & COLOUR_BITS));
    if (!program.resume_picture)
        draw_option_line(*button);
}

uint16_t dispatch_action(PanelRecord* panel, void (*clear_work_areas)())
{
    uint16_t hit = 0;
    do {
        mark_entry(nullptr, 0);
        action_menu.redispatch = 0;
        hit = panel_dispatch(panel);
        mark_entry(action_menu.marked_entry, 1);
        // A new picture or a whole new menu screen is on its way: nothing to take away.
        if (!program.resume_picture)
            clear_work_areas();
    } while (action_menu.redispatch);
    return hit;
}

uint16_t action_menu_ends(uint16_t hit)
{
    if (program.exit_request || program.resume_picture)
        return 1;
    return !hit && is_space_event();
}

// The confirmation, Exit and Help screens with their texts and places, and the commands
// that show them.
#include "ui/confirmation.h"

#include "core/program/program.h"
#include "display/video.h"
#include "draw/line.h"
#include "draw/pixel.h"
#include "input/pointer.h"
#include "ui/strings.h"

// These are writable working copies, because titles, the heading and the cancel line change at run
// time. Until reset_confirmation_screens fills them, every record has x0 = 0, so no terminator
// would stop draw_panel or panel_dispatch.
ConfirmationState confirmation;
PanelRecord confirmation_panel[CONFIRMATION_RECORDS];
PanelRecord exit_panel[EXIT_RECORDS];
PanelRecord help_panel[HELP_RECORDS];

namespace {

// The YES button answers through panel_dispatch's result: it has a handler but is neither
// a command nor a tool, so a hit returns 1 without running anything.
void accept_answer(PanelRecord&) { }

// Indices of the two empty text lines in CONFIRMATION_ORIGINAL that are filled in later; a record
// inserted before either one shifts them.
constexpr int HEADING = 1;
constexpr int CANCEL_LINE = 6;

// clang-format off
constexpr PanelRecord CONFIRMATION_ORIGINAL[CONFIRMATION_RECORDS] = {
    SCREEN_TITLE,
    text_line(0, 52, TEXT_DOUBLE_WIDTH | 2, ""),
    text_line(56, 80, TEXT_DOUBLE_WIDTH | 1, "Are you sure?"),
    text_line(68, 100, 3, "Touch here \x19 or press Y"),
    {.x0 = 131, .y0 = 110, .x1 = 186, .y1 = 126, .flags = 2, .keys = "Yy", .draw = draw_box_record,
     .handler = accept_answer},
    text_line(136, 115, TEXT_DOUBLE_WIDTH | 2, "YES"),
    text_line(0, 140, 3, ""),
    text_line(144, 150, TEXT_DOUBLE_WIDTH | 3, "NO"),
    PANEL_END,
};

// Each box carries the keys, value and handler. The text drawn inside it has an empty rectangle
// and no keys, so a touch on the words still matches the box.
constexpr PanelRecord EXIT_ORIGINAL[EXIT_RECORDS] = {
    SCREEN_TITLE,
    EXIT_HEADING,
    EXIT_QUESTION,
    {.x0 = 47, .y0 = 102, .x1 = 270, .y1 = 118, .flags = BUTTON_COMMAND | 2, .value = EXIT_REQUEST_OTHER_PROGRAM, .keys = "Pp",
     .draw = draw_box_record, .handler = set_exit_byte},
    text_line(52, 107, 3, "Touch here for Picture Show"),
    {.x0 = 47, .y0 = 132, .x1 = 270, .y1 = 148, .flags = BUTTON_COMMAND | 2, .value = EXIT_REQUEST_DOS, .keys = "Dd",
     .draw = draw_box_record, .handler = set_exit_byte},
    EXIT_DOS_TEXT,
    EXIT_CANCEL_TEXT,
    EXIT_NO,
    PANEL_END,
};

// Text lines only, placed by hand: the first sentence has 34 characters of 8 pixels, so it starts
// at (320 - 272) / 2 = 24.
constexpr PanelRecord HELP_ORIGINAL[HELP_RECORDS] = {
    SCREEN_TITLE,
    text_line(96, 26, TEXT_DOUBLE_WIDTH | 2, "- HELP -"),
    text_line(24,  44, 1, "Use stylus or finger on the tablet"),
    text_line(40,  54, 1, "surface to move the crosshair."),
    text_line(28,  68, 3, "Keep stylus ON tablet when moving"),
    text_line(8,   78, 3, "cursor, drawing, or making selections."),
    text_line(32,  92, 1, "Use firm pressure on the tablet."),
    text_line(68, 106, 3, "To select from the menu"),
    text_line(16, 116, 3, "position the cursor over the desired"),
    text_line(12, 126, 3, "activity and press any tablet button."),
    text_line(32, 140, 1, "To draw, place stylus on tablet,"),
    text_line(12, 150, 1, "find cursor, press any tablet button."),
    text_line(20, 164, 3, "To return to main menu, lift stylus"),
    text_line(48, 174, 3, "and press any tablet button."),
    PANEL_END,
};
// clang-format on
static_assert(panel_is_terminated(CONFIRMATION_ORIGINAL));
// The walkers stop only at a negative x0. If a record count is raised without adding a record, the
// last element is a default one with x0 = 0 and the build fails here.
static_assert(panel_is_terminated(EXIT_ORIGINAL));
static_assert(panel_is_terminated(HELP_ORIGINAL));

} // namespace

void put_title(PanelRecord& title)
{
    // The record keeps the pointer, not a copy of the name. Eight characters of 16 pixels give x0
    // = (320 - 128) / 2 = 96.
    title.label = running_program->name;
    title.x0 = centred_x(string_length(running_program->name), 16);
}

void reset_confirmation_screens()
{
    confirmation = {};
    copy_panel(confirmation_panel, CONFIRMATION_ORIGINAL);
    copy_panel(exit_panel, EXIT_ORIGINAL);
    copy_panel(help_panel, HELP_ORIGINAL);
    // This has to follow copy_panel, which puts the empty label back. The label then points into
    // the buffer, so ask_confirmation only needs to rewrite the buffer.
    confirmation_panel[CANCEL_LINE].label = confirmation.cancel_line;
    put_title(confirmation_panel[0]);
    put_title(exit_panel[0]);
    put_title(help_panel[0]);
}

bool ask_confirmation(const char* heading, const char* action_word)
{
    PanelRecord& heading_line = confirmation_panel[HEADING];
    heading_line.label = heading;
    heading_line.x0 = centred_x(string_length(heading), 16);

    // The action word goes over the '%' placeholder, right after "Anything else cancels ".
    constexpr int PLACEHOLDER = 22;
    // The buffer's 31 bytes leave 9 from here: 8 characters and the zero. The copied zero hides
    // what remains of a longer earlier word. "Erase" makes a line of 27 characters, so x0 becomes
    // (320 - 216) / 2 = 52.
    string_copy(confirmation.cancel_line + PLACEHOLDER, action_word);
    PanelRecord& cancel_line = confirmation_panel[CANCEL_LINE];
    cancel_line.x0 = centred_x(string_length(confirmation.cancel_line), 8);

    show_panel(confirmation_panel, nullptr);
    get_event();
    // YES is the only record with a handler, so every other key or touch gives 0 and counts as a
    // refusal.
    return panel_dispatch(confirmation_panel) != 0;
}

void erase_command(PanelRecord&)
{
    if (ask_confirmation("- ERASE SCREEN -", "Erase"))
        clear_picture_copy();
}

void exit_command(PanelRecord&) { ask_exit(exit_panel); }

void ask_exit(PanelRecord* screen)
{
    show_panel(screen, nullptr);
    get_event();
    // The result is not needed: a button's handler has already stored the choice in exit_request.
    panel_dispatch(screen);
}

void help_command(PanelRecord&)
{
    show_panel(help_panel, nullptr);
    // The event is used up here without a dispatch, as no record of this page could react to it.
    get_event();
}

void set_exit_byte(PanelRecord& button) { program.exit_request = button.value; }

void clear_rows(int16_t first, int16_t end)
{
    if (!program.menu_shown)
        return;
    // Pattern 0 stays selected afterwards, so whoever draws next has to select its own. The end
    // row is left alone: clear_rows(168, 176) paints rows 168 to 175.
    select_pattern(0);
    for (int16_t y = first; y < end; ++y)
        hspan(0, y, 319);
}

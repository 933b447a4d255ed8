// The paint program's own full-screen answers: the confirmation screen (Erase, Print), the
// Exit screen, the Help screen, and clearing text rows on a shown screen; and what the show
// program's Exit screen shares with the paint program's. Each is a Panel run by the panel
// engine: shown, one get_event, one dispatch.
#pragma once

#include <cstdint>

#include "ui/panel.h"

// Every full-screen Panel opens with the program's name in double size and colour 3,
// centred at y = 0. The record's name is the paint program's until put_title puts in the
// running program's, centred; each screen's reset calls it.
constexpr PanelRecord SCREEN_TITLE = text_line(96, 0, TEXT_DOUBLE_SIZE | 3, "Pictavel");
void put_title(PanelRecord& title);

// The texts every Exit screen has besides its two buttons, and the buttons' values: the
// exit_request of the way to DOS (exit code 0) and of the way to the other program (1).
constexpr PanelRecord EXIT_HEADING = text_line(96, 52, TEXT_DOUBLE_WIDTH | 2, "- EXIT -");
constexpr PanelRecord EXIT_QUESTION = text_line(56, 80, TEXT_DOUBLE_WIDTH | 1, "Are you sure?");
constexpr PanelRecord EXIT_DOS_TEXT = text_line(88, 137, 3, "Touch here for DOS");
constexpr PanelRecord EXIT_CANCEL_TEXT = text_line(56, 160, 3, "Anything else cancels Exit");
constexpr PanelRecord EXIT_NO = text_line(144, 170, TEXT_DOUBLE_WIDTH | 3, "NO");
constexpr uint8_t EXIT_REQUEST_DOS = 1;
constexpr uint8_t EXIT_REQUEST_OTHER_PROGRAM = 2;

// The writable parts of the screens: the confirmation's cancel line, whose eight '%' keep
// room for an action word of up to 8 characters.
struct ConfirmationState {
    char cancel_line[31] = "Anything else cancels %%%%%%%%";
};
extern ConfirmationState confirmation;

constexpr int CONFIRMATION_RECORDS = 9;
constexpr int EXIT_RECORDS = 10;
constexpr int HELP_RECORDS = 15;
extern PanelRecord confirmation_panel[CONFIRMATION_RECORDS];
extern PanelRecord exit_panel[EXIT_RECORDS];
extern PanelRecord help_panel[HELP_RECORDS];

// Copies the three Panels from their originals and puts the running program's name, centred,
// into their titles. reset_program_state calls it for both programs.
void reset_confirmation_screens();

// Shows the confirmation screen with `heading` (double width, centred at y = 52) and
// "Anything else cancels <action_word>", waits for one event and answers true only for the
// YES button (a touch in it, Y or y). Anything else cancels; there is no second chance.
bool ask_confirmation(const char* heading, const char* action_word);
// The handlers of the tool menu's Erase, Exit and Help rows (keys E e, I i, ? /).
// Erase asks with the confirmation screen and clears picture_copy on YES; Exit shows the Exit
// screen and dispatches one event on it; Help shows the Help page until any event.
void erase_command(PanelRecord& row);
void exit_command(PanelRecord& row);
void help_command(PanelRecord& row);
// An Exit screen, the paint program's or the show's: shown, one get_event, one dispatch. A
// button sets exit_request; anything else leaves it at 0.
void ask_exit(PanelRecord* screen);
// Handler of both Exit screen buttons: exit_request = the button's value (1 DOS, 2 show).
void set_exit_byte(PanelRecord& button);
// While menu_shown: rows first .. end - 1 painted over in colour 0, full width.
void clear_rows(int16_t first, int16_t end);

// What every subsystem of both programs shares: the description of the running program
// (paint or show), with the routines through which shared code reaches the program's own,
// and the program-wide flags of the main loop. The lowest library of the system: it uses
// nothing else. The reset of a whole program is the entry code's (core/entry.h).
#pragma once

#include <cstdint>

struct PanelRecord;

// The places where the show program's copy of shared code behaves differently read this.
// Each program defines its own beside its main routine (core/paint/paint_main.cpp, show/).
struct ProgramInfo {
    const char* name; // "Pictavel" or "Slidora": titles and panels
    const char* title_file; // the title screen dump: "pvtitle" or "pstitle"
    bool learn_calibration; // tablet calibration starts empty and is learned
    bool picture_display_sets_mode; // enter_picture_display sets video mode 9 first
    bool click_on_picture_read; // a picture read successfully sounds the click
    int16_t message_row; // y of the message line: 168 or 170
    // The program's own state back to its start values: its menus, settings and screens.
    // reset_program_state calls it after the shared subsystems; null when there is none.
    void (*reset_own_state)();
    // What panel_dispatch does with a hit on a BUTTON_SELECTABLE record: the paint program
    // makes it the current tool. Null: such a hit only answers 1.
    void (*select_tool)(PanelRecord& record);
    // The menu screen a picture read or write that failed after changing the screen shows
    // again before its message: the storage menu, the show menu. Null: none.
    void (*show_menu_screen)();
    // A picture read that fails before it changed the screen (the file missing, its header
    // refused) shows the menu screen first too: the show reads over the picture on view,
    // where the paint program's storage menu is still up.
    bool read_failure_shows_menu;
};

// Set by reset_program_state; null before the first reset.
extern const ProgramInfo* running_program;

// The main loop's flags. Flags are bytes: 0 off, anything else on.
struct ProgramFlags {
    uint8_t exit_request = 0; // n >= 1 ends the main loop with exit code n - 1
    uint8_t menu_stale = 0; // the screen does not show the main menu
    uint8_t menu_shown = 0; // a menu or panel screen is displayed
    uint8_t resume_picture = 0; // go straight back to picture mode
    uint8_t menu_first_draw = 1; // menu_copy is missing or overwritten
    uint16_t startup_video_mode = 0;
    uint16_t picture_video_mode = 9;
};
extern ProgramFlags program;

// The desktop's way into the paint program: routines a host may give to keep an undo history
// and to put a picture on the easel from outside. They are called from the waits between two
// changes of the picture, with the primary button up (input/pointer.h, WAIT_BETWEEN_CHANGES:
// the main menu's and each tool's wait for its first press, and Draw's wait), and where a
// tool completes a change and goes on (Copy's paste). Both null, as at start: nothing is
// called and the program runs as it always did. It belongs to the host, not to the program:
// reset_program_state leaves it alone.
struct DesktopHook {
    // Asked before each poll of such a wait: nonzero ends the poll, the crosshair is taken
    // away, and take_turn runs. Must return at once and touch no machine.
    uint16_t (*wants_turn)() = nullptr;
    // Runs with the picture whole and nothing drawn over it, for one of the TURN_ reasons.
    void (*take_turn)(uint16_t reason) = nullptr;
};
extern DesktopHook desktop_hook;

// Why take_turn runs.
constexpr uint16_t TURN_ASKED = 0; // wants_turn asked for it; the wait goes on after it
constexpr uint16_t TURN_WAIT_ENDS = 1; // the wait ends on a press or a key, which the program
                                       // acts on after the turn
constexpr uint16_t TURN_CHANGE_DONE = 2; // a tool has completed a change and goes on with the
                                         // next: the picture may be looked at, nothing else

// Flips a byte flag between 0 and 0xFF: every toggle of both programs goes through it.
inline uint8_t toggled(uint8_t flag) { return flag ? 0 : 0xFF; }

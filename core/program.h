// What every subsystem of both programs shares: the description of the running program
// (paint or show), the program-wide flags of the main loop, and the one reset that puts a
// whole program back to its start state.
#pragma once

#include <cstdint>

// The places where the show program's copy of shared code behaves differently read this.
struct ProgramInfo {
    const char* name;                 // "Pictavel" or "Slidora": titles and panels
    const char* title_file;           // the title screen dump: "pvtitle" or "pstitle"
    bool learn_calibration;           // tablet calibration starts empty and is learned
    bool picture_display_sets_mode;   // enter_picture_display sets video mode 9 first
    bool click_on_picture_read;       // a picture read successfully sounds the click
    int16_t message_row;              // y of the message line: 168 or 170
};

extern const ProgramInfo PAINT_PROGRAM;
extern const ProgramInfo SHOW_PROGRAM;
extern const ProgramInfo* running_program;

// The main loop's flags. Flags are bytes: 0 off, anything else on.
struct ProgramFlags {
    uint8_t exit_request = 0;       // n >= 1 ends the main loop with exit code n - 1
    uint8_t menu_stale = 0;         // the screen does not show the main menu
    uint8_t menu_shown = 0;         // a menu or panel screen is displayed
    uint8_t resume_picture = 0;     // go straight back to picture mode
    uint8_t menu_first_draw = 1;    // menu_copy is missing or overwritten
    uint16_t startup_video_mode = 0;
    uint16_t picture_video_mode = 9;
};
extern ProgramFlags program;

// Puts every subsystem of the program described by `info` back to its start values and
// copies the tables that change at run time from their originals. The entry code calls
// it first; tests call it before each case.
void reset_program_state(const ProgramInfo& info);

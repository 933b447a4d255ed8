// The picture-show program's description and main routine: set-up, the title "pstitle",
// the show menu run again and again (each run under the critical-error handler) until its
// Exit screen chose the paint program or DOS, and the way out with that exit code.
#pragma once

#include "core/program/program.h"

// The show program: its name, title file, learned calibration, message row, its own reset
// and the menu screen a failed picture read shows again.
extern const ProgramInfo SHOW_PROGRAM;

// SHOW_PROGRAM's reset_own_state: the show's own state back to its start: the menu and Exit
// Panels, the show list and its display time of 5 seconds.
void reset_show_program();
// The main routine; the entry code calls it and ends the program with exit_request - 1:
// 1 asks for the paint program, 0 for DOS.
void show_main();
// The title screen with the title picture "pstitle" (or the title lines with "Slidora");
// returns when a tablet button is pressed, which becomes the primary one.
void show_title();
// The show program as the machine starts it: the shared entry code around show_main.
void slidora_entry();

// The paint program's main routine: set-up, the title, the main loop between the main menu
// and picture mode, and the way out with the exit code the Exit screen chose; and the
// description through which the shared code reaches the paint program's own.
#pragma once

#include "core/program/program.h"

// The paint program: its name, title file and message row, its own reset and select_tool.
extern const ProgramInfo PAINT_PROGRAM;

// PAINT_PROGRAM's reset_own_state: the paint program's own subsystems back to their start,
// one call each (a new paint-only subsystem's reset goes here).
void reset_paint_program();
// The main routine; the entry code calls it and ends the program with exit_request - 1.
void paint_main();
// Runs the current tool on the picture until a key that no row of tool_menu knows; tool
// keys switch tools and command keys run commands without leaving.
void picture_mode();
// The paint program as the machine starts it: the shared entry code around paint_main.
void pictavel_entry();

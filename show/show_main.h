// The picture-show program's main routine and its description. Only the start is here
// yet: the entry code of both programs around an empty main routine, which ends the
// program at once. The menu, the show list and the show itself come here, in this folder.
#pragma once

#include "core/program.h"

// The show program: its name, title file, learned calibration and message row.
extern const ProgramInfo SHOW_PROGRAM;

// The main routine; the entry code calls it and ends the program with exit_request - 1.
// FIXME: empty until the show program is built.
void show_main();
// The show program as the machine starts it: the shared entry code around show_main.
void slidora_entry();

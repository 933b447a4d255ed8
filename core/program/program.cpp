// The running program's description and the main loop's flags.
#include "core/program/program.h"

const ProgramInfo* running_program = nullptr;
ProgramFlags program;

// The running program's description, the main loop's flags and the desktop's hook.
#include "core/program/program.h"

const ProgramInfo* running_program = nullptr;
ProgramFlags program;
DesktopHook desktop_hook;

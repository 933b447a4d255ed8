// The entry code that both programs start with: the reset of the whole program, the
// start-up video mode, the cap on the program's memory that keeps the stack below the video
// memory, the stack, the main routine, and the DOS exit with the code the main loop chose.
// The top of the shared libraries: it reaches every shared subsystem, and a program's own
// only through its ProgramInfo.
#pragma once

#include <cstdint>

#include "core/program/program.h"

// What the entry code worked out about the program's memory.
struct EntryState {
    uint16_t memory_top = 0; // paragraph just past the program's memory, after the cap
    uint16_t stack_pointer = 0; // 0xFFF0 when the whole 64 KB data segment lies below it
};
extern EntryState entry_state;

constexpr uint16_t VIDEO_RESERVE_KB = 16; // kept free at the top of RAM for mode 9's page
constexpr uint8_t EXIT_NOT_ENOUGH_MEMORY = 3;

using MainRoutine = void (*)();

// Puts the program described by `info` back to its start: running_program, the main loop's
// flags and every shared subsystem (one line each in entry.cpp, where a new shared
// subsystem's reset goes), then the program's own state through info.reset_own_state. The
// entry code calls it first; tests call it before each case.
void reset_program_state(const ProgramInfo& info);

// The program's start: resets the program described by `info`, records the video mode,
// caps the memory, then runs `main_routine` and ends through DOS function 4Ch with
// exit_request - 1. With less than the 64 KB data segment below the cap it says so on the
// console and ends with EXIT_NOT_ENOUGH_MEMORY without running anything. Never returns
// while DOS is there to end the program.
void program_entry(const ProgramInfo& info, MainRoutine main_routine);

// Every exit code of the suite's executables besides the programs' own (0 for DOS, 1 for the
// other program, 3 for too little memory), so that a shell script or the launcher can tell
// what happened. docs/exit-codes.md lists them for users; none is ever 0 or 1.
#pragma once

namespace host {

constexpr int EXIT_BAD_OPTIONS = 2; // a bad command line
constexpr int EXIT_BAD_SCRIPT = 2; // a script refused, or an output file that could not be written
constexpr int EXIT_STILL_RUNNING = 64; // the script ended while the program still ran
constexpr int EXIT_NO_WINDOW = 69; // no display to open the window on
constexpr int EXIT_INTERNAL_ERROR = 70; // the program or the host stopped on an unexpected error
constexpr int EXIT_OUT_OF_MEMORY = 71; // the host ran out of memory
constexpr int EXIT_PICTURE_ELSEWHERE = 73; // the picture on the easel could not be saved in
                                           // the disk folder: saved elsewhere, or lost
constexpr int EXIT_DISPLAY_LOST = 74; // the window or the connection to the display was lost
// Ended by a signal, after the picture on the easel was saved: 128 plus the signal's number.
constexpr int EXIT_HANGUP = 129; // SIGHUP: the terminal closed, the user logged out
constexpr int EXIT_INTERRUPTED = 130; // SIGINT: Ctrl+C on the terminal
constexpr int EXIT_QUIT = 131; // SIGQUIT: Ctrl+\ on the terminal
constexpr int EXIT_TERMINATED = 143; // SIGTERM: kill, a shutdown

} // namespace host

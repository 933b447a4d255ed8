// The signals that ask a desktop program to end: SIGHUP (the terminal closed, a logout),
// SIGINT (Ctrl+C), SIGQUIT (Ctrl+\) and SIGTERM (kill, a shutdown). Caught, they are only
// noted: the window ends its session at its next turn as if it were closed, so the picture
// on the easel is saved first, and the process ends with the signal's own exit code
// however many of them come. Faults (SIGSEGV and the like) are left alone.
#pragma once

namespace host {

// Installs the catching handlers for the four signals, for the rest of the process. A
// signal that was ignored when the process started (nohup, a shell's background job) stays
// ignored. Called once by the window's executables before the window opens.
void catch_end_signals();

// The first of the four signals that came since catch_end_signals, or 0.
int end_signal();

// "SIGHUP" and so on for the four signals.
const char* end_signal_name(int signal);

// The exit code for ending on `signal`: 128 plus its number, as a shell reports a process
// the signal ended (EXIT_HANGUP ... in host/exit_codes.h).
int exit_code_for_signal(int signal);

} // namespace host

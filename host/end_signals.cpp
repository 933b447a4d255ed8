// The end signals noted by an async-signal-safe handler: one word, written once.
#include "host/end_signals.h"

#include <signal.h>

#include "host/exit_codes.h"

namespace host {

namespace {

    constexpr int END_SIGNALS[] = { SIGHUP, SIGINT, SIGQUIT, SIGTERM };

    volatile sig_atomic_t first_signal = 0;

    // The others are blocked while it runs, so the first one stays the first.
    void note_signal(int signal)
    {
        if (first_signal == 0)
            first_signal = signal;
    }

} // namespace

void catch_end_signals()
{
    struct sigaction action = {};
    action.sa_handler = note_signal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (const int s : END_SIGNALS)
        sigaddset(&action.sa_mask, s);
    for (const int s : END_SIGNALS) {
        struct sigaction before = {};
        if (sigaction(s, nullptr, &before) == 0 && before.sa_handler == SIG_IGN)
            continue;
        sigaction(s, &action, nullptr);
    }
}

int end_signal() { return first_signal; }

const char* end_signal_name(int signal)
{
    switch (signal) {
    case SIGHUP:
        return "SIGHUP";
    case SIGINT:
        return "SIGINT";
    case SIGQUIT:
        return "SIGQUIT";
    case SIGTERM:
        return "SIGTERM";
    default:
        return "a signal";
    }
}

int exit_code_for_signal(int signal)
{
    switch (signal) {
    case SIGHUP:
        return EXIT_HANGUP;
    case SIGINT:
        return EXIT_INTERRUPTED;
    case SIGQUIT:
        return EXIT_QUIT;
    default:
        return EXIT_TERMINATED;
    }
}

} // namespace host

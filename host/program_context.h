// Where the session engine runs a program: a context of execution of its own that runs only
// between the host's resume and the program's next park. On the desktop it is a stack of
// its own in the host's thread (host/program_ucontext.cpp); in the browser, which runs the page
// on one thread, a fiber (host/program_fiber.cpp). The session engine alone uses it.
#pragma once

namespace host {

// Makes the context for one program: `main` runs on it from the first context_resume and
// must return (never throw) when the program is over. One context at a time.
void context_create(void (*main)());

// The host lets the program's context run until it parks or its main returns.
void context_resume();

// Called by the program from inside a machine call: hands control back to the host and
// returns at the next context_resume. Returns at once, doing nothing, when it is not
// called from the program's context (the host calling the machine between sessions).
void context_park();

// After the context's main has returned: frees the context.
void context_destroy();

// Whether a context was made and not yet destroyed.
bool context_exists();

} // namespace host

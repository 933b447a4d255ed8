// The program's context on the desktop: a stack of its own in the host's thread, switched to
// and from with swapcontext, so a hand-off is a switch of registers and stacks instead of
// one thread waking another (which the kernel may take tens of microseconds to schedule).
// The host and the program never run at the same time, as on any context. The sanitizers'
// builds run the program on a thread instead (host/program_thread.cpp).
#include "host/program_context.h"

#include <sys/mman.h>
#include <sys/resource.h>
#include <ucontext.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <new>

namespace host {

namespace {

    // The program's stack: as big as a thread's by default, which the stack limit sets
    // (`ulimit -s`; 8 MB where it is unlimited), taken from the kernel only as the program
    // touches it.
    constexpr size_t UNLIMITED_STACK_BYTES = 8 << 20;
    constexpr size_t SMALLEST_STACK_BYTES = 256 << 10;

    size_t program_stack_bytes()
    {
        struct rlimit limit = {};
        if (getrlimit(RLIMIT_STACK, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
            return UNLIMITED_STACK_BYTES;
        const size_t page = size_t(sysconf(_SC_PAGESIZE));
        const size_t bytes = std::max(size_t(limit.rlim_cur), SMALLEST_STACK_BYTES);
        return (bytes + page - 1) / page * page;
    }

    struct ProgramStack {
        ucontext_t host {};
        ucontext_t program {};
        void* stack = nullptr;
        size_t stack_bytes = 0;
        void (*main)() = nullptr;
        bool exists = false;
        bool in_program = false;
        bool main_returned = false;
    };

    ProgramStack context;

    // The stack's top. It must never return: once the program's main is over it goes back to
    // the host for good, and the host frees the stack.
    void stack_main()
    {
        context.main();
        context.main_returned = true;
        context.in_program = false;
        swapcontext(&context.program, &context.host);
    }

} // namespace

void context_create(void (*main)())
{
    // No stack, no program: out of memory, as a thread that cannot be made.
    const size_t bytes = program_stack_bytes();
    void* stack = mmap(nullptr, bytes, PROT_READ | PROT_WRITE,
        MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_STACK, -1, 0);
    if (stack == MAP_FAILED)
        throw std::bad_alloc();
    context = {};
    context.stack = stack;
    context.stack_bytes = bytes;
    getcontext(&context.program);
    context.program.uc_stack.ss_sp = stack;
    context.program.uc_stack.ss_size = bytes;
    context.program.uc_link = nullptr;
    makecontext(&context.program, stack_main, 0);
    context.main = main;
    context.exists = true;
}

void context_resume()
{
    if (!context.exists || context.main_returned || context.in_program)
        return;
    context.in_program = true;
    swapcontext(&context.host, &context.program);
}

void context_park()
{
    if (!context.in_program)
        return;
    context.in_program = false;
    swapcontext(&context.program, &context.host);
}

void context_destroy()
{
    if (context.stack)
        munmap(context.stack, context.stack_bytes);
    context = {};
}

bool context_exists() { return context.exists; }

} // namespace host

// The program's context on the desktop: a stack of its own in the host's thread, switched to
// and from with swapcontext, so a hand-off is a switch of registers and stacks instead of
// one thread waking another (which the kernel may take tens of microseconds to schedule).
// The host and the program never run at the same time. Under AddressSanitizer every switch is
// told to it, so that it knows which stack runs and what is poisoned on each.
#include "host/program_context.h"

#include <sys/mman.h>
#include <sys/resource.h>
#include <ucontext.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <new>

#include "host/address_sanitizer.h"

#if PICTAVEL_ADDRESS_SANITIZER
#include <dlfcn.h>
#include <gnu/lib-names.h>
#include <sanitizer/asan_interface.h>
#include <sanitizer/common_interface_defs.h>
#include <sanitizer/lsan_interface.h>
#endif

namespace host {

namespace {

    // The program's stack: as big as a thread's by default, which the stack limit sets
    // (`ulimit -s`; 8 MB where it is unlimited), taken from the kernel only as the program
    // touches it, with a page below it that no one may touch, so that a program that runs
    // out of stack faults there as a thread does, instead of writing over whatever lies below.
    constexpr size_t UNLIMITED_STACK_BYTES = 8 << 20;
    constexpr size_t SMALLEST_STACK_BYTES = 256 << 10;

    size_t page_bytes() { return size_t(sysconf(_SC_PAGESIZE)); }

    size_t program_stack_bytes()
    {
        struct rlimit limit = {};
        if (getrlimit(RLIMIT_STACK, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
            return UNLIMITED_STACK_BYTES;
        const size_t page = page_bytes();
        const size_t bytes = std::max(size_t(limit.rlim_cur), SMALLEST_STACK_BYTES);
        return (bytes + page - 1) / page * page;
    }

    struct ProgramStack {
        ucontext_t host {};
        ucontext_t program {};
        void* mapping = nullptr; // the guard page, then the stack
        size_t mapping_bytes = 0;
        void* stack = nullptr;
        size_t stack_bytes = 0;
        void (*main)() = nullptr;
        bool exists = false;
        bool in_program = false;
        bool main_returned = false;
        // AddressSanitizer's side of the switches: each side's stack of frames it moved off
        // the real stack (to catch a use after return), kept while the other side runs, and
        // the host's stack, which the program names when it switches back.
        void* host_fake_stack = nullptr;
        void* program_fake_stack = nullptr;
        const void* host_stack = nullptr;
        size_t host_stack_bytes = 0;
    };

    ProgramStack context;

#if PICTAVEL_ADDRESS_SANITIZER
    // The sanitizer's own swapcontext warns on the terminal of every process that it does
    // not fully support stack switches, which the tests that read what a program says would
    // take for the program's words. The switches are told to it here instead, and the C
    // library's own swapcontext does them.
    struct LibcSwapcontext {
        int (*call)(ucontext_t*, const ucontext_t*) __INDIRECT_RETURN = nullptr;
    };
    LibcSwapcontext libc_swapcontext;

    void find_libc_swapcontext()
    {
        if (libc_swapcontext.call)
            return;
        libc_swapcontext.call = swapcontext;
        if (void* libc = dlopen(LIBC_SO, RTLD_LAZY | RTLD_NOLOAD)) {
            if (void* symbol = dlsym(libc, "swapcontext"))
                libc_swapcontext.call = reinterpret_cast<decltype(libc_swapcontext.call)>(symbol);
            dlclose(libc);
        }
    }
    void swap(ucontext_t* from, const ucontext_t* to) { libc_swapcontext.call(from, to); }

    // A side that will run again keeps the frames it moved off the real stack to catch a use
    // after return (fake_stack_save); one that leaves for good passes none, and the sanitizer
    // frees them.
    void start_switch(void** fake_stack_save, const void* stack, size_t stack_bytes)
    {
        __sanitizer_start_switch_fiber(fake_stack_save, stack, stack_bytes);
    }
    void finish_switch(void* fake_stack, const void** old_stack, size_t* old_stack_bytes)
    {
        __sanitizer_finish_switch_fiber(fake_stack, old_stack, old_stack_bytes);
    }
    // A new stack, which the leak checker scans for pointers as it does a thread's, so that
    // what a program parked at the process's end holds is not taken for a leak. (With the check
    // of a use after return on, the frames moved off a parked program's stack go unscanned.)
    // The C library's swapcontext is found the first time.
    void stack_made(void* stack, size_t bytes)
    {
        find_libc_swapcontext();
        __lsan_register_root_region(stack, bytes);
    }
    // Whatever the program's frames left poisoned is cleared before the pages go, so that
    // memory mapped there later starts clean.
    void stack_freed(void* stack, size_t bytes)
    {
        __lsan_unregister_root_region(stack, bytes);
        ASAN_UNPOISON_MEMORY_REGION(stack, bytes);
    }
#else
    void swap(ucontext_t* from, const ucontext_t* to) { swapcontext(from, to); }
    void start_switch(void**, const void*, size_t) { }
    void finish_switch(void*, const void**, size_t*) { }
    void stack_made(void*, size_t) { }
    void stack_freed(void*, size_t) { }
#endif

    // The host's side of a hand-off: to the program until it parks or ends.
    void switch_to_program()
    {
        start_switch(&context.host_fake_stack, context.stack, context.stack_bytes);
        swap(&context.host, &context.program);
        finish_switch(context.host_fake_stack, nullptr, nullptr);
    }

    // The program's side: back to the host, to return at the next hand-off.
    void switch_to_host()
    {
        start_switch(&context.program_fake_stack, context.host_stack, context.host_stack_bytes);
        swap(&context.program, &context.host);
        finish_switch(context.program_fake_stack, &context.host_stack, &context.host_stack_bytes);
    }

    // The stack's top. It must never return: once the program's main is over it goes back to
    // the host for good, and the host frees the stack.
    void stack_main()
    {
        finish_switch(nullptr, &context.host_stack, &context.host_stack_bytes);
        context.main();
        context.main_returned = true;
        context.in_program = false;
        start_switch(nullptr, context.host_stack, context.host_stack_bytes);
        swap(&context.program, &context.host);
    }

} // namespace

void context_create(void (*main)())
{
    // No stack, no program: out of memory, as a thread that cannot be made.
    const size_t guard = page_bytes();
    const size_t bytes = program_stack_bytes();
    void* mapping = mmap(nullptr, guard + bytes, PROT_READ | PROT_WRITE,
        MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_STACK, -1, 0);
    if (mapping == MAP_FAILED)
        throw std::bad_alloc();
    if (mprotect(mapping, guard, PROT_NONE) != 0) {
        munmap(mapping, guard + bytes);
        throw std::bad_alloc();
    }
    context = {};
    context.mapping = mapping;
    context.mapping_bytes = guard + bytes;
    context.stack = static_cast<char*>(mapping) + guard;
    context.stack_bytes = bytes;
    getcontext(&context.program);
    context.program.uc_stack.ss_sp = context.stack;
    context.program.uc_stack.ss_size = bytes;
    context.program.uc_link = nullptr;
    makecontext(&context.program, stack_main, 0);
    context.main = main;
    context.exists = true;
    stack_made(context.stack, bytes);
}

void context_resume()
{
    if (!context.exists || context.main_returned || context.in_program)
        return;
    context.in_program = true;
    switch_to_program();
}

void context_park()
{
    if (!context.in_program)
        return;
    context.in_program = false;
    switch_to_host();
}

void context_destroy()
{
    if (context.mapping) {
        stack_freed(context.stack, context.stack_bytes);
        munmap(context.mapping, context.mapping_bytes);
    }
    context = {};
}

bool context_exists() { return context.exists; }

} // namespace host

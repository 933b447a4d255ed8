// The program's context in the browser, where the page has one thread: a fiber with a stack
// of its own, switched to and from with emscripten's fibers (the program's calls are
// unwound and rewound by Asyncify). The host's side is whichever call from the page into
// the module resumed the program; it is taken as the host's context at each resume.
#include "host/program_context.h"

#include <emscripten/fiber.h>

#include <cstddef>
#include <memory>

namespace host {

namespace {

    // The program's C stack, and room for the calls Asyncify saves while a side is
    // switched away: the deepest a program goes (a tool in a menu in a dialog, down to a
    // machine call) is a few dozen calls.
    constexpr size_t PROGRAM_STACK_BYTES = 1 << 20;
    constexpr size_t SAVED_CALLS_BYTES = 256 << 10;
    // The C stack's alignment that the compiler's frames rely on (malloc gives only 8).
    constexpr size_t STACK_ALIGNMENT = 16;

    struct AlignedBytes {
        alignas(STACK_ALIGNMENT) std::byte bytes[STACK_ALIGNMENT];
    };
    // A block of `n` bytes (a multiple of STACK_ALIGNMENT) on that alignment.
    std::unique_ptr<AlignedBytes[]> aligned_block(size_t n)
    {
        return std::make_unique<AlignedBytes[]>(n / STACK_ALIGNMENT);
    }

    struct ProgramFiber {
        emscripten_fiber_t host {};
        emscripten_fiber_t program {};
        std::unique_ptr<AlignedBytes[]> program_stack;
        std::unique_ptr<AlignedBytes[]> host_saved_calls;
        std::unique_ptr<AlignedBytes[]> program_saved_calls;
        void (*main)() = nullptr;
        bool exists = false;
        bool in_program = false;
        bool main_returned = false;
    };

    ProgramFiber fiber;

    // The fiber's top. A fiber must never return: once the program's main is over it goes
    // back to the host for good, and the host frees it.
    void fiber_main(void*)
    {
        fiber.main();
        fiber.main_returned = true;
        fiber.in_program = false;
        emscripten_fiber_swap(&fiber.program, &fiber.host);
    }

} // namespace

void context_create(void (*main)())
{
    fiber.program_stack = aligned_block(PROGRAM_STACK_BYTES);
    fiber.host_saved_calls = aligned_block(SAVED_CALLS_BYTES);
    fiber.program_saved_calls = aligned_block(SAVED_CALLS_BYTES);
    emscripten_fiber_init(&fiber.program, fiber_main, nullptr, fiber.program_stack.get(),
        PROGRAM_STACK_BYTES, fiber.program_saved_calls.get(), SAVED_CALLS_BYTES);
    fiber.main = main;
    fiber.exists = true;
    fiber.in_program = false;
    fiber.main_returned = false;
}

void context_resume()
{
    if (!fiber.exists || fiber.main_returned)
        return;
    emscripten_fiber_init_from_current_context(
        &fiber.host, fiber.host_saved_calls.get(), SAVED_CALLS_BYTES);
    fiber.in_program = true;
    emscripten_fiber_swap(&fiber.host, &fiber.program);
}

void context_park()
{
    if (!fiber.in_program)
        return;
    fiber.in_program = false;
    emscripten_fiber_swap(&fiber.program, &fiber.host);
}

void context_destroy() { fiber = {}; }

bool context_exists() { return fiber.exists; }

} // namespace host

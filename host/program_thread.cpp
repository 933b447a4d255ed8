// The program's context on the desktop: a thread of its own and a baton that passes back and
// forth under one mutex, so the host and the program never run at the same time and need no
// other locking.
#include "host/program_context.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace host {

namespace {

    // The baton: whose turn it is, under a mutex, with one condition the waiting side sleeps
    // on. The sleeper waits in the kernel from the start (a semaphore's wait spins and
    // yields first, which a window that hands off sixty times a second pays for in CPU).
    // A fresh baton per program, so a program that ended oddly cannot leave a turn behind.
    struct Baton {
        std::mutex mutex;
        std::condition_variable turn_changed;
        bool program_turn = false;

        void give(bool to_program)
        {
            {
                std::lock_guard<std::mutex> lock(mutex);
                program_turn = to_program;
            }
            turn_changed.notify_one();
        }
        void wait_for(bool program)
        {
            std::unique_lock<std::mutex> lock(mutex);
            turn_changed.wait(lock, [&] { return program_turn == program; });
        }
    };

    struct ProgramThread {
        std::unique_ptr<Baton> baton;
        std::thread thread;
        std::thread::id id;

        // A process that ends with a program still parked (a test that never ended its
        // session) must not abort in std::thread's destructor. The parked thread is left
        // asleep on its baton, which stays allocated for it.
        ~ProgramThread()
        {
            if (thread.joinable()) {
                abandoned_baton = baton.release();
                thread.detach();
            }
        }
        static inline Baton* abandoned_baton = nullptr;
    };

    ProgramThread program;

    // The top of the thread: waits for the first turn, runs the program's main and hands the
    // baton back as its last act, so the host sees how it ended.
    void thread_main(Baton* baton, void (*main)())
    {
        baton->wait_for(true);
        main();
        baton->give(false);
    }

} // namespace

void context_create(void (*main)())
{
    program.baton = std::make_unique<Baton>();
    program.thread = std::thread(thread_main, program.baton.get(), main);
    program.id = program.thread.get_id();
}

void context_resume()
{
    program.baton->give(true);
    program.baton->wait_for(false);
}

void context_park()
{
    if (std::this_thread::get_id() != program.id || !program.baton)
        return;
    program.baton->give(false);
    program.baton->wait_for(true);
}

void context_destroy()
{
    if (program.thread.joinable())
        program.thread.join();
    program.baton.reset();
    program.id = {};
}

bool context_exists() { return program.thread.joinable(); }

} // namespace host

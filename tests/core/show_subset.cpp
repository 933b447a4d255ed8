// The show program's part of the system, linked alone: every object of the shared libraries
// and the show's own, whole, with nothing of the paint program's. It links only while no
// shared file needs a paint-only one, which is what this executable is built to prove; it
// has nothing to do when run.
#include "show/show_main.h"

int main()
{
    void (*volatile entry)() = slidora_entry;
    return entry == nullptr ? 1 : 0;
}

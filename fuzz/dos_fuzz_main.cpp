// libFuzzer's entry for DOS and the disk.
#include <cstddef>
#include <cstdint>

#include "fuzz/dos_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    dos_fuzz_one(data, size);
    return 0;
}

// libFuzzer's entry for the screen-dump reader.
#include <cstddef>
#include <cstdint>

#include "fuzz/dump_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    dump_fuzz_one(data, size);
    return 0;
}

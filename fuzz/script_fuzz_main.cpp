// libFuzzer's entry for the script reader.
#include <cstddef>
#include <cstdint>

#include "fuzz/script_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    script_fuzz_one(data, size);
    return 0;
}

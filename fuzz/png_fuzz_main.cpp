// libFuzzer's entry for png2pic's PNG reader.
#include <cstddef>
#include <cstdint>

#include "fuzz/png_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    png_fuzz_one(data, size);
    return 0;
}

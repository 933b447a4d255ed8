// libFuzzer's entry for the .PIC reader.
#include <cstddef>
#include <cstdint>

#include "fuzz/pic_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pic_fuzz_one(data, size);
    return 0;
}

// The fuzz entry for DOS and the disk: one input is a sequence of DOS calls, fault
// settings and session ends, run against a fresh disk folder. It aborts when anything
// reached outside the folder or a temporary file or a badly named file was left behind.
#pragma once

#include <cstddef>
#include <cstdint>

void dos_fuzz_one(const uint8_t* data, size_t size);

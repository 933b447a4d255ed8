// The fuzz entry for DOS and the disk: one input is a choice of what the disk folder holds
// at the start (names that differ only in case, links, folders, files DOS cannot name), then
// a sequence of DOS calls, fault settings and session ends. It aborts when anything reached
// outside the folder, an entry DOS must leave alone changed, or a temporary file or a badly
// named file was left behind.
#pragma once

#include <cstddef>
#include <cstdint>

#include <string_view>

void dos_fuzz_one(const uint8_t* data, size_t size);

// The input byte that makes a name of the named piece (one of the pieces the entry knows:
// "..", "CON", the planted entries' names, ...); 0 for a piece it does not know.
uint8_t dos_fuzz_name_piece(std::string_view piece);

// The fuzz entry for the headless runner's script reader: one input is a whole script.
// A script it takes holds only commands whose values lie where the runner can act on them;
// one it refuses is refused with a message naming a line of the script, in characters a
// terminal shows as they stand, and never so long that it floods one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

void script_fuzz_one(const uint8_t* data, size_t size);

// Writes the seed scripts (every command and form, the repository's own scripts beside
// them are in the corpus already) into `dir`; returns how many.
int write_script_corpus(const std::string& dir);

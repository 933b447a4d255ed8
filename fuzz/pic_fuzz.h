// The fuzz entry for the .PIC reader: one input is a whole picture file, read from memory as
// read_picture reads one from the disk. A file that loads must save and load again as the
// same picture; nothing may be read or written outside the buffers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

void pic_fuzz_one(const uint8_t* data, size_t size);

// Writes the seed files of the corpus (every method, widened, damaged) into `dir`; returns
// how many.
int write_pic_corpus(const std::string& dir);

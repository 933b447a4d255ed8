// The fuzz entry for png2pic's PNG reader: one input is a choice of options (its first byte:
// bit 0 error diffusion, bit 1 stretch) and a whole PNG file, whose chunks' CRCs the entry
// makes right first (so that changes reach the decoder) and which it leaves out when it has
// more than 4 million pixels (so that no input takes seconds). A PNG it refuses gets a reason;
// one it takes gives a picture of hardware colours that png2pic's .PIC file and screen dump
// hold exactly: each reads back, as the programs read it, as the same picture.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

void png_fuzz_one(const uint8_t* data, size_t size);

// Writes the seed files (a picture as pic2png writes it, at scale 1 and 4:3, PNGs of every
// colour type in small sizes, one cut short) into `dir`; returns how many.
int write_png_corpus(const std::string& dir);

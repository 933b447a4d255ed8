// The fuzz entry for the screen-dump reader: one input is a disk fault to meet (its first
// byte) and a whole file, which read_screen_dump reads from the disk as the title screens
// and the "<" key read theirs. Whatever the file and the fault, the reader answers 1 only
// for a whole picture, puts nothing but the file's bytes into video memory, leaves no file
// open, puts the critical-error vector back and changes nothing on the disk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

void dump_fuzz_one(const uint8_t* data, size_t size);

// Writes the seed files of the corpus (the shipped title, a PICTURE as ">" writes it, files
// cut short or without their end marker, each way of failing the disk) into `dir`; returns
// how many. `title` is a shipped title picture to take in.
int write_dump_corpus(const std::string& dir, const std::string& title);

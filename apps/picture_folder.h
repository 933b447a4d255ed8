// The .PIC files of a disk folder as the desktop's side of the suite meets them: the names
// DOS gives files, the file of the folder that holds given bytes already, and
// a new picture claimed under a free name, never over a file.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// The name DOS gives the host file `file_name` in a directory search (house.pic is HOUSE.PIC),
// when it is a name DOS can give; false otherwise (too long, two dots, a device name...).
bool dos_file_name(const std::string& file_name, std::string& out);
// Whether `file_name` ends in .PIC, in any case.
bool is_pic_file_name(const std::string& file_name);
// Whether the two paths name one folder.
bool same_folder(const std::string& a, const std::string& b);

// The .PIC file of `dir` (any case of the extension, under a name DOS can give) whose bytes
// are `file`, or "".
std::string folder_file_holding(const std::string& dir, std::span<const uint8_t> file);

// Writes `file` into `dir` as NAME.PIC, NAME being the first of `name`, then `name` with a
// number in its last places (HOUSE1, ..., HOUSE99, HOUS100, ...), that no file of the folder
// has in any case, whole or not at all and never over a file, not even one that appears
// meanwhile. Returns the file's path, or "" with `error`.
std::string write_new_picture(const std::string& dir, const std::string& name,
    std::span<const uint8_t> file, std::string& error);

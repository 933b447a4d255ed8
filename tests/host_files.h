// Files of the host's folders as the tests look at them: the whole of a file, and a file
// written with given bytes, for tests of what the programs, the machine's disk and the
// tools leave in a folder.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

// The whole file as bytes in a string; empty when it cannot be read.
inline std::string read_host(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

// The whole file as bytes; none when it cannot be read.
inline std::vector<uint8_t> host_bytes(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

// Writes `bytes` as the whole file, its folder made first where it is missing.
inline void write_host(const std::filesystem::path& p, std::string_view bytes)
{
    if (p.has_parent_path())
        std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

// The command line that pic2png and png2pic share: files to convert, `-o DIR`, --force,
// their own options, --help and --version; each file converted on its own under a name of
// its own, a one-line message for each that fails, exit code 1 when any did (71 when memory
// ran out).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// What one file became: the output's file name (without a folder), its bytes, and a line
// to tell the user beside it (empty for none).
struct Converted {
    std::string name;
    std::vector<uint8_t> bytes;
    std::string note;
};

struct ConvertTool {
    const char* name; // "pic2png"
    const char* usage; // "[OPTION]... FILE.PIC..."
    const char* help; // what --help says after the usage line
    uint64_t max_input_bytes;
    // An option of the tool's own: returns 1 when it took `arg` (and `value`, setting
    // `took_value`), 0 when it does not know it, -1 after setting `error` for a bad value.
    std::function<int(
        const std::string& arg, const char* value, bool& took_value, std::string& error)>
        option;
    // Converts one input's bytes; false with `error` as a short reason.
    std::function<bool(const std::string& path, const std::vector<uint8_t>& bytes, Converted& out,
        std::string& error)>
        convert;
    // Or converts the file itself, read as it goes; false with `error` naming the path
    // (when set, `convert` and max_input_bytes are not used).
    std::function<bool(const std::string& path, Converted& out, std::string& error)> convert_file;
    // The n-th name (n from 2 up) for an output whose name this run has given another input
    // already: "" for one that cannot be (a device name), so that the next is tried.
    std::function<std::string(const std::string& name, unsigned n)> other_name;
    // The outputs are pictures for the programs' disk: a name stands for any file that has
    // it case aside, and a folder or link of that name keeps it from being written.
    bool dos_names = false;
};

constexpr int CONVERT_EXIT_SOME_FAILED = 1;
constexpr int CONVERT_EXIT_BAD_OPTIONS = 2;

// The whole main routine: 0 when every file converted, 1 when any failed, 2 for a bad
// command line, 71 (host::EXIT_OUT_OF_MEMORY) when memory ran out for any: that file gets
// its line and the files after it are still converted. Each output goes into `-o DIR`
// (made if missing), or beside its input. Two inputs never go to one name (case aside): a
// later one takes the tool's next other name, and says so. A file that was there before
// the run is never replaced unless --force is given: that input fails with a line that
// says so.
int run_convert_tool(int argc, char** argv, const ConvertTool& tool);

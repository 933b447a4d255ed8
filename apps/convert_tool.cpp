// The converters' shared main routine.
#include "apps/convert_tool.h"

#include <cstdio>
#include <filesystem>
#include <new>

#include "apps/picture_convert.h"
#include "host/exit_codes.h"

#ifndef PICTAVEL_VERSION
#define PICTAVEL_VERSION "0"
#endif

namespace {

int bad(const ConvertTool& tool, const std::string& why)
{
    std::fprintf(stderr, "%s: %s (see %s --help)\n", tool.name, why.c_str(), tool.name);
    return CONVERT_EXIT_BAD_OPTIONS;
}

} // namespace

int run_convert_tool(int argc, char** argv, const ConvertTool& tool)
{
    std::string out_dir;
    std::vector<std::string> inputs;
    bool options_end = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (options_end || arg.empty() || arg[0] != '-' || arg == "-") {
            inputs.push_back(arg);
        } else if (arg == "--") {
            options_end = true;
        } else if (arg == "--help" || arg == "-h") {
            std::printf("usage: %s %s\n%s", tool.name, tool.usage, tool.help);
            return 0;
        } else if (arg == "--version") {
            std::printf("%s %s\n", tool.name, PICTAVEL_VERSION);
            return 0;
        } else if (arg == "-o" || arg == "--output") {
            if (!value)
                return bad(tool, arg + " needs a folder");
            out_dir = value;
            ++i;
        } else {
            bool took_value = false;
            std::string error;
            const int taken = tool.option ? tool.option(arg, value, took_value, error) : 0;
            if (taken < 0)
                return bad(tool, error);
            if (taken == 0)
                return bad(tool, "unknown option " + arg);
            i += took_value ? 1 : 0;
        }
    }
    if (inputs.empty())
        return bad(tool, "no files to convert");
    if (!out_dir.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(out_dir, ec);
        if (!std::filesystem::is_directory(out_dir, ec))
            return bad(tool, "-o " + out_dir + ": not a folder that can be made");
    }

    int failed = 0;
    bool out_of_memory = false;
    for (const std::string& input : inputs) {
        std::string error;
        Converted out;
        bool ok = false;
        // Memory that runs out for one file is that file's failure: what it took is given
        // back, and the next file gets its turn.
        try {
            if (tool.convert_file) {
                ok = tool.convert_file(input, out, error);
            } else {
                std::vector<uint8_t> bytes;
                ok = read_whole_file(input, tool.max_input_bytes, bytes, error);
                if (ok && !tool.convert(input, bytes, out, error)) {
                    error = input + ": " + error;
                    ok = false;
                }
            }
            if (ok) {
                const std::filesystem::path source(input);
                const std::string dir = !out_dir.empty()
                    ? out_dir
                    : (source.has_parent_path() ? source.parent_path().string() : ".");
                const std::string path = tool.place
                    ? tool.place(dir, out)
                    : (std::filesystem::path(dir) / out.name).string();
                ok = pc::write_file_whole(path, out.bytes, error);
            }
        } catch (const std::bad_alloc&) {
            error = input + ": out of memory";
            out_of_memory = true;
            ok = false;
        }
        if (!ok) {
            std::fprintf(stderr, "%s: %s\n", tool.name, error.c_str());
            ++failed;
        } else if (!out.note.empty()) {
            std::printf("%s: %s\n", tool.name, out.note.c_str());
        }
    }
    return out_of_memory ? host::EXIT_OUT_OF_MEMORY : failed ? CONVERT_EXIT_SOME_FAILED : 0;
}

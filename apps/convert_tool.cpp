// The converters' shared main routine.
#include "apps/convert_tool.h"

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <new>
#include <set>

#include "apps/picture_convert.h"
#include "host/exit_codes.h"
#include "machine/disk.h"
#include "machine/output_file.h"

#ifndef PICTAVEL_VERSION
// Works in two phases: the whole command line is read first, so a bad argument ends the run before
// an input is opened, then the inputs go one by one through read, convert, place and write. What
// differs between converters comes in through the callbacks of ConvertTool. An input that fails is
// reported and counted, and the loop goes on with the next.
#define PICTAVEL_VERSION "0"
#endif

namespace {

namespace fs = std::filesystem;

int bad(const ConvertTool& tool, const std::string& why)
{
    std::fprintf(stderr, "%s: %s (see %s --help)\n", tool.name, why.c_str(), tool.name);
    return CONVERT_EXIT_BAD_OPTIONS;
}

std::string upper(std::string s)
{
    for (char& c : s)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return s;
}

// What stands under an output's name in its folder before it is written.
enum class Standing : uint8_t { NOTHING, FILE, OTHER };

// For a picture of the disk, the file DOS sees under that name, case aside (of case twins,
// the one DOS reads), or a folder or link that keeps the name from DOS; else exactly that
// name, whatever it is. `names` holds the folder's names in capitals as the run found them,
// so that a name no entry has costs no look at the folder.
Standing standing(const ConvertTool& tool, const std::string& dir, const std::string& name,
    const std::set<std::string>& names, std::string& path)
{
    path = (fs::path(dir) / name).string();
    if (tool.dos_names) {
        pc::DosName dos;
        if (!pc::dos_name_of_host_file(name, dos))
            return Standing::OTHER;
        if (!names.count(upper(name)))
            return Standing::NOTHING;
        if (pc::disk_name_taken_by_other(dir, dos))
            return Standing::OTHER;
        pc::DiskEntry entry;
        if (!pc::disk_find(dir, dos, entry))
            return Standing::NOTHING;
        path = entry.path.string();
        return Standing::FILE;
    }
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0)
        return Standing::NOTHING;
    return S_ISDIR(st.st_mode) ? Standing::OTHER : Standing::FILE;
}

// The output's bytes as a new file, never over one that appeared meanwhile.
bool write_new_file(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error)
{
    pc::OutputFile file;
    if (!file.open(path, error) || !file.write(bytes, error))
        return false;
    switch (file.commit_new(error)) {
    case pc::OutputFile::Claim::DONE:
        return true;
    case pc::OutputFile::Claim::NAME_TAKEN:
        error = "not written: " + path + " appeared meanwhile (--force replaces it)";
        return false;
    default:
        return false;
    }
}

} // namespace

int run_convert_tool(int argc, char** argv, const ConvertTool& tool)
{
    std::string out_dir;
    std::vector<std::string> inputs;
    bool options_end = false;
    bool force = false;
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
        } else if (arg == "--force" || arg == "-f") {
            force = true;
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
    // The outputs of this run by folder and name in capitals, and the input each came from.
    std::map<std::pair<std::string, std::string>, std::string> made;
    // Each output folder's names in capitals, read once, with the run's own added: a folder
    // of ten thousand files is not read again for every picture.
    std::map<std::string, std::set<std::string>> names_in;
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
                const fs::path source(input);
                const std::string dir = !out_dir.empty()
                    ? out_dir
                    : (source.has_parent_path() ? source.parent_path().string() : ".");
                std::error_code ec;
                fs::path folder = fs::weakly_canonical(dir, ec);
                const std::string key = ec ? dir : folder.string();
                // A name another input of this run took goes on to the tool's next one.
                std::string name = out.name;
                for (unsigned n = 2; name.empty() || made.count({ key, upper(name) }); ++n)
                    name = tool.other_name ? tool.other_name(out.name, n) : "";
                if (name != out.name)
                    out.note = input + ": written as " + name + ", since " + out.name + " is "
                        + made[{ key, upper(out.name) }] + "'s";
                // What a killed run of a tool left there goes first.
                pc::clear_stale_temporaries(dir);
                auto [names, first_time] = names_in.try_emplace(key);
                if (first_time && tool.dos_names)
                    for (fs::directory_iterator it(dir, ec), end; !ec && it != end;
                         it.increment(ec))
                        names->second.insert(upper(it->path().filename().string()));
                std::string path;
                switch (standing(tool, dir, name, names->second, path)) {
                case Standing::NOTHING:
                    ok = write_new_file(path, out.bytes, error);
                    break;
                case Standing::FILE:
                    ok = force && pc::write_file_whole(path, out.bytes, error);
                    if (!force)
                        error = "not written: " + path + " is there already (--force replaces it)";
                    break;
                case Standing::OTHER:
                    ok = false;
                    error = "not written: " + path + " is there already, and is no file";
                    break;
                }
                if (!ok && error.rfind(input + ":", 0) != 0)
                    error = input + ": " + error;
                if (ok) {
                    made[{ key, upper(name) }] = input;
                    names->second.insert(upper(name));
                }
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

// The show list of the files given, put in place once the show program has reset its own.
#include "apps/show_files.h"

#include <cstdio>
#include <filesystem>

#include "apps/picture_folder.h"
#include "host/headless.h"
#include "show/show_list.h"

namespace fs = std::filesystem;

namespace {

// The show list given on the command line, as DOS names (KITE.PIC).
std::vector<std::string> given_show_list;

} // namespace

// Sifts the files in order into given_show_list, then makes their folder the disk and leaves a
// callback in options.started that copies the list into show_list later. A refused file costs only
// a message; the call fails when none is left or the folder contradicts --disk.
bool show_takes_files(
    const char* app_name, const std::vector<std::string>& files, AppOptions& options)
{
    given_show_list.clear();
    if (files.empty())
        return true;
    std::string folder;
    for (const std::string& f : files) {
        const fs::path path(f);
        // A bare name such as KITE.PIC has an empty parent path, so "." stands for its folder in
        // the comparisons.
        const std::string dir = path.parent_path().empty() ? "." : path.parent_path().string();
        std::error_code ec;
        std::string name, why;
        if (!fs::is_regular_file(path, ec))
            why = "no such picture";
        else if (!is_pic_file_name(path.filename().string())
            || !dos_file_name(path.filename().string(), name))
            why = "a show takes .PIC files under names DOS can give (up to 8 letters or digits, "
                  "then .PIC)";
        else if (!folder.empty() && !same_folder(folder, dir))
            why = "not in " + folder + ", the folder of the first: a show reads one folder";
        else if (given_show_list.size() == size_t(SHOW_SLOTS))
            why = "not shown: a show holds 16 pictures";
        // The first test that fails gives the reason. The same file named twice passes them all
        // and takes two slots.
        if (!why.empty()) {
            std::fprintf(stderr, "%s: %s: %s\n", app_name, host::message_text(f).c_str(),
                host::message_text(why).c_str());
            continue;
        }
        // Set only by an accepted file, so a refused first file does not decide which folder the
        // rest must share.
        folder = dir;
        given_show_list.push_back(name);
    }
    if (given_show_list.empty()) {
        std::fprintf(stderr, "%s: none of the files given can be shown\n", app_name);
        return false;
    }
    if (options.disk_given && !same_folder(folder, options.machine.disk_dir)) {
        std::fprintf(stderr, "%s: the pictures are in %s, not in the --disk folder %s\n", app_name,
            host::message_text(folder).c_str(),
            host::message_text(options.machine.disk_dir).c_str());
        return false;
    }
    options.machine.disk_dir = folder;
    // Captures nothing and reads given_show_list when it runs, so that list has to stay as it is
    // until then.
    options.started = [] {
        show_list = {};
        for (size_t i = 0; i < given_show_list.size(); ++i)
            std::snprintf(
                show_list.names[i], sizeof show_list.names[i], "%s", given_show_list[i].c_str());
        show_list.count = uint16_t(given_show_list.size());
        show_list.initialised = 1;
    };
    return true;
}

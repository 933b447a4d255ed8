// The desktop's folders.
#include "apps/desktop_folders.h"

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "machine/output_file.h"

namespace fs = std::filesystem;

namespace {

// An unset variable and an empty one both come back as "", so callers test only for empty before
// they take the next default.
std::string environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

} // namespace

// The last usable line wins, and "" means there was none. The key must be the first thing after
// leading blanks, so a line commented out with # never matches.
std::string pictures_folder_in_user_dirs(const std::string& text, const std::string& home)
{
    // Lines of the form XDG_PICTURES_DIR="$HOME/Bilder" or ="/an/absolute/path".
    std::istringstream lines(text);
    std::string line, found;
    while (std::getline(lines, line)) {
        const std::string key = "XDG_PICTURES_DIR=\"";
        const size_t at = line.find_first_not_of(" \t");
        if (at == std::string::npos || line.compare(at, key.size(), key) != 0)
            continue;
        const size_t start = at + key.size(), end = line.find('"', start);
        if (end == std::string::npos)
            continue;
        std::string value = line.substr(start, end - start);
        // The 5 is the length of "$HOME": with home "/home/ann", "$HOME/Bilder" becomes
        // "/home/ann/Bilder".
        if (value.rfind("$HOME", 0) == 0)
            value = home + value.substr(5);
        // A relative or empty value is passed over and leaves an earlier line's result in place.
        if (!value.empty() && value[0] == '/')
            found = value;
    }
    return found;
}

// PICTAVEL_PICTURES is taken as the whole path; a folder from any later source gets "Pictavel"
// added below it. Those sources are tried in order: XDG_PICTURES_DIR, user-dirs.dirs, then
// Pictures under the home folder. On failure the result is "" and `error` says why.
std::string pictures_folder(std::string& error)
{
    std::string folder = environment("PICTAVEL_PICTURES");
    if (folder.empty()) {
        const std::string home = environment("HOME");
        std::string pictures = environment("XDG_PICTURES_DIR");
        if (pictures.empty()) {
            std::string config = environment("XDG_CONFIG_HOME");
            if (config.empty())
                config = home + "/.config";
            std::ifstream in(config + "/user-dirs.dirs");
            // A file that cannot be opened reads as empty text, which leads on to the default
            // below.
            const std::string text { std::istreambuf_iterator<char>(in), {} };
            pictures = pictures_folder_in_user_dirs(text, home);
        }
        if (pictures.empty())
            pictures = home + "/Pictures";
        folder = (fs::path(pictures) / "Pictavel").string();
    }
    std::error_code ec;
    fs::create_directories(folder, ec);
    // What stands there now decides, not `ec`, which only supplies the reason for the message.
    if (!fs::is_directory(folder)) {
        error = folder + ": " + (ec ? ec.message() : "a file, not a folder");
        return "";
    }
    return folder;
}

// Candidates in order of preference, the state folder before the home folder. Nothing is created
// or checked here, and the list is empty when neither variable holds an absolute path.
std::vector<std::string> recovery_places_elsewhere()
{
    std::vector<std::string> places;
    const std::string home = environment("HOME");
    std::string state = environment("XDG_STATE_HOME");
    // A relative one is invalid and to be ignored, as the desktop's base folders say.
    if (state.empty() || state[0] != '/')
        state = home.empty() || home[0] != '/' ? "" : home + "/.local/state";
    if (!state.empty())
        places.push_back((fs::path(state) / "pictavel").string());
    if (!home.empty() && home[0] == '/')
        places.push_back(home);
    return places;
}

// Returns "" for a usable folder, else the reason. stat follows links, so a link to a folder
// passes.
std::string folder_problem(const std::string& path)
{
    struct stat st;
    if (::stat(path.c_str(), &st) == 0)
        return S_ISDIR(st.st_mode) ? "" : "a file, not a folder";
    if (errno == ENOENT)
        return "no such folder";
    if (errno == ENOTDIR)
        return "no such folder (a file stands in its path)";
    return std::strerror(errno); // a folder on the way that this user may not enter, ...
}

// Returns "" when files can be made in `dir`. If statvfs itself fails, the access check below
// still reports a missing folder.
std::string write_problem(const std::string& dir)
{
    struct statvfs volume;
    if (::statvfs(dir.c_str(), &volume) == 0 && (volume.f_flag & ST_RDONLY))
        return std::strerror(EROFS);
    // Making a file in a folder takes search permission as well as write permission.
    if (::access(dir.c_str(), W_OK | X_OK) != 0)
        return std::strerror(errno);
    const int code = pc::folder_takes_files(dir);
    // A folder that is there and may be written, yet whose file system answers that the new
    // file's name does not exist (/proc), makes no files at all.
    if (code == ENOENT)
        return "its file system takes no new files";
    return code ? std::strerror(code) : "";
}

namespace {

// `below` (with the file `marker` in it) under the prefix the executable is installed in,
// else `built_in`.
std::string installed_folder(const fs::path& below, const char* marker, const std::string& built_in)
{
    std::error_code ec;
    const fs::path executable = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        // Two steps up from the executable is the prefix: /usr/bin/pictavel gives /usr, so
        // /usr/share/pictavel is tried. The marker file must be there too, or a folder that merely
        // has the right name would hide `built_in`.
        const fs::path installed = executable.parent_path().parent_path() / below;
        if (fs::is_regular_file(installed / marker, ec))
            return installed.string();
    }
    return built_in;
}

} // namespace

std::string shipped_assets_folder(const std::string& built_in)
{
    return installed_folder("share/pictavel", "pvtitle", built_in);
}

std::string shipped_docs_folder(const std::string& built_in)
{
    return installed_folder("share/doc/pictavel", "user-guide.md", built_in);
}

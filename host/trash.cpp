// The desktop's Trash. The .trashinfo is made first, exclusively, so that two deletes never
// share a name, and the file follows without replacing anything there; a file that cannot
// follow takes its .trashinfo away again.
#include "host/trash.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <system_error>

namespace host {

namespace {

    namespace fs = std::filesystem;

    constexpr int NAME_TRIES = 10'000; // HOUSE.PIC, HOUSE.2.PIC, ... HOUSE.10000.PIC
    constexpr mode_t PRIVATE_FOLDER = 0700;

    std::string reason(const fs::path& path, int error)
    {
        return path.string() + ": " + std::strerror(error);
    }

    // `dir` made if missing (its parents too, when `with_parents`), or there already as a
    // folder; a link to one counts only when `links_allowed`.
    bool make_folder(
        const fs::path& dir, bool with_parents, bool links_allowed, std::string& problem)
    {
        if (with_parents && dir.has_parent_path() && dir.parent_path() != dir
            && !make_folder(dir.parent_path(), true, true, problem))
            return false;
        if (::mkdir(dir.c_str(), PRIVATE_FOLDER) == 0)
            return true;
        if (errno != EEXIST) {
            problem = reason(dir, errno);
            return false;
        }
        struct stat st;
        const int found = links_allowed ? ::stat(dir.c_str(), &st) : ::lstat(dir.c_str(), &st);
        if (found != 0 || !S_ISDIR(st.st_mode)) {
            problem = dir.string() + ": not a folder";
            return false;
        }
        return true;
    }

    // A trash folder with its files/ and info/.
    bool make_trash_folders(const fs::path& trash, std::string& problem)
    {
        return make_folder(trash / "files", false, false, problem)
            && make_folder(trash / "info", false, false, problem);
    }

    // A per-volume trash folder of this user: made private if missing; one that is there must
    // be a folder of this user's, not a link, or it is not used.
    bool make_user_trash(const fs::path& trash, unsigned uid, std::string& problem)
    {
        if (!make_folder(trash, false, false, problem))
            return false;
        struct stat st;
        if (::lstat(trash.c_str(), &st) != 0 || st.st_uid != uid) {
            problem = trash.string() + ": a folder of another user";
            return false;
        }
        return make_trash_folders(trash, problem);
    }

    // The Trash of the file system whose top is `top`: the administrator's $top/.Trash (a
    // sticky folder, not a link) with this user's folder in it, else $top/.Trash-$uid.
    fs::path volume_trash(const fs::path& top, unsigned uid, std::string& problem)
    {
        const fs::path shared = top / ".Trash";
        struct stat st;
        if (::lstat(shared.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX)) {
            const fs::path mine = shared / std::to_string(uid);
            if (make_user_trash(mine, uid, problem))
                return mine;
        }
        const fs::path mine = top / (".Trash-" + std::to_string(uid));
        if (make_user_trash(mine, uid, problem))
            return mine;
        return {};
    }

    // The n-th name for `name` in a Trash: the name itself, then a number before the
    // extension.
    std::string numbered_name(const std::string& name, int n)
    {
        if (n == 1)
            return name;
        const size_t dot = name.find('.', 1);
        if (dot == std::string::npos)
            return name + "." + std::to_string(n);
        return name.substr(0, dot) + "." + std::to_string(n) + name.substr(dot);
    }

    std::string trash_info_text(const std::string& path_value, const std::tm& at)
    {
        char date[80]; // room for any int in each field
        std::snprintf(date, sizeof date, "%04d-%02d-%02dT%02d:%02d:%02d", at.tm_year + 1900,
            at.tm_mon + 1, at.tm_mday, at.tm_hour, at.tm_min, at.tm_sec);
        return "[Trash Info]\nPath=" + trash_path_escape(path_value) + "\nDeletionDate=" + date
            + "\n";
    }

    bool write_all(int fd, std::string_view bytes)
    {
        while (!bytes.empty()) {
            const ssize_t n = ::write(fd, bytes.data(), bytes.size());
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            bytes.remove_prefix(size_t(n));
        }
        return true;
    }

    // Moves `from` to `to`, which must not exist: 0, or the errno (EEXIST when it does).
    int move_no_replace(const fs::path& from, const fs::path& to)
    {
#ifdef RENAME_NOREPLACE
        if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
            return 0;
        if (errno != EINVAL && errno != ENOSYS)
            return errno;
#endif
        // A file system without the no-replace rename: a hard link cannot replace either.
        if (::link(from.c_str(), to.c_str()) != 0)
            return errno;
        if (::unlink(from.c_str()) != 0) {
            const int error = errno;
            ::unlink(to.c_str());
            return error;
        }
        return 0;
    }

    // Copies `from` into `to`, which must not exist, with its mode and times, and then
    // removes `from`: 0, or the errno. A copy that is not complete is taken away again.
    int copy_then_remove(const fs::path& from, const fs::path& to)
    {
        const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
        if (in < 0)
            return errno;
        struct stat st;
        if (::fstat(in, &st) != 0) {
            const int error = errno;
            ::close(in);
            return error;
        }
        const int out
            = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, st.st_mode & 07777);
        if (out < 0) {
            const int error = errno;
            ::close(in);
            return error;
        }
        int error = 0;
        char buffer[64 * 1024];
        for (;;) {
            const ssize_t n = ::read(in, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                error = errno;
            if (n <= 0)
                break;
            if (!write_all(out, std::string_view(buffer, size_t(n)))) {
                error = errno ? errno : EIO;
                break;
            }
        }
        const struct timespec times[2] = { st.st_atim, st.st_mtim };
        if (error == 0)
            ::futimens(out, times);
        if (error == 0 && ::fsync(out) != 0)
            error = errno;
        if (::close(out) != 0 && error == 0)
            error = errno;
        ::close(in);
        if (error == 0 && ::unlink(from.c_str()) != 0)
            error = errno;
        if (error != 0)
            ::unlink(to.c_str());
        return error;
    }

    enum class Carry { MOVE, COPY };

    // Puts `file` into `trash` (with files/ and info/) with `path_value` as its Path=: 0, or
    // the errno of what failed, described in `problem`.
    int trash_into(const fs::path& file, const fs::path& trash, const std::string& path_value,
        const std::tm& at, Carry carry, TrashResult& result)
    {
        const std::string name = file.filename().string();
        const std::string info_text = trash_info_text(path_value, at);
        for (int n = 1; n <= NAME_TRIES; ++n) {
            const std::string trashed_name = numbered_name(name, n);
            const fs::path info = trash / "info" / (trashed_name + ".trashinfo");
            const int fd = ::open(info.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            if (fd < 0 && errno == EEXIST)
                continue;
            if (fd < 0) {
                result.problem = reason(info, errno);
                return errno;
            }
            const bool written = write_all(fd, info_text);
            int error = written ? 0 : (errno ? errno : EIO);
            if (::close(fd) != 0 && error == 0)
                error = errno;
            if (error != 0) {
                ::unlink(info.c_str());
                result.problem = reason(info, error);
                return error;
            }
            const fs::path target = trash / "files" / trashed_name;
            error = carry == Carry::MOVE ? move_no_replace(file, target)
                                         : copy_then_remove(file, target);
            if (error == 0) {
                result.outcome = TrashOutcome::TRASHED;
                result.trashed_as = target;
                result.problem.clear();
                return 0;
            }
            ::unlink(info.c_str());
            if (error == EEXIST) // a file without its .trashinfo holds this name
                continue;
            result.problem = reason(target, error);
            return error;
        }
        result.problem = trash.string() + ": every name for " + name + " is taken";
        return EEXIST;
    }

    // The device of `path`, or of the nearest folder above it that exists.
    dev_t device_of(fs::path path)
    {
        struct stat st;
        while (::stat(path.c_str(), &st) != 0) {
            if (!path.has_parent_path() || path.parent_path() == path)
                return 0;
            path = path.parent_path();
        }
        return st.st_dev;
    }

    // Who says that no Trash could be had, and whether it has said so.
    struct TrashNotice {
        const char* program = "pictavel";
        bool told = false;
    };
    TrashNotice trash_notice;

} // namespace

void trash_notices_for(const char* program) { trash_notice = { .program = program }; }

bool put_away_into_trash(const std::string& host_path)
{
    const std::time_t now = std::time(nullptr);
    std::tm local = {};
    ::localtime_r(&now, &local);
    const TrashResult r = move_to_trash(host_path, trash_places_from_environment(), local);
    if (r.outcome == TrashOutcome::NO_TRASH && !trash_notice.told) {
        trash_notice.told = true;
        std::fprintf(stderr,
            "%s: no Trash to put deleted pictures into (%s): Delete removes them for good\n",
            trash_notice.program, r.problem.c_str());
    }
    return r.outcome == TrashOutcome::TRASHED;
}

std::string trash_path_escape(const std::string& path)
{
    constexpr char HEX[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : path) {
        const unsigned char b = static_cast<unsigned char>(c);
        const bool plain = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z')
            || (b >= '0' && b <= '9') || b == '-' || b == '.' || b == '_' || b == '~' || b == '/';
        if (plain) {
            out += c;
        } else {
            out += '%';
            out += HEX[b >> 4];
            out += HEX[b & 0xF];
        }
    }
    return out;
}

TrashPlaces trash_places_from_environment()
{
    TrashPlaces places;
    places.uid = ::getuid();
    // XDG_DATA_HOME counts only as an absolute path.
    const char* data_home = std::getenv("XDG_DATA_HOME");
    if (data_home && data_home[0] == '/') {
        places.home_trash = fs::path(data_home) / "Trash";
        return places;
    }
    const char* home = std::getenv("HOME");
    std::string home_dir = home && home[0] == '/' ? home : "";
    if (home_dir.empty())
        if (const struct passwd* user = ::getpwuid(places.uid))
            home_dir = user->pw_dir ? user->pw_dir : "";
    if (!home_dir.empty())
        places.home_trash = fs::path(home_dir) / ".local" / "share" / "Trash";
    return places;
}

fs::path volume_top_of(const fs::path& path)
{
    std::error_code ec;
    fs::path at = fs::weakly_canonical(fs::absolute(path, ec), ec);
    struct stat st;
    if (ec || ::stat(at.c_str(), &st) != 0)
        return {};
    const dev_t device = st.st_dev;
    while (at.has_parent_path() && at.parent_path() != at) {
        if (::stat(at.parent_path().c_str(), &st) != 0 || st.st_dev != device)
            break;
        at = at.parent_path();
    }
    return at;
}

TrashResult move_to_trash(
    const fs::path& file, const TrashPlaces& places, const std::tm& deleted_at)
{
    TrashResult result;
    std::error_code ec;
    const fs::path absolute = fs::absolute(file, ec).lexically_normal();
    struct stat st;
    if (ec || ::lstat(absolute.c_str(), &st) != 0) {
        result.outcome = TrashOutcome::NOT_MOVED;
        result.problem = reason(absolute, ec ? ec.value() : errno);
        return result;
    }
    // A file whose folder will not let it go cannot be deleted either.
    const fs::path folder = absolute.parent_path();
    if (::access(folder.c_str(), W_OK | X_OK) != 0) {
        result.outcome = TrashOutcome::NOT_MOVED;
        result.problem = reason(folder, errno);
        return result;
    }

    std::string home_problem = "no home folder";
    const bool home_ready = !places.home_trash.empty()
        && make_folder(places.home_trash, true, true, home_problem)
        && make_trash_folders(places.home_trash, home_problem);
    if (device_of(places.home_trash) == st.st_dev) {
        const int error = home_ready ? trash_into(absolute, places.home_trash, absolute.string(),
                              deleted_at, Carry::MOVE, result)
                                     : EACCES;
        if (error == 0 || error != EXDEV) {
            if (!home_ready)
                result.problem = home_problem;
            return result;
        }
    }

    // Another file system: its own Trash, with the path from its top.
    fs::path top = places.volume_top.empty() ? volume_top_of(folder) : places.volume_top;
    const fs::path real_file = fs::weakly_canonical(absolute, ec);
    const fs::path inside
        = ec ? fs::path() : real_file.lexically_relative(fs::weakly_canonical(top, ec));
    std::string volume_problem = "no top folder of " + absolute.string();
    if (!ec && !top.empty() && !inside.empty() && *inside.begin() != "..") {
        const fs::path trash = volume_trash(top, places.uid, volume_problem);
        if (!trash.empty()
            && trash_into(absolute, trash, inside.string(), deleted_at, Carry::MOVE, result) == 0)
            return result;
        if (!trash.empty())
            volume_problem = result.problem;
    }
    if (home_ready
        && trash_into(
               absolute, places.home_trash, absolute.string(), deleted_at, Carry::COPY, result)
            == 0)
        return result;
    result.outcome = TrashOutcome::NO_TRASH;
    result.problem = (home_ready ? result.problem : home_problem) + "; " + volume_problem;
    return result;
}

} // namespace host

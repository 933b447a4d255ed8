// Output files through POSIX calls: a temporary file made with O_EXCL beside the target and
// locked while it is written, flushed to the disk and renamed over the target, or linked to
// a new name without ever replacing one; the temporaries of runs that were killed are
// cleared from a folder the first time a run writes there.
#include "machine/output_file.h"

#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>
#include <set>

namespace pc {

namespace {

    namespace fs = std::filesystem;

    constexpr int TEMP_NAME_ATTEMPTS = 100;

    // Temporary files: a leading dot keeps them out of listings and out of DOS's sight in the
    // disk folder; the maker's process number lets a later run tell one left by a run that
    // was killed (DOS's own save temporaries have a name of their own):
    //   .pictavel-output-PID-RANDOM.NAME.tmp     NAME: the target's, cut to 64 bytes
    constexpr std::string_view TEMP_PREFIX = ".pictavel-output-";
    constexpr std::string_view TEMP_SUFFIX = ".tmp";
    constexpr size_t TEMP_NAME_PART_BYTES = 64;

    // The folders this process has cleared of stale temporaries.
    std::set<std::string> swept_folders;

    bool fail(std::string& error, const std::string& path, const std::string& why)
    {
        error = path + ": " + why;
        return false;
    }

    bool fail_errno(std::string& error, const std::string& path, int code)
    {
        return fail(error, path, std::strerror(code));
    }

    std::string upper(std::string text)
    {
        for (char& c : text)
            if (c >= 'a' && c <= 'z')
                c = char(c - 'a' + 'A');
        return text;
    }

    // Every byte of `bytes` through `fd`, from where it stands; errno is kept on failure.
    bool write_all(int fd, const uint8_t* bytes, size_t count, size_t& written)
    {
        written = 0;
        while (written < count) {
            ssize_t n = ::write(fd, bytes + written, count - written);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                if (n == 0)
                    errno = ENOSPC;
                return false;
            }
            written += size_t(n);
        }
        return true;
    }

    // Renames `from` to `to` unless `to` exists: 0, or the errno (EEXIST when it does).
    int rename_no_replace(const std::string& from, const std::string& to)
    {
#ifdef RENAME_NOREPLACE // Linux's C library; the browser's has no such rename
        if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
            return 0;
        if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
            return errno;
#endif
        // A file system without the no-replace rename: a hard link fails on an existing name
        // just as well.
        if (::link(from.c_str(), to.c_str()) == 0) {
            ::unlink(from.c_str());
            return 0;
        }
        if (errno != EPERM && errno != ENOTSUP && errno != EMLINK) // EMLINK: no hard links at all
            return errno;
        // Neither (a FAT stick): look first, then rename. Another writer could slip in
        // between the two; nothing better is on offer there.
        struct stat st;
        if (::lstat(to.c_str(), &st) == 0)
            return EEXIST;
        return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
    }

    // The process number in the name of a temporary file of this kind; 0 for other names.
    pid_t temp_owner(const std::string& name)
    {
        if (name.size() <= TEMP_PREFIX.size() + TEMP_SUFFIX.size()
            || name.compare(0, TEMP_PREFIX.size(), TEMP_PREFIX) != 0
            || name.compare(name.size() - TEMP_SUFFIX.size(), TEMP_SUFFIX.size(), TEMP_SUFFIX) != 0)
            return 0;
        // PID-RANDOM. and the rest
        size_t at = TEMP_PREFIX.size();
        uint64_t pid = 0;
        const size_t digits = at;
        for (; at < name.size() && name[at] >= '0' && name[at] <= '9' && pid < (1u << 30); ++at)
            pid = pid * 10 + uint64_t(name[at] - '0');
        if (at == digits || at >= name.size() || name[at] != '-')
            return 0;
        const size_t random_digits = ++at;
        while (at < name.size() && name[at] >= '0' && name[at] <= '9')
            ++at;
        if (at == random_digits || at >= name.size() || name[at] != '.')
            return 0;
        return pid_t(pid);
    }

    // A new temporary file in `dir`, opened for reading and writing and locked while this
    // process has it; its name in `temp`. -1 with errno when none can be made.
    int make_temp(const fs::path& dir, const std::string& target_name, std::string& temp)
    {
        clear_stale_temporaries(dir.string());
        std::random_device random;
        for (int attempt = 0; attempt < TEMP_NAME_ATTEMPTS; ++attempt) {
            temp = (dir
                / (std::string(TEMP_PREFIX) + std::to_string(::getpid()) + "-"
                    + std::to_string(random()) + "." + target_name.substr(0, TEMP_NAME_PART_BYTES)
                    + std::string(TEMP_SUFFIX)))
                       .string();
            const int fd
                = ::open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
            if (fd < 0) {
                if (errno == EEXIST)
                    continue;
                return -1;
            }
            // Another machine's sweep between the create and the lock may have taken the file
            // away: one that lost its name is given up for a new one. Where the folder knows
            // no locks, the process number alone keeps it.
            if (::flock(fd, LOCK_EX) == 0 && !names_open_file(temp, fd)) {
                ::close(fd);
                continue;
            }
            return fd;
        }
        errno = EEXIST;
        return -1;
    }

} // namespace

void clear_stale_temporaries(const std::string& dir)
{
    if (!swept_folders.insert(dir).second)
        return;
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const pid_t owner = temp_owner(it->path().filename().string());
        if (owner != 0 && owner != ::getpid() && ::kill(owner, 0) != 0 && errno == ESRCH)
            remove_if_unlocked(it->path().string());
    }
}

bool names_open_file(const std::string& path, int fd)
{
    struct stat by_name, open_one;
    return ::lstat(path.c_str(), &by_name) == 0 && ::fstat(fd, &open_one) == 0
        && by_name.st_dev == open_one.st_dev && by_name.st_ino == open_one.st_ino;
}

bool remove_if_unlocked(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st;
    // The lock first, then the name checked: a writer that let go has already renamed its
    // file, so the name may by now be gone or stand for something else.
    const bool removed = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)
        && ::flock(fd, LOCK_EX | LOCK_NB) == 0 && names_open_file(path, fd)
        && ::unlink(path.c_str()) == 0;
    ::close(fd);
    return removed;
}

int folder_takes_files(const std::string& dir)
{
    // The programs test their disk folder as they start: the moment to clear it.
    clear_stale_temporaries(dir);
    // A file with no name, where the file system makes one: nothing to leave behind.
    int fd = ::open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd >= 0) {
        ::close(fd);
        return 0;
    }
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
        return errno;
    std::string temp;
    fd = make_temp(dir, "write-test", temp);
    if (fd < 0)
        return errno;
    ::unlink(temp.c_str());
    ::close(fd);
    return 0;
}

bool OutputFile::open(const std::string& path, std::string& error)
{
    abandon();
    size_bytes_ = 0;
    if (path.empty())
        return fail(error, "\"\"", "no file name");
    std::error_code ec;
    fs::path target(path);
    const fs::file_status status = fs::status(target, ec); // follows links
    if (!ec && fs::exists(status)) {
        if (fs::is_directory(status))
            return fail(error, path, "is a folder");
        if (!fs::is_regular_file(status)) {
            // A device or a pipe takes the bytes as they come. Without a reader a pipe refuses
            // at once (O_NONBLOCK) instead of hanging the run; the writes then block as usual.
            int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
            if (fd < 0)
                return fail_errno(error, path, errno);
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
            fd_ = fd;
            target_ = path;
            temp_.clear();
            return true;
        }
        fs::path resolved = fs::canonical(target, ec);
        if (!ec)
            target = resolved;
    }
    fs::path dir = target.parent_path();
    if (dir.empty())
        dir = ".";
    std::string temp;
    const int fd = make_temp(dir, target.filename().string(), temp);
    if (fd < 0) {
        if (errno == EEXIST)
            return fail(error, path, "no temporary file could be made beside it");
        return fail_errno(error, path, errno);
    }
    // A replaced file keeps its permissions.
    struct stat old;
    if (::stat(target.c_str(), &old) == 0)
        ::fchmod(fd, old.st_mode & 07777);
    fd_ = fd;
    target_ = target.string();
    temp_ = temp;
    return true;
}

bool OutputFile::write(std::span<const uint8_t> bytes, std::string& error)
{
    if (fd_ < 0)
        return fail(error, target_, "not open");
    size_t written = 0;
    bool ok = write_all(fd_, bytes.data(), bytes.size(), written);
    size_bytes_ += written;
    return ok || fail_errno(error, target_, errno);
}

bool OutputFile::write_at(uint64_t offset, std::span<const uint8_t> bytes, std::string& error)
{
    if (fd_ < 0)
        return fail(error, target_, "not open");
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::pwrite(fd_, bytes.data() + done, bytes.size() - done, off_t(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return fail_errno(error, target_, n == 0 ? ENOSPC : errno);
        done += size_t(n);
    }
    return true;
}

bool OutputFile::truncate(uint64_t size_bytes, std::string& error)
{
    if (fd_ < 0)
        return fail(error, target_, "not open");
    if (::ftruncate(fd_, off_t(size_bytes)) != 0 || ::lseek(fd_, off_t(size_bytes), SEEK_SET) < 0)
        return fail_errno(error, target_, errno);
    size_bytes_ = size_bytes;
    return true;
}

// The bytes on the disk itself before the name changes, so that even a power cut leaves
// either the earlier file or the whole new one.
bool OutputFile::finish_writing(std::string& error)
{
    if (fd_ < 0)
        return fail(error, target_, "not open");
    if (!temp_.empty() && ::fsync(fd_) != 0 && errno != EINVAL)
        return fail_errno(error, target_, errno);
    return true;
}

bool OutputFile::commit(std::string& error)
{
    if (!finish_writing(error)) {
        abandon();
        return false;
    }
    if (!temp_.empty() && ::rename(temp_.c_str(), target_.c_str()) != 0) {
        fail_errno(error, target_, errno);
        abandon();
        return false;
    }
    temp_.clear();
    int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0 && errno != EINTR)
        return fail_errno(error, target_, errno); // a device that failed at the last moment
    return true;
}

OutputFile::Claim OutputFile::commit_new(std::string& error)
{
    if (!finish_writing(error)) {
        abandon();
        return Claim::FAILED;
    }
    if (!temp_.empty()) {
        if (int code = rename_no_replace(temp_, target_)) {
            if (code == EEXIST)
                return Claim::NAME_TAKEN;
            fail_errno(error, target_, code);
            abandon();
            return Claim::FAILED;
        }
        temp_.clear();
    }
    ::close(fd_);
    fd_ = -1;
    return Claim::DONE;
}

void OutputFile::abandon()
{
    if (!temp_.empty())
        ::unlink(temp_.c_str());
    temp_.clear();
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

bool write_file_whole(const std::string& path, std::span<const uint8_t> bytes, std::string& error)
{
    OutputFile file;
    return file.open(path, error) && file.write(bytes, error) && file.commit(error);
}

std::string numbered_name(
    std::string_view prefix, int digits, unsigned n, std::string_view extension)
{
    char number[16];
    std::snprintf(number, sizeof number, "%0*u", digits, n);
    return std::string(prefix) + number + "." + std::string(extension);
}

unsigned write_numbered_files(const std::string& dir, std::string_view prefix, int digits,
    std::span<const NumberedPart> parts, unsigned first_number, std::string& error)
{
    std::set<std::string> taken;
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        taken.insert(upper(it->path().filename().string()));
    if (ec) {
        fail(error, dir, ec.message());
        return 0;
    }
    for (unsigned n = std::max(first_number, 1u); n != 0; ++n) {
        bool free = true;
        for (const NumberedPart& part : parts)
            free = free && !taken.count(upper(numbered_name(prefix, digits, n, part.extension)));
        if (!free)
            continue;
        // Each part claims its name in turn; should another writer have taken one of them
        // meanwhile, the parts placed so far (ours) go again and the next number is tried.
        std::vector<std::string> placed;
        bool all_placed = true;
        for (const NumberedPart& part : parts) {
            const std::string path
                = (fs::path(dir) / numbered_name(prefix, digits, n, part.extension)).string();
            OutputFile file;
            if (!file.open(path, error) || !file.write(part.bytes, error)) {
                for (const std::string& p : placed)
                    ::unlink(p.c_str());
                return 0;
            }
            OutputFile::Claim claim = file.commit_new(error);
            if (claim == OutputFile::Claim::DONE) {
                placed.push_back(path);
                continue;
            }
            for (const std::string& p : placed)
                ::unlink(p.c_str());
            if (claim == OutputFile::Claim::FAILED)
                return 0;
            all_placed = false;
            break;
        }
        if (all_placed)
            return n;
    }
    fail(error, dir, "no free number left");
    return 0;
}

} // namespace pc

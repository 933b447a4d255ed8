// Output files through POSIX calls: a temporary file made with O_EXCL beside the target,
// flushed to the disk and renamed over the target, or linked to a new name without ever
// replacing one.
#include "machine/output_file.h"

#include <fcntl.h>
#include <stdio.h>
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

} // namespace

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
    std::random_device random;
    for (int attempt = 0; attempt < TEMP_NAME_ATTEMPTS; ++attempt) {
        // A leading dot keeps the temporary file out of directory listings and out of DOS's
        // sight when the target is in the disk folder.
        const std::string temp = (dir
            / ("." + target.filename().string() + "." + std::to_string(::getpid()) + "-"
                + std::to_string(random()) + ".tmp"))
                                     .string();
        int fd = ::open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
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
    return fail(error, path, "no temporary file could be made beside it");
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

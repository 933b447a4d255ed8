// A failing disk for tests of the files the suite writes on the host: a file size limit,
// beyond which every write fails as on a full disk, a device node that refuses every byte
// as /dev/full does, to see that nothing removes or replaces a path it did not make, and
// the temporary file a writer killed in the middle leaves.
#pragma once

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <string>

#include "machine/output_file.h"

// While it lives, no file of the process may grow past `bytes`: a write beyond fails with
// "File too large" (the signal that would end the process is ignored).
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &saved_);
        old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, old_handler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit saved_ {};
    void (*old_handler_)(int) = SIG_DFL;
};

// A character device at `path` that, like /dev/full, takes no byte; false where the test
// may not make device nodes (not root).
inline bool make_full_device(const std::string& path)
{
    return mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 7)) == 0;
}

// True when `path` is still such a device.
inline bool is_character_device(const std::string& path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && S_ISCHR(st.st_mode);
}

// A process that starts writing `path` and is killed with SIGKILL before it is done: its
// temporary file stays beside the target. Returns the dead writer's process number.
inline pid_t leave_a_killed_writers_temporary(const std::string& path)
{
    const pid_t writer = fork();
    if (writer == 0) {
        pc::OutputFile file;
        std::string error;
        if (file.open(path, error))
            raise(SIGKILL);
        _exit(1);
    }
    waitpid(writer, nullptr, 0);
    return writer;
}

// Files written on the host for the user: prints, pictures, video memory dumps, sound.
// Each goes to a temporary file beside its target and takes the target's place only when
// it is complete, so a target is replaced whole or not at all, and nothing but temporary
// files of this kind is ever removed: this run's own, and those of runs killed before they
// could take theirs away (their process gone, their lock free), cleared from a folder the
// first time a run writes there. A target that is not a regular file (a device, a pipe) is
// written straight into and never replaced or removed.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace pc {

// One file being written. Abandoned (its temporary file removed) unless committed.
class OutputFile {
public:
    OutputFile() = default;
    ~OutputFile() { abandon(); }
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Starts writing `path`: a temporary file in its folder (a symbolic link is followed, so
    // the file it names is replaced and the link stays; a link that names nothing is itself
    // replaced by the file, so nothing is made where it points). False with `error` as
    // "PATH: reason" when it cannot be written at all (no such folder, a folder there).
    bool open(const std::string& path, std::string& error);

    // Appends `bytes`; false with `error` when they could not all be written (the disk is
    // full, the file too big). The bytes written so far stay, for `truncate` to cut back.
    bool write(std::span<const uint8_t> bytes, std::string& error);

    // Writes `bytes` at `offset` without moving the end (a header filled in at the end).
    // False on a target that cannot seek, such as a pipe.
    bool write_at(uint64_t offset, std::span<const uint8_t> bytes, std::string& error);

    // Cuts the file back to `size_bytes` (what was whole before a write failed).
    bool truncate(uint64_t size_bytes, std::string& error);

    uint64_t size_bytes() const { return size_bytes_; }
    bool is_open() const { return fd_ >= 0; }
    // False for a device or pipe, which gets the bytes as they come.
    bool replaces_target() const { return !temp_.empty(); }

    // The complete file takes the place of its target, replacing an earlier file.
    bool commit(std::string& error);

    // The complete file takes the target's name only if no file has that name yet. NAME_TAKEN
    // leaves the file open, for `retarget` to try another name.
    enum class Claim : uint8_t { DONE, NAME_TAKEN, FAILED };
    Claim commit_new(std::string& error);
    // A new name in the same folder, for the next `commit_new`.
    void retarget(const std::string& path) { target_ = path; }

    // Removes the temporary file; the target stays as it was.
    void abandon();

private:
    bool finish_writing(std::string& error);

    int fd_ = -1;
    std::string target_; // the file to replace, links followed
    std::string temp_; // empty: the target itself is open (a device or pipe)
    uint64_t size_bytes_ = 0;
};

// Takes away the temporaries of this kind in `dir` that runs killed before they could take
// them away left: those whose maker is gone and that no process holds locked (a maker holds
// its lock until it is done, and the kernel lets go of a dead process's locks; a process
// number used again by another process only keeps a stale file a while longer). Nothing
// else is touched. Once a folder for each process: the first file made there, the folder's
// write test and the picture tools, for each folder they write into, call it.
void clear_stale_temporaries(const std::string& dir);

// True when `path` still names the file open as `fd` (another process may have renamed or
// removed it meanwhile).
bool names_open_file(const std::string& path, int fd);

// Removes `path` when it is a regular file (not a link) that no process holds locked, the
// name checked again once the lock is held: a stale temporary of a run that is gone. True
// when it was removed. DOS clears its save temporaries so too.
bool remove_if_unlocked(const std::string& path);

// Whether a file can be made in `dir`: 0, or the errno of the attempt. The file made has no
// name where the file system allows it, else it is a temporary of this kind taken away at
// once, so that nothing stays behind even when the run is killed in between. Clears the
// folder of stale temporaries first, as the first write there would.
int folder_takes_files(const std::string& dir);

// The whole of `bytes` as the file `path`, or nothing: false with `error`, and an earlier
// file of that name as it was.
bool write_file_whole(const std::string& path, std::span<const uint8_t> bytes, std::string& error);

// A numbered file for `write_numbered_files`: its extension ("PNG") and its bytes.
struct NumberedPart {
    std::string_view extension;
    std::span<const uint8_t> bytes;
};

// Writes the parts as PREFIXnnn.EXT in `dir`, each under the same number: the first from
// `first_number` up for which no name is taken (case aside, since the disk folder's names
// are case-blind). The number has at least `digits` digits and as many more as it needs.
// Never overwrites a file, not even one that appears meanwhile. Returns the number used, or
// 0 with `error`.
unsigned write_numbered_files(const std::string& dir, std::string_view prefix, int digits,
    std::span<const NumberedPart> parts, unsigned first_number, std::string& error);

// The name of number `n` for `write_numbered_files`: "SHOT" 4 7 "PNG" is "SHOT0007.PNG".
std::string numbered_name(
    std::string_view prefix, int digits, unsigned n, std::string_view extension);

} // namespace pc

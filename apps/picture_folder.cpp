// Names and files of a disk folder's pictures, for the desktop's side of the suite.
#include "apps/picture_folder.h"

#include <cctype>
#include <filesystem>
#include <set>

#include "apps/picture_convert.h"
#include "machine/disk.h"
#include "machine/output_file.h"

namespace {

// Looks at a folder's .PIC files by name and by content, and adds new ones. One search finds a
// file that already holds given bytes, so a caller can look there before claiming a name. The
// writer lists the names in use, writes the bytes once, then tries numbered names until one can be
// claimed.
std::string upper(std::string s)
{
    for (char& c : s)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

} // namespace

bool dos_file_name(const std::string& file_name, std::string& out)
{
    pc::DosName dos;
    if (!pc::dos_name_of_host_file(file_name, dos))
        return false;
    out = pc::dos_name_text(dos);
    return true;
}

bool is_pic_file_name(const std::string& file_name)
{
    const std::string name = upper(file_name);
    // The length test comes first because size() - 4 would wrap on a shorter name and make compare
    // throw.
    return name.size() >= 4 && name.compare(name.size() - 4, 4, ".PIC") == 0;
}

bool same_folder(const std::string& a, const std::string& b)
{
    std::error_code ec;
    // An empty path means the current folder. If either path can't be examined, ec takes the error
    // and the answer is false.
    return std::filesystem::equivalent(a.empty() ? "." : a, b.empty() ? "." : b, ec);
}

std::string folder_file_holding(const std::string& dir, std::span<const uint8_t> file)
{
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
        std::string dos_name;
        // The size test spares reading files that can't match; a failed file_size gives the
        // largest value, so that file is skipped too.
        if (!is_pic_file_name(entry.path().filename().string())
            || !dos_file_name(entry.path().filename().string(), dos_name)
            || entry.file_size(ec) != file.size())
            continue;
        std::vector<uint8_t> bytes;
        std::string error;
        // The four-iterator equal compares lengths as well, so a file that shrank since the size
        // test is no match.
        if (read_whole_file(entry.path().string(), file.size(), bytes, error)
            && std::equal(bytes.begin(), bytes.end(), file.begin(), file.end()))
            return entry.path().string();
    }
    return "";
}

std::string write_new_picture(const std::string& dir, const std::string& name,
    std::span<const uint8_t> file, std::string& error)
{
    std::set<std::string> taken; // the folder's names in capitals: DOS sees no case
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
        taken.insert(upper(entry.path().filename().string()));
    pc::OutputFile out;
    bool opened = false;
    for (unsigned n = 0; n < 100'000'000; ++n) {
        const std::string number = n == 0 ? "" : std::to_string(n);
        // The stem gives up letters so that stem and number stay within 8: LANDSCAP with n = 12
        // becomes LANDSC12.PIC. The lookup is exact, so `name` must already be in capitals.
        const std::string candidate = name.substr(0, 8 - number.size()) + number + ".PIC";
        if (taken.count(candidate))
            continue;
        const std::string path = (std::filesystem::path(dir) / candidate).string();
        if (!opened) {
            if (!out.open(path, error) || !out.write(file, error))
                return "";
            opened = true;
        } else {
            // The bytes are already written, so only the name they will be claimed under changes.
            out.retarget(path);
        }
        switch (out.commit_new(error)) {
        case pc::OutputFile::Claim::DONE:
            return path;
        case pc::OutputFile::Claim::NAME_TAKEN:
            // The name was taken after the folder was listed; the next number is tried.
            continue;
        case pc::OutputFile::Claim::FAILED:
            return "";
        }
    }
    error = dir + ": no free name left for " + name + ".PIC";
    return "";
}

// The picture saved when the window is closed: the program brought back to a menu by its
// own means, then picture_copy written with the system's codec under a new name.
#include "apps/recovery.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>

#include "apps/picture_convert.h"
#include "core/paint_main.h"
#include "core/program.h"
#include "display/data_segment.h"
#include "display/raster.h"
#include "display/video.h"
#include "host/session.h"
#include "input/tablet.h"
#include "machine/machine.h"
#include "picfile/picture_file.h"

namespace {

constexpr double SETTLE_MS = 200; // a long drawing or a file being written finishes
constexpr double PRESS_MS = 150; // each secondary press held, and the pause after it
constexpr int MAX_PRESSES = 8; // a typing run of Text takes two: one ends the run, one the tool

void run_for(double ms) { host::session_run_until(pc::now() + uint64_t(ms * pc::TIMER_HZ / 1000)); }

bool running() { return host::session_state() == host::SessionState::RUNNING; }

std::string upper(std::string s)
{
    for (char& c : s)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Leaves a tool the way the user does, so that picture_copy holds the picture whole.
void bring_to_a_menu()
{
    pc::game_port_set_button(0, false);
    pc::game_port_set_button(1, false);
    run_for(SETTLE_MS);
    const int secondary = tablet.primary_button == 0 ? 1 : 0;
    for (int i = 0; i < MAX_PRESSES && running() && !program.menu_shown; ++i) {
        pc::game_port_set_button(secondary, true);
        run_for(PRESS_MS);
        pc::game_port_set_button(secondary, false);
        run_for(PRESS_MS);
    }
}

// The .PIC file of the folder whose bytes are `file`, or "".
std::string file_holding(const std::string& dir, const std::vector<uint8_t>& file)
{
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
        const std::string name = upper(entry.path().filename().string());
        if (name.size() < 4 || name.compare(name.size() - 4, 4, ".PIC") != 0
            || entry.file_size(ec) != file.size())
            continue;
        std::vector<uint8_t> bytes;
        std::string error;
        if (read_whole_file(entry.path().string(), file.size(), bytes, error) && bytes == file)
            return entry.path().string();
    }
    return "";
}

// Writes `file` under the first free RECOVRnn.PIC: a complete temporary file takes the name
// only if nothing has it yet (a hard link fails on a name taken), so no file is ever
// replaced, not even one that appears meanwhile.
bool claim_new_name(
    const std::string& dir, const std::vector<uint8_t>& file, std::string& path, std::string& error)
{
    std::set<std::string> taken;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
        taken.insert(upper(entry.path().filename().string()));
    const std::string temp
        = (std::filesystem::path(dir) / (".recovery-" + std::to_string(getpid()) + ".PIC")).string();
    if (!write_file_whole(temp, file, error))
        return false;
    for (int n = 1; n <= RECOVERY_MAX_NUMBER; ++n) {
        char name[16];
        std::snprintf(name, sizeof name, "%s%02d.PIC", RECOVERY_PREFIX, n);
        if (taken.count(name))
            continue;
        path = (std::filesystem::path(dir) / name).string();
        if (link(temp.c_str(), path.c_str()) == 0) {
            unlink(temp.c_str());
            return true;
        }
        if (errno == EEXIST)
            continue;
        // A folder without hard links (a FAT stick): the name is made new and written into.
        unlink(temp.c_str());
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
        if (fd < 0 && errno == EEXIST)
            continue;
        const bool written
            = fd >= 0 && write(fd, file.data(), file.size()) == ssize_t(file.size());
        error = path + ": " + std::strerror(errno);
        if (fd >= 0 && close(fd) != 0)
            error = path + ": " + std::strerror(errno);
        else if (written)
            return true;
        if (fd >= 0)
            unlink(path.c_str());
        return false;
    }
    unlink(temp.c_str());
    error = std::string("every name from ") + RECOVERY_PREFIX + "01.PIC to " + RECOVERY_PREFIX
        + "99.PIC is taken";
    return false;
}

} // namespace

Recovery recover_picture(const std::string& disk_dir)
{
    Recovery result;
    // The main menu packs its grid the first time it is drawn: before that the title is up.
    if (running_program != &PAINT_PROGRAM || video.menu_copy_end == 0)
        return result;
    bring_to_a_menu();
    PcPicture picture;
    std::memcpy(picture.page.data(), picture_copy(), PAGE_BYTES);
    picture.palette = raster.picture_palette;
    if (picture_is_blank(picture)) {
        result.kind = Recovery::BLANK;
        return result;
    }
    const std::vector<uint8_t> file = pic_file_bytes(picture, pic_file);
    result.path = file_holding(disk_dir, file);
    if (!result.path.empty()) {
        result.kind = Recovery::ALREADY_SAVED;
        return result;
    }
    result.kind = claim_new_name(disk_dir, file, result.path, result.error) ? Recovery::SAVED
                                                                             : Recovery::FAILED;
    return result;
}

void save_picture_on_close(const char* program_name, const std::string& disk_dir)
{
    const Recovery r = recover_picture(disk_dir);
    const char* closed = "the window was closed with a picture on the easel";
    switch (r.kind) {
    case Recovery::SAVED:
        std::fprintf(stderr, "%s: %s: it is saved as %s\n", program_name, closed, r.path.c_str());
        break;
    case Recovery::ALREADY_SAVED:
        std::fprintf(stderr, "%s: %s, saved already as %s\n", program_name, closed, r.path.c_str());
        break;
    case Recovery::FAILED:
        std::fprintf(stderr, "%s: %s, and it could not be saved: %s\n", program_name, closed,
            r.error.c_str());
        break;
    default:
        break;
    }
}

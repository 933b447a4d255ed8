// The picture saved when the window is closed: the program brought back to a menu by its
// own means, then picture_copy written with the system's codec under a new name.
#include "apps/recovery.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "apps/picture_convert.h"
#include "core/paint/paint_main.h"
#include "core/program/program.h"
#include "display/data_segment.h"
#include "display/raster.h"
#include "display/video.h"
#include "host/session.h"
#include "input/tablet.h"
#include "machine/machine.h"
#include "machine/output_file.h"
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
    // The first RECOVRnn.PIC no file has, whatever its case, claimed whole and never over a
    // file, not even one that appears meanwhile.
    const pc::NumberedPart part { "PIC", file };
    const unsigned n
        = pc::write_numbered_files(disk_dir, RECOVERY_PREFIX, 2, { &part, 1 }, 1, result.error);
    result.kind = n ? Recovery::SAVED : Recovery::FAILED;
    if (n)
        result.path
            = (std::filesystem::path(disk_dir) / pc::numbered_name(RECOVERY_PREFIX, 2, n, "PIC"))
                  .string();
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

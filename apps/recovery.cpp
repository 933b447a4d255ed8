// The picture saved when the window's session ends early: the program brought back to a
// menu by its own means, then picture_copy written with the system's codec under a new
// name, in the disk folder or the first place after it that takes it.
#include "apps/recovery.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "apps/desktop_folders.h"
#include "apps/picture_convert.h"
#include "apps/picture_folder.h"
#include "core/paint/paint_main.h"
#include "core/program/program.h"
#include "display/data_segment.h"
#include "display/raster.h"
#include "display/video.h"
#include "host/exit_codes.h"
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

} // namespace

Recovery recover_picture(const std::string& disk_dir, const std::vector<std::string>& elsewhere)
{
    Recovery result;
    // The main menu packs its grid the first time it is drawn: before that the title is up.
    // A program that has ended (Exit, then DOS) left its picture on purpose.
    if (running_program != &PAINT_PROGRAM || video.menu_copy_end == 0 || !running())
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
    std::vector<std::string> places { disk_dir };
    for (const std::string& place : elsewhere)
        if (std::find(places.begin(), places.end(), place) == places.end())
            places.push_back(place);
    std::string reasons;
    for (const std::string& place : places) {
        result.elsewhere = place != disk_dir;
        std::error_code ec;
        if (result.elsewhere)
            std::filesystem::create_directories(place, ec);
        result.path = folder_file_holding(place, file);
        if (!result.path.empty()) {
            result.kind = Recovery::ALREADY_SAVED;
            return result;
        }
        // The first RECOVRnn.PIC no file has, whatever its case, claimed whole and never over
        // a file, not even one that appears meanwhile.
        const pc::NumberedPart part { "PIC", file };
        std::string error;
        if (const unsigned n
            = pc::write_numbered_files(place, RECOVERY_PREFIX, 2, { &part, 1 }, 1, error)) {
            result.kind = Recovery::SAVED;
            result.path
                = (std::filesystem::path(place) / pc::numbered_name(RECOVERY_PREFIX, 2, n, "PIC"))
                      .string();
            return result;
        }
        if (result.error.empty())
            result.error = error;
        reasons += (reasons.empty() ? "" : "; ") + error;
    }
    result.kind = Recovery::FAILED;
    result.path.clear();
    result.elsewhere = false;
    result.error = reasons;
    return result;
}

int save_picture_on_close(
    const char* program_name, const std::string& disk_dir, const char* what_happened)
{
    const Recovery r = recover_picture(disk_dir, recovery_places_elsewhere());
    const std::string happened = std::string(what_happened) + " with a picture on the easel";
    const char* name = program_name;
    const char* said = happened.c_str();
    switch (r.kind) {
    case Recovery::SAVED:
    case Recovery::ALREADY_SAVED: {
        const char* how = r.kind == Recovery::SAVED ? ": it is saved as" : ", saved already as";
        if (r.elsewhere)
            std::fprintf(stderr, "%s: %s; it could not be saved in the disk folder (%s)%s %s\n",
                name, said, r.error.c_str(), how, r.path.c_str());
        else
            std::fprintf(stderr, "%s: %s%s %s\n", name, said, how, r.path.c_str());
        break;
    }
    case Recovery::FAILED:
        std::fprintf(
            stderr, "%s: %s, and it could not be saved: %s\n", name, said, r.error.c_str());
        break;
    default:
        break;
    }
    return r.kept_where_asked() ? -1 : host::EXIT_PICTURE_ELSEWHERE;
}

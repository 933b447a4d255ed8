// The picture saved when the window's session ends early: the program brought back to a
// menu by its own means, then picture_copy written with the system's codec under a new
// name, in the disk folder or the first place after it that takes it; and the same writing
// for a picture that the browser's page keeps.
#include "apps/recovery.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "apps/picture_convert.h"
#include "apps/picture_folder.h"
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

// Whether the run's own recovered picture lies in `place` and holds what the run wrote there:
// a file the user saved over, or took away, is the run's own no longer.
bool still_own(const OwnRecovery* own, const std::string& place)
{
    if (own == nullptr || own->path.empty()
        || !same_folder(std::filesystem::path(own->path).parent_path().string(), place))
        return false;
    std::vector<uint8_t> there;
    std::string error;
    return read_whole_file(own->path, own->bytes.size(), there, error) && there == own->bytes;
}

} // namespace

Recovery keep_recovered_picture(const PcPicture& picture, const PicFileState& kept,
    const std::vector<std::string>& places, OwnRecovery* own)
{
    Recovery result;
    if (picture_is_blank(picture)) {
        result.kind = Recovery::BLANK;
        return result;
    }
    const std::vector<uint8_t> file = pic_file_bytes(picture, kept);
    std::string reasons;
    for (const std::string& place : places) {
        result.elsewhere = place != places.front();
        std::error_code ec;
        if (result.elsewhere)
            std::filesystem::create_directories(place, ec);
        result.path = folder_file_holding(place, file);
        if (!result.path.empty()) {
            // The run's own file holding it is the picture recovered, not one the user saved.
            const bool own_file = own != nullptr && !own->path.empty() && own->bytes == file
                && std::filesystem::equivalent(own->path, result.path, ec);
            result.kind = own_file ? Recovery::SAVED : Recovery::ALREADY_SAVED;
            return result;
        }
        std::string error;
        if (still_own(own, place)) {
            // The newer picture in place of the run's own, whole or not at all.
            if (pc::write_file_whole(own->path, file, error)) {
                own->bytes = file;
                result.kind = Recovery::SAVED;
                result.path = own->path;
                return result;
            }
        } else {
            // The first RECOVRnn.PIC no file has, whatever its case, claimed whole and never
            // over a file, not even one that appears meanwhile.
            const pc::NumberedPart part { "PIC", file };
            if (const unsigned n
                = pc::write_numbered_files(place, RECOVERY_PREFIX, 2, { &part, 1 }, 1, error)) {
                result.kind = Recovery::SAVED;
                result.path = (std::filesystem::path(place)
                    / pc::numbered_name(RECOVERY_PREFIX, 2, n, "PIC"))
                                  .string();
                if (own != nullptr)
                    *own = { result.path, file };
                return result;
            }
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

Recovery recover_picture(const std::string& disk_dir, const std::vector<std::string>& elsewhere)
{
    // The main menu packs its grid the first time it is drawn: before that the title is up.
    // A program that has ended (Exit, then DOS) left its picture on purpose.
    if (running_program != &PAINT_PROGRAM || video.menu_copy_end == 0 || !running())
        return {};
    bring_to_a_menu();
    PcPicture picture;
    std::memcpy(picture.page.data(), picture_copy(), PAGE_BYTES);
    picture.palette = raster.picture_palette;
    std::vector<std::string> places { disk_dir };
    for (const std::string& place : elsewhere)
        if (std::find(places.begin(), places.end(), place) == places.end())
            places.push_back(place);
    return keep_recovered_picture(picture, pic_file, places);
}

// The picture on the easel kept in the disk folder whenever the page is hidden or left, as
// the desktop keeps it when its window is closed (apps/recovery.h): as RECOVRnn.PIC, the file
// Save Picture would write, never over a file of the user's, and not at all for a blank
// picture or one that a picture of the folder holds already. The page is hidden and shown
// again many times in one session (another tab, another window) and the program goes on
// each time: the picture is taken as it stands without disturbing it (host/easel.h), and
// the file a paint program kept is its own, replaced by the newer picture as long as it
// holds what was kept, so that a session leaves one file however often it is hidden. The
// page writes the file into its storage at once and tells the user where it went.
#include "web/web_recovery.h"

#include <emscripten.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "apps/recovery.h"
#include "host/easel.h"
#include "machine/machine.h"
#include "picfile/picture_file.h"

namespace host {

namespace {

    struct WebRecovery {
        OwnRecovery own; // the file the running paint program kept, if any
        int kind = 0; // what the last keep did, for pictavel_kept_kind
        std::string name; // the last keep's file
        std::string error; // the last keep's reason it failed
    };
    WebRecovery recovery;

} // namespace

void recovery_forget() { recovery.own = {}; }

} // namespace host

using namespace host;

extern "C" {

// Keeps the picture on the easel in the disk folder; pictavel_kept_kind then says what became
// of it (the call lets the program run, which Asyncify's switches return from early, so it
// gives its answer there): 0 nothing to keep (the title, the picture show, a program that
// ended, a blank picture), 1 a picture of the disk holds it already (pictavel_kept_name
// names it), 2 saved as pictavel_kept_name (a new file, or the paint program's own one
// replaced), 3 not saved (pictavel_kept_error says why).
EMSCRIPTEN_KEEPALIVE void pictavel_keep_picture()
{
    recovery.kind = 0;
    recovery.name.clear();
    recovery.error.clear();
    EaselPicture now;
    if (!easel_picture_now(now))
        return;
    PcPicture picture;
    std::memcpy(picture.page.data(), now.page.data(), picture.page.size());
    picture.palette = now.palette;
    PicFileState kept = pic_file;
    std::memcpy(kept.text_block, now.text_block.data(), now.text_block.size());
    std::memcpy(kept.header.reserved_end, now.reserved_end.data(), now.reserved_end.size());
    const Recovery r
        = keep_recovered_picture(picture, kept, { pc::machine_config().disk_dir }, &recovery.own);
    recovery.name = std::filesystem::path(r.path).filename().string();
    recovery.error = r.error;
    switch (r.kind) {
    case Recovery::ALREADY_SAVED:
        recovery.kind = 1;
        break;
    case Recovery::SAVED:
        recovery.kind = 2;
        break;
    case Recovery::FAILED:
        recovery.kind = 3;
        break;
    default:
        break;
    }
}

EMSCRIPTEN_KEEPALIVE int pictavel_kept_kind() { return recovery.kind; }
EMSCRIPTEN_KEEPALIVE const char* pictavel_kept_name() { return recovery.name.c_str(); }
EMSCRIPTEN_KEEPALIVE const char* pictavel_kept_error() { return recovery.error.c_str(); }

} // extern "C"

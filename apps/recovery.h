// Nothing lost on close: when the window's session ends while the paint program has a
// picture on the easel (the user closed the window, a signal asked the program to end, the
// display was lost), the picture is written into the disk folder as RECOVRnn.PIC, the file
// Save Picture would have written, before the program is ended; where the disk folder
// cannot take it, into a place of the user's own. The browser's page keeps the picture the
// same way whenever it is hidden or left, while the program goes on (web/web_recovery.cpp).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "apps/picture_convert.h"
#include "picfile/pic_codec.h"

struct Recovery {
    enum Kind {
        NOTHING_PAINTED, // the title was still up, or the program no longer runs
        BLANK, // the picture is colour 0 throughout
        ALREADY_SAVED, // a .PIC file of the disk folder (or of a place after it) holds it
        SAVED, // written as a new RECOVRnn.PIC
        FAILED, // could not be written anywhere
    };
    Kind kind = NOTHING_PAINTED;
    std::string path; // the file saved, or the file that already holds the picture
    // Why it could not be written in the disk folder (with FAILED, in every place tried).
    std::string error;
    bool elsewhere = false; // `path` is in a place after the disk folder

    // The picture is in a file in the disk folder, or there was nothing to keep.
    bool kept_where_asked() const { return kind != FAILED && !elsewhere; }
};

// RECOVRnn.PIC: eight characters, so that the storage menu can load it by its name (from
// the hundredth on, RECOVR100.PIC, a name the programs do not show: it needs renaming).
constexpr const char* RECOVERY_PREFIX = "RECOVR";

// Called by the host while the paint program's session is parked after the window was
// closed, an end signal came or the display was lost, before the session is ended. The
// picture lies in picture_copy whenever a menu or a panel is shown or the magnified view is
// on, and on the screen (with the crosshair or a tool's preview drawn over it) while a tool
// runs on it. So the program is first let go on for a moment with its buttons up, and then,
// while a tool runs, given presses of the secondary button, its own way back to the menu,
// until a menu is shown: each tool takes its crosshair and preview away and picture mode
// saves the screen into picture_copy, as it does for the user. Then picture_copy, with
// picture_palette and the text block of the last picture read, is written under the first
// RECOVRnn.PIC that no file of the folder has (case aside), whole and never over a file.
// When the disk folder cannot take it (full, removed, read-only), each of `elsewhere` is
// tried in turn, made if missing. Runs in virtual time only, a few hundred milliseconds of
// it.
Recovery recover_picture(
    const std::string& disk_dir, const std::vector<std::string>& elsewhere = {});

// The recovered picture a run wrote, for keep_recovered_picture: a newer picture takes its
// place as long as the file still holds what was written (the user has not saved over it),
// so that a run that keeps its picture again and again leaves one file.
struct OwnRecovery {
    std::string path; // empty: none written yet
    std::vector<uint8_t> bytes;
};

// How the picture is kept, for recover_picture and the browser's page: a blank picture is
// not; one that a .PIC file of a place holds already (under a name DOS can give, any case)
// is not written again (SAVED when that file is `own`'s, ALREADY_SAVED otherwise); else, in the
// first of `places` that takes it, `own`'s file where it is still the run's own and in that place,
// or the first RECOVRnn.PIC no file has (case aside), whole and never over a file, not even one
// that appears meanwhile. `kept` gives the text block and header bytes that Save would carry over.
Recovery keep_recovered_picture(const PcPicture& picture, const PicFileState& kept,
    const std::vector<std::string>& places, OwnRecovery* own = nullptr);

// recover_picture for the end of a window's session, into the disk folder or else the
// places of recovery_places_elsewhere, telling the user on stderr what became of the
// picture: "pictavel: the window was closed with a picture on the easel: it is saved as
// ..." (nothing is said when there was nothing to save). `what_happened` is the window's
// phrase ("ended by SIGTERM"). Returns host::EXIT_PICTURE_ELSEWHERE when the picture could
// not be kept in the disk folder, else -1.
int save_picture_on_close(
    const char* program_name, const std::string& disk_dir, const char* what_happened);

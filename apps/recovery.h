// Nothing lost on close: when the user closes the window while the paint program has a
// picture on the easel, the picture is written into the disk folder as RECOVRnn.PIC, the
// file Save Picture would have written, before the program is ended.
#pragma once

#include <string>

struct Recovery {
    enum Kind {
        NOTHING_PAINTED, // the title was still up: no picture yet
        BLANK, // the picture is colour 0 throughout
        ALREADY_SAVED, // a .PIC file of the disk folder holds exactly this picture
        SAVED, // written as a new RECOVRnn.PIC
        FAILED, // could not be written
    };
    Kind kind = NOTHING_PAINTED;
    std::string path; // the file saved, or the file that already holds the picture
    std::string error; // why it could not be written
};

// RECOVRnn.PIC: eight characters, so that the storage menu can load it by its name (from
// the hundredth on, RECOVR100.PIC, a name the programs do not show: it needs renaming).
constexpr const char* RECOVERY_PREFIX = "RECOVR";

// Called by the host while the paint program's session is parked after the user closed
// the window, before the session is ended. The picture lies in picture_copy whenever a
// menu or a panel is shown or the magnified view is on, and on the screen (with the
// crosshair or a tool's preview drawn over it) while a tool runs on it. So the program
// is first let go on for a moment with its buttons up, and then, while a tool runs, given
// presses of the secondary button, its own way back to the menu, until a menu is shown:
// each tool takes its crosshair and preview away and picture mode saves the screen into
// picture_copy, as it does for the user. Then picture_copy, with picture_palette and the
// text block of the last picture read, is written under the first RECOVRnn.PIC that no
// file of the folder has (case aside), whole and never over a file. Runs in virtual time
// only, a few hundred milliseconds of it.
Recovery recover_picture(const std::string& disk_dir);

// recover_picture for the window's close, telling the user on stderr what became of the
// picture: "pictavel: the window was closed with a picture on the easel: it is saved as
// ..." (nothing is said when there was nothing to save).
void save_picture_on_close(const char* program_name, const std::string& disk_dir);

// Pictures opened the desktop's way in the paint program: files named on its command line or
// dropped on its window (a .PIC file, a screen dump or any PNG) become pictures of the disk
// folder, where the storage menu's index lists them, and one of them goes onto the easel
// (host/easel.h). The picture show's files are apps/show_files.h.
#pragma once

#include <string>
#include <vector>

#include "apps/app_options.h"
#include "host/easel.h"

// How a file became a picture of the disk folder.
struct PlacedPicture {
    enum How {
        IN_FOLDER, // a .PIC file of the folder, under a name the programs can load
        FOUND, // a file of the folder holds the same picture file already
        COPIED, // a .PIC file from elsewhere, copied in under a free name
        CONVERTED, // a PNG or a screen dump, made the .PIC file Save writes for it
    };
    How how = IN_FOLDER;
    std::string path; // the .PIC file in the folder
    std::vector<uint8_t> file; // its bytes
};

// The largest file taken: a PNG of the biggest picture png2pic converts fits well within it.
constexpr uint64_t OPENED_FILE_MAX_BYTES = uint64_t(1) << 30;

// Makes the file `path` a picture of `disk_dir`: a .PIC file (its signature, or the .pic
// extension, and a picture the programs read) stays where it is when it lies in the folder
// under a name they can load, and is copied in otherwise; a screen dump (in the standard
// colours the titles are shown in) and a PNG (reduced to the 16 colours as png2pic reduces
// it) become the .PIC file Save writes for them. Where a .PIC file of the folder holds those
// bytes already, that one is taken; otherwise the new file gets the first free name made
// from the file's own (photo.png becomes PHOTO.PIC, then PHOTO1.PIC), never over a file.
// False with `error` as a short reason for a file that is no such picture or cannot be read
// or written.
bool place_picture(
    const std::string& path, const std::string& disk_dir, PlacedPicture& out, std::string& error);

// The paint program's files: the easel started (a new history), then each file of `files`
// placed into the disk folder of `options` with a line on stderr that says where it went,
// and the first of them put on the easel, to show once the title is touched. Files that
// cannot be placed are named with the reason; the rest are taken. Always true.
bool paint_takes_files(
    const char* app_name, const std::vector<std::string>& files, AppOptions& options);
// A file dropped on the paint program's window: placed as above and put on the easel at the
// program's next rest between changes. Returns what the title says at once: nothing when
// the picture goes onto the easel (its name shows when it is there), else why not.
std::string paint_file_dropped(const std::string& path);

// The paint program's desktop for app_main: its files, the easel's undo keys and notes.
constexpr AppDesktop PAINT_DESKTOP = {
    .take_files = paint_takes_files,
    .undo_key = host::easel_undo_key,
    .file_dropped = paint_file_dropped,
    .take_title_note = host::easel_take_note,
};

// The paint program's --help on FILE arguments.
constexpr const char* PAINT_FILES_HELP
    = "Each FILE (a .PIC picture, a screen dump or any PNG picture) becomes a picture\n"
      "of the disk folder: a .PIC file of another folder is copied in and the others are\n"
      "converted (a PNG as png2pic converts it), each under a free name made from its\n"
      "own; the messages say where each went. Once the title is touched the first one is\n"
      "on the easel, as the storage menu loads it. A file dropped on the window does the\n"
      "same.";

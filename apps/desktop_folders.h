// The folders a desktop program finds for itself: the user's pictures folder as the
// desktop names it, the shipped title pictures beside the installed executable, and what is
// wrong with a folder the user named.
#pragma once

#include <string>
#include <vector>

// The paint program's disk in a window when no --disk is given: PICTAVEL_PICTURES as it
// stands, or Pictavel in the user's pictures folder: XDG_PICTURES_DIR, else the one
// ~/.config/user-dirs.dirs names (a German desktop's Bilder), else ~/Pictures. Made if
// missing; "" with `error` when it cannot be made.
std::string pictures_folder(std::string& error);

// The pictures folder that user-dirs.dirs text names, $HOME expanded; "" when it names none.
std::string pictures_folder_in_user_dirs(const std::string& text, const std::string& home);

// Where a picture goes that the disk folder cannot take when the window's session ends
// (apps/recovery.h), in this order: pictavel in the user's state folder
// ($XDG_STATE_HOME, else ~/.local/state), then the home folder itself. Places that cannot
// be named (no HOME) are left out.
std::vector<std::string> recovery_places_elsewhere();

// What keeps `path` from being a folder to use: "" when it is one, else "no such folder",
// "a file, not a folder", or the system's reason (a folder on the way that may not be
// entered: "Permission denied").
std::string folder_problem(const std::string& path);

// Why nothing can be written into `dir` (a read-only file system, a folder this user may
// not write, a file made there and taken away again that fails): "" when it can be written.
std::string write_problem(const std::string& dir);

// The title pictures that come with the suite: share/pictavel beside the installed
// executable's bin/ folder, or `built_in` (the source tree's assets/ of this build).
std::string shipped_assets_folder(const std::string& built_in);

// The user guide and the other docs: share/doc/pictavel beside the installed executable's
// bin/ folder, or `built_in` (the source tree's docs/).
std::string shipped_docs_folder(const std::string& built_in);

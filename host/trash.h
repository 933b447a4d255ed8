// The desktop's Trash, as the freedesktop.org Trash specification lays it out: a file is
// moved into a trash folder's files/, with an info/NAME.trashinfo beside it that says where
// it came from and when it went, so that a file manager can put it back. The home Trash
// ($XDG_DATA_HOME/Trash) takes files of its own file system; a file of another goes to that
// file system's own Trash at its top ($topdir/.Trash/$uid or $topdir/.Trash-$uid).
#pragma once

#include <ctime>
#include <filesystem>
#include <string>

namespace host {

// Where the Trash of this user is.
struct TrashPlaces {
    std::filesystem::path home_trash; // $XDG_DATA_HOME/Trash, or ~/.local/share/Trash
    unsigned uid = 0; // names the per-volume trash folders
    // The top of the file system a trashed file is on; empty: worked out from the mounts.
    // Tests name a folder of their own here.
    std::filesystem::path volume_top;
};

// The places of the user running the process: XDG_DATA_HOME (else HOME's .local/share)
// and the real user id.
TrashPlaces trash_places_from_environment();

enum class TrashOutcome {
    TRASHED, // the file is in a Trash, with its .trashinfo
    NO_TRASH, // no Trash could take it; the file is where it was
    NOT_MOVED, // the file cannot leave its folder (nor be deleted from it); it is where it was
};

struct TrashResult {
    TrashOutcome outcome = TrashOutcome::NO_TRASH;
    std::filesystem::path trashed_as; // the file inside the Trash's files/, when TRASHED
    std::string problem; // why not, otherwise
};

// Moves the regular file `file` into the Trash, `deleted_at` (local time) as its deletion
// date. A name the Trash holds already gets a number before its extension (HOUSE.2.PIC).
// Where the file's own file system has no Trash to be had and the home Trash is on another,
// the file is copied into the home Trash and then removed.
TrashResult move_to_trash(
    const std::filesystem::path& file, const TrashPlaces& places, const std::tm& deleted_at);

// The top of the file system that `path` (which exists) is on: the highest folder above it
// that is still on the same device.
std::filesystem::path volume_top_of(const std::filesystem::path& path);

// The machine's routine for the files DOS deletes (pc::MachineConfig::put_away_deleted):
// into the Trash of the user running the process. Where no Trash can be had it answers
// false, so that DOS removes the file, after saying so on stderr the first time, in a
// line that starts with the name `trash_notices_for` gave (the executable's).
bool put_away_into_trash(const std::string& host_path);
void trash_notices_for(const char* program);

// A path as a .trashinfo's Path= holds it: every byte but letters, digits, "-._~" and "/"
// written as %XX.
std::string trash_path_escape(const std::string& path);

} // namespace host

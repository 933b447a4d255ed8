// Files made pictures of the disk folder, and the paint program's first one put on the easel.
#include "apps/open_pictures.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "apps/picture_convert.h"
#include "apps/picture_folder.h"
#include "core/paint/paint_main.h"
#include "core/program/program.h"
#include "host/easel.h"
#include "host/headless.h"

namespace fs = std::filesystem;

namespace {

// Tested before the .PIC reader runs, because that reader turns a PNG away with an error. The
// contents decide, so a PNG under another extension is still converted.
constexpr uint8_t PNG_SIGNATURE[8] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n' };

// Where the paint program's pictures go: the disk folder of the run, for drops too.
std::string paint_disk_dir;
// Set together with paint_disk_dir by paint_takes_files, since the drop callback is given only a
// path. The pointer is kept, not the text, so the name must stay valid for as long as files can be
// dropped.
const char* paint_app_name = "pictavel";

bool fail(std::string& error, const std::string& why)
{
    error = why;
    return false;
}

// The line on stderr that says where a picture went.
std::string where_it_went(const std::string& source, const PlacedPicture& p)
{
    const std::string name = fs::path(p.path).filename().string();
    const std::string dir = fs::path(p.path).parent_path().string();
    switch (p.how) {
    case PlacedPicture::IN_FOLDER:
        return source + ": in the disk folder " + dir + " as " + name;
    case PlacedPicture::FOUND:
        return source + ": in the disk folder " + dir + " already, as " + name;
    case PlacedPicture::COPIED:
        return source + ": copied into the disk folder " + dir + " as " + name;
    case PlacedPicture::CONVERTED:
        return source + ": converted into the disk folder " + dir + " as " + name;
    }
    // Each How returns above, so only a value outside the enum gets here.
    return source;
}

} // namespace

// Settles the bytes and how they came about first, then where they go. After a failure `out` may
// be partly filled (a PNG converted but not written leaves its bytes there), so it counts only
// when the result is true.
bool place_picture(
    const std::string& path, const std::string& disk_dir, PlacedPicture& out, std::string& error)
{
    std::vector<uint8_t> bytes;
    std::error_code ec;
    if (!fs::exists(path, ec))
        return fail(error, "no such file");
    // Folders, pipes and devices stop here, before anything tries to read them.
    if (!fs::is_regular_file(path, ec))
        return fail(error, "not a file");
    if (!read_whole_file(path, OPENED_FILE_MAX_BYTES, bytes, error))
        return false;
    const fs::path source(path);
    PcPicture picture;
    // The size is tested first, since std::equal would otherwise read past the end of a file
    // shorter than the signature.
    if (bytes.size() >= sizeof PNG_SIGNATURE
        && std::equal(std::begin(PNG_SIGNATURE), std::end(PNG_SIGNATURE), bytes.begin())) {
        if (!picture_from_png(bytes, {}, picture, error))
            return false;
        // Provisional: the search below changes it to FOUND when the folder has these bytes
        // already, as when photo.png is opened again and the PHOTO.PIC made from it is still there
        // unchanged.
        out.how = PlacedPicture::CONVERTED;
        out.file = pic_file_bytes(picture);
    } else {
        PictureFileKind kind = PictureFileKind::PIC;
        const bool signed_pic
            = bytes.size() >= 4 && std::memcmp(bytes.data(), PIC_SIGNATURE, 4) == 0;
        // A .PIC file is known by the signature Save writes or by its name: the reader
        // tests neither, so that other files could pass for one.
        const bool named_pic = is_pic_file_name(source.filename().string());
        std::string why;
        // The reader's reason is added only for a file that claims to be a .PIC: a damaged CAT.PIC
        // is told what is wrong with it, a stray notes.txt only that it is no picture.
        if (!read_picture_file(bytes, picture, why, &kind)
            || (kind == PictureFileKind::PIC && !signed_pic && !named_pic))
            return fail(error,
                "not a picture the suite opens (a .PIC file, a screen dump or a PNG)"
                    + (signed_pic || named_pic ? ": " + why : std::string()));
        if (kind == PictureFileKind::SCREEN_DUMP) {
            out.how = PlacedPicture::CONVERTED;
            out.file = pic_file_bytes(picture);
        } else {
            // The file as it stands, text block and header bytes too.
            out.how = PlacedPicture::COPIED;
            out.file = std::move(bytes);
            std::string name;
            // Only the result of dos_file_name counts here; the name it gives is not used. A file
            // of the folder that fails this test goes on to the search and the copy below.
            if (same_folder(source.parent_path().string(), disk_dir)
                && dos_file_name(source.filename().string(), name)) {
                // Returns before the search, so the file the user named is the one taken even if
                // another in the folder has the same bytes.
                out.how = PlacedPicture::IN_FOLDER;
                out.path = path;
                return true;
            }
        }
    }
    if (std::string found = folder_file_holding(disk_dir, out.file); !found.empty()) {
        out.how = PlacedPicture::FOUND;
        out.path = found;
        return true;
    }
    // The name keeps only letters, digits, - and _, in capitals and cut to eight: "my holiday.png"
    // asks for MYHOLIDA. An empty path back means the write failed, with the reason in `error`.
    out.path
        = write_new_picture(disk_dir, program_name_for(source.stem().string()), out.file, error);
    return !out.path.empty();
}

bool paint_takes_files(
    const char* app_name, const std::vector<std::string>& files, AppOptions& options)
{
    host::easel_start();
    paint_app_name = app_name;
    paint_disk_dir = options.machine.disk_dir;
    int placed = 0;
    PlacedPicture first;
    for (const std::string& f : files) {
        PlacedPicture p;
        std::string error;
        if (!place_picture(f, paint_disk_dir, p, error)) {
            std::fprintf(stderr, "%s: %s: not opened: %s\n", app_name,
                host::message_text(f).c_str(), host::message_text(error).c_str());
            continue;
        }
        std::fprintf(stderr, "%s: %s\n", app_name, host::message_text(where_it_went(f, p)).c_str());
        // Counts only files that were placed: if the first named fails, the second becomes
        // `first`. The move comes after the message, which still needs the path.
        if (placed++ == 0)
            first = std::move(p);
    }
    if (placed > 0) {
        // Three files placed give "PHOTO.PIC, and 2 more in the disk folder".
        std::string note = fs::path(first.path).filename().string();
        if (placed > 1)
            note += ", and " + std::to_string(placed - 1) + " more in the disk folder";
        host::easel_open(std::move(first.file), note);
    }
    return true;
}

std::string paint_file_dropped(const std::string& path)
{
    // The suite's launcher keeps this same callback while the picture show runs, so the running
    // program is checked before anything is written to the disk folder.
    if (running_program != &PAINT_PROGRAM)
        return "the picture show opens no files: drop them on the paint program";
    PlacedPicture p;
    std::string error;
    if (!place_picture(path, paint_disk_dir, p, error)) {
        std::fprintf(stderr, "%s: %s: not opened: %s\n", paint_app_name,
            host::message_text(path).c_str(), host::message_text(error).c_str());
        return fs::path(path).filename().string() + " not opened: " + error;
    }
    std::fprintf(
        stderr, "%s: %s\n", paint_app_name, host::message_text(where_it_went(path, p)).c_str());
    host::easel_open(std::move(p.file), fs::path(p.path).filename().string());
    return "";
}

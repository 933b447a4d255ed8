// Saving and loading .PIC pictures through the DOS layer, shared by both programs: the
// header buffer and text block kept for the whole run, write_picture and read_picture with
// every failure shown on the message line. The format itself is picfile/pic_codec.
#pragma once

#include <cstdint>

#include "picfile/pic_codec.h"

// The header buffer and text block: they pass from the last picture read to the next one
// written.
extern PicFileState pic_file;

// The message line's texts of this format's own failures.
constexpr const char* PREMATURE_END_TEXT = "Premature End of File";
constexpr const char* TOO_BIG_TEXT = "Picture too Big";
constexpr const char* DECOMPRESSION_ERROR_TEXT = "Decompression Error on ";
constexpr const char* NO_ROOM_TEXT = "Not Enough Room for Picture";

// Save Picture, once the name has been entered and replacing an existing file confirmed:
// creates the file, puts the picture on the screen, chooses the method, and writes header,
// text block and body. A refused create, a short write or a failed close shows its message
// (the storage menu shown again first once the picture was on the screen); the earlier
// file of that name stays as it was, since the disk replaces a file only when the new one
// is closed complete. On success the click sounds and resume_picture is set, so the
// picture is shown. picture_copy holds the picture again on every way out.
void write_picture(const char* name);
// Load Picture, a touch in the disk index and each picture of a show: reads `name` (with
// its extension) onto the screen and into picture_copy. The palette comes into
// picture_palette as soon as the header is read, also when a later step fails. Every
// failure shows its message, after the running program's menu screen is shown again where
// the screen had changed (in the show program before every message); a refused header or a
// short file keeps the previous picture, a body that runs out clears picture_copy to colour
// 0. On success the paint program clicks, and resume_picture is set.
void read_picture(const char* name);

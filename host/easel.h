// The paint program's easel as the desktop sees it: the picture (its page, its palette, and
// the text block and header bytes that the next save carries over) taken into an undo history
// at the program's rests between two changes, put back by the undo keys, and replaced by a
// picture opened from outside. It reaches the program only through the desktop hook
// (core/program/program.h), on the program thread; the window and the headless runner hand
// it the undo keys in their turn among the user's input, while the program is parked.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "display/raster.h"
#include "picfile/pic_codec.h"

namespace host {

// Changes that can be undone; the oldest go first.
constexpr int UNDO_STEPS = 50;

// What a change changes, and an undo puts back: what the next save would write.
struct EaselPicture {
    std::array<uint8_t, RAW_BODY_BYTES> page {}; // laid out like video memory
    Palette palette {};
    std::array<uint8_t, TEXT_BLOCK_MAX_BYTES> text_block {};
    std::array<uint8_t, 2> reserved_end {}; // header bytes 36 and 37
};

// Gives the paint program the easel's routines as its desktop hook, with an empty history and
// nothing asked: before a paint program's session starts, and again whenever the paint
// program starts anew (the launcher), since its picture then starts blank.
void easel_start();
// Takes the routines away again: the program runs as if there had been none.
void easel_stop();

// Ctrl+Z (`redo` false), Ctrl+Y or Ctrl+Shift+Z (`redo` true), while the program is parked.
// True when the easel takes it: it is done at the paint program's next rest between changes,
// at once where the program waits between changes (on the main menu, or on the picture for a
// tool's first press), after the change when a stroke, a fan or a fill is under way; anywhere
// else (a shape half placed, another menu or a dialog, the title) it does nothing. False when
// the key belongs to the program: in a typing run of Text it types its glyph, and the picture
// show takes it as the key it is.
bool easel_undo_key(bool redo);

// The bytes of a .PIC file, put on the easel at the paint program's next rest between changes
// as the storage menu's Load puts it: the picture, the palette as its header gives it, and its
// text block and header bytes kept for the next save; a change of its own, undone like any
// other, with the click of a picture read. On the main menu the picture is then shown, as
// Load shows it. `note` is what the window's title says once it is there ("HOUSE.PIC").
void easel_open(std::vector<uint8_t> file, std::string note);

// What the window's title should say of the turns since the last call: "undone", "redone" or
// an opened picture's note, the last of them; empty when nothing was done (an undo key with
// nothing to undo says nothing).
std::string easel_take_note();

// The picture on the easel as it stands, for a frontend that keeps a copy of it while the
// program goes on (the browser's page, when it is hidden or left); called while the program
// is parked, and nothing the user sees or does changes. Where the program waits between
// changes it is let run on for a moment, until its next poll takes a turn in which the
// picture is whole and nothing is drawn over it (a few milliseconds of virtual time, no
// more than PICTURE_TURN_MS). On a menu or dialog it is the picture under it. While a change
// is under way (a stroke with the button down, a shape half placed, a typing run, a fill) it
// is the picture before that change: the picture of every change completed. False when
// there is no picture: not the paint program, its title still up, or it has ended.
constexpr double PICTURE_TURN_MS = 50;
bool easel_picture_now(EaselPicture& out);

// How many changes can be undone and redone now, for tests.
int easel_undo_steps();
int easel_redo_steps();

} // namespace host

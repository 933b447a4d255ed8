// Running a show: the pictures of the show list full-screen, one after another, each for the
// display time counted on the DOS clock's seconds, round and round until Esc or the right
// tablet button. A key or the left button goes on to the next picture at once.
#pragma once

#include <cstdint>

#include "ui/panel.h"

constexpr uint16_t INSTRUCTION_SECONDS = 10;
// A left button held down goes on to the next picture this often, in hundredths of a second
// of the DOS clock: about the pace at which a diskette gave one picture after another, so that
// each picture is seen whole before the next (read from a disk folder, a picture takes a
// millisecond, and a held button would otherwise race through the list).
constexpr uint16_t HELD_BUTTON_HUNDREDTHS = 70;

// The Run entry's handler (keys R, r). With an empty list "No Pictures in Show" on the
// message line, and back to the menu. Otherwise the instruction page for about ten seconds
// (a key or the left button ends it early; Esc or the right button go back to the menu),
// then the show, each picture read over the last one. A picture that cannot be read shows
// its message over the menu screen and the show goes on. Ends with resume_picture set, so
// that the menu screen is drawn anew.
void run_show(PanelRecord& button);
// Waits for n changes of the DOS clock's seconds (between n - 1 and n seconds; none for
// n = 0). Returns 1 as soon as a key (taken as an EVENT_KEY event) or a tablet button ends
// the wait; otherwise the answer of a last look for a key or a button, 0 when there is none.
// A left button that is already down when the wait begins (the press that ended the last
// wait, or answered a message) ends it only once it has been let go and pressed again, or
// once it has been held for HELD_BUTTON_HUNDREDTHS since the wait began: one press goes on
// by one picture, and a held button at a diskette's pace.
uint16_t wait_seconds(uint16_t n);
// The seconds of the DOS time of day (interrupt 21h function 2Ch), 0 to 59.
uint16_t read_seconds();
// The DOS time of day within its minute, in hundredths of a second: 0 to 5,999.
uint16_t read_minute_hundredths();

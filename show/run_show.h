// Running a show: the pictures of the show list full-screen, one after another, each for the
// display time counted on the DOS clock's seconds, round and round until Esc or the right
// tablet button. A key or the left button goes on to the next picture at once.
#pragma once

#include <cstdint>

#include "ui/panel.h"

constexpr uint16_t INSTRUCTION_SECONDS = 10;

// The Run entry's handler (keys R, r). With an empty list "No Pictures in Show" on the
// message line, and back to the menu. Otherwise the instruction page for about ten seconds
// (a key or the left button ends it early; Esc or the right button go back to the menu),
// then the show, each picture read over the last one. A picture that cannot be read shows
// its message over the menu screen and the show goes on. Ends with resume_picture set, so
// that the menu screen is drawn anew.
void run_show(PanelRecord& button);
// Waits for n changes of the DOS clock's seconds (between n - 1 and n seconds; none for
// n = 0). Returns 1 as soon as a key (taken as an EVENT_KEY event) or a held tablet button
// ends the wait; otherwise the answer of a last look for a key or a button, 0 when there is
// none.
uint16_t wait_seconds(uint16_t n);
// The seconds of the DOS time of day (interrupt 21h function 2Ch), 0 to 59.
uint16_t read_seconds();

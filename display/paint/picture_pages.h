// The paint program's picture mode switches the page at the start and the end of each pass:
// the picture (or the magnified view) onto the screen before the tool runs, and the screen
// back into picture_copy after it. Paint-only: the show program has no picture mode.
#pragma once

// Start of each picture-mode pass: the plain schedule, then the picture (or, with
// zoom_setting on, the magnified view) put back if the screen does not show it (menu_stale,
// or zoom_setting changed since the display was built). Otherwise only zoom_active follows
// zoom_setting.
void show_picture();
// After a tool returns: the screen saved into picture_copy (not from the magnified view)
// and the active drawing modifiers cleared.
void leave_picture();

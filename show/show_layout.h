// The show menu screen's rows, where the menu, the show list and the actions draw and look
// for touches: a header of its own, so that the list and the show take the layout without
// the menu, which stands above them.
#pragma once

#include <cstdint>

// clang-format off
// Rows of the show menu screen; text lines are 10 rows high.
constexpr int16_t ENTRIES_Y = 20;        // Run and Insert, then Set Display Time and Delete
constexpr int16_t ENTRIES_END_Y = 40;
constexpr int16_t DISPLAY_TIME_Y = 40;   // "Display Time:     seconds"
constexpr int16_t WORK_AREA_Y = 60;      // the disk index or the column of digits, to 109
constexpr int16_t WORK_AREA_END_Y = 110;
constexpr int16_t LIST_HEADING_Y = 110;  // "PICTURE SHOW LIST"
constexpr int16_t LIST_Y = 120;          // the list grid, 4 rows to 159
constexpr int16_t LIST_END_Y = 160;
constexpr int16_t PROMPT_Y = 170;        // the actions' prompts and the message line
constexpr int16_t EXIT_LINE_Y = 190;     // "Press ESC key to exit the Picture Show", to 198
constexpr int16_t EXIT_LINE_END_Y = 199;
// clang-format on

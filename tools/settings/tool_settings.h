// The user's choices on the paint program's main menu: the current tool, the current
// pattern and the settings of the drawing modifiers. They last for the whole run. The
// lowest of the paint program's own libraries, so that every paint-only part may read them;
// the tool menu that changes them is tools/tool_menu.h.
#pragma once

#include <cstdint>

struct PanelRecord;

// Flags are bytes: 0 off, 0xFF on. Each setting is copied into its active copy when a tool
// starts (picture mode) and the copy is cleared when the tool returns.
struct ToolState {
    PanelRecord* current_tool = nullptr; // the row picture_mode runs; Draw at start
    uint8_t current_pattern = 15; // pattern_table entry drawing paints with
    uint8_t points_mode = 0; // Point leaves a dot at every position passed
    uint8_t spray_setting = 0; // copied into spray_active
    uint8_t mirror_setting = 0; // MIRROR_* bits, copied into mirror_active
    uint8_t zoom_setting = 0; // the magnified display; becomes zoom_active when it is built
    char point_label[7] = "Point "; // its sixth character is 's' in points mode
};
extern ToolState tools;

// The line editor and the file-name prompt.
#include "ui/paint/name_entry.h"

#include "draw/brush.h"
#include "input/keyboard.h"
#include "input/pointer.h"
#include "input/tablet.h"
#include "ui/confirmation.h"
#include "ui/strings.h"
#include "ui/text.h"

namespace {

constexpr int16_t CELL_WIDTH = 8;
constexpr uint8_t FIRST_TYPED_CHARACTER = 0x21; // Space and the control keys are not typed

void draw_one(int16_t x, int16_t y, char c, uint16_t colour)
{
    const char text[2] = { c, 0 };
    draw_string(x, y, text, colour);
}

} // namespace

int16_t edit_line(int16_t x, int16_t y, char* buffer, int16_t max_length, uint16_t colour)
{
    const uint16_t saved_brush = brush.active_brush;
    brush.active_brush = ENTRY_CURSOR;
    int16_t n = 0;
    for (;;) {
        buffer[n] = 0;
        pointer.x = int16_t(x + CELL_WIDTH * n);
        pointer.y = y;
        crosshair_show();
        const uint16_t key = wait_key();
        crosshair_hide();
        if (key == KEY_ENTER || key == KEY_CANCEL) {
            brush.active_brush = saved_brush;
            return key == KEY_ENTER ? n : int16_t(-1);
        }
        if (key == KEY_BACKSPACE) {
            if (n > 0) {
                --n;
                draw_one(int16_t(x + CELL_WIDTH * n), y, buffer[n], 0);
            }
        } else if (key == KEY_CTRL_X) {
            draw_string(x, y, buffer, 0);
            n = 0;
        } else if (key >= FIRST_TYPED_CHARACTER) {
            if (n < max_length) {
                buffer[n] = char(key);
                buffer[n + 1] = 0;
                draw_one(int16_t(x + CELL_WIDTH * n), y, char(key), colour);
                ++n;
            } else {
                error_tone();
            }
        }
    }
}

int16_t enter_file_name(char* buffer)
{
    draw_string(60, 138, "Enter File Name", 1);
    draw_string(60, 148, ">", 2);
    draw_string(180, 148, "<", 2);
    draw_string(60, 168, "Use Keyboard", 1);
    // The touch that chose the menu entry must not cancel the entry at once.
    while (any_button_down()) { }
    const int16_t result = edit_line(68, 148, buffer, NAME_MAX_TYPED, 3);
    clear_rows(168, 176);
    if (result <= 0)
        return result;
    // A typed extension is replaced and a longer name cut; a drive prefix counts as name.
    int i = 0;
    while (i < NAME_MAX_KEPT && buffer[i] != 0 && buffer[i] != '.')
        ++i;
    string_copy(buffer + i, PICTURE_EXTENSION);
    return int16_t(result + 4);
}

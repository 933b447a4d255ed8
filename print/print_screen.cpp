// The Print command and the print itself: the picture read back from the screen, pixel by
// pixel, into print lines of three dot planes, and the bytes handed to the BIOS printer
// service one at a time.
#include "print/print_screen.h"

#include "display/raster.h"
#include "display/video.h"
#include "draw/pixel.h"
#include "input/keyboard.h"
#include "input/tablet.h"
#include "ui/confirmation.h"

namespace {

constexpr uint8_t PRINTER_SERVICE = 0x17;
constexpr uint16_t FIRST_PRINTER = 0;

// The closing line: 243 zero bytes, where a print line has its command.
constexpr uint8_t CLOSING_LINE[PRINT_LINE_BYTES] = {};

// The print line of raster line 2y + lower: for each pixel of screen row y, its left and
// right dot in every plane whose mask has the bit of the pixel's hardware colour.
void make_print_line(int16_t y, int lower, uint8_t (&line)[PRINT_LINE_BYTES])
{
    for (int i = 0; i < PRINT_COMMAND_BYTES; ++i)
        line[i] = PRINT_COMMAND[i];
    for (int i = PRINT_COMMAND_BYTES; i < PRINT_LINE_BYTES; ++i)
        line[i] = 0;
    draw.cur_y = y;
    for (int16_t x = 0; x < pc::SCREEN_WIDTH; ++x) {
        draw.cur_x = x;
        // The masks go by what the pixel shows, so the palette decides the print.
        const int h = (*current_palette)[get_pixel()] & 15;
        for (int side = 0; side < 2; ++side) {
            const int dot = 2 * x + side;
            const uint8_t bit = uint8_t(0x80 >> (dot & 7));
            for (int plane = 0; plane < PRINT_PLANE_COUNT; ++plane)
                if ((DOT_TABLE[lower][side][plane] >> h) & 1)
                    line[PRINT_COMMAND_BYTES + plane * PRINT_PLANE_BYTES + (dot >> 3)] |= bit;
        }
    }
}

} // namespace

uint8_t printer_status()
{
    pc::Registers r;
    r.ax = 0x0200;
    r.dx = FIRST_PRINTER;
    pc::interrupt(PRINTER_SERVICE, r);
    return r.ah();
}

uint8_t printer_send(uint16_t count, const uint8_t* bytes)
{
    for (uint16_t i = 0; i < count; ++i) {
        pc::Registers r;
        r.ax = bytes[i]; // AH 0: print the character in AL
        r.dx = FIRST_PRINTER;
        pc::interrupt(PRINTER_SERVICE, r);
        const uint8_t failure = r.ah() & PRINTER_FAILURE_MASK;
        if (failure != 0)
            return failure;
    }
    return 0;
}

void print_picture()
{
    uint8_t line[PRINT_LINE_BYTES];
    for (int16_t y = 0; y < pc::SCREEN_HEIGHT; ++y) {
        // Once per row, so a stopped print always ends on whole picture rows.
        if (key_or_button())
            break;
        for (int lower = 0; lower < 2; ++lower) {
            make_print_line(y, lower, line);
            if (printer_send(PRINT_LINE_BYTES, line) != 0) {
                error_tone();
                return;
            }
        }
    }
    // The closing line can fail like any other; the user hears it as a failed print.
    if (printer_send(PRINT_LINE_BYTES, CLOSING_LINE) != 0)
        error_tone();
}

void print_command(PanelRecord&)
{
    if (printer_status() & PRINTER_NOT_READY_MASK) {
        error_tone();
        return;
    }
    if (!ask_confirmation("- PRINT SCREEN -", "Print"))
        return;
    // A touch on YES is still held: it would stop the print at its first row.
    while (any_button_down()) { }
    enter_picture_display();
    print_picture();
    save_screen();
}

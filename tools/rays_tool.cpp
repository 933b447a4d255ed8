// Rays: a press fixes the centre, a second press places the first ray, and while the button
// stays down a ray goes from the centre to every position the pointer reports.
#include "draw/line.h"
#include "input/pointer.h"
#include "input/tablet.h"
#include "tools/rubber_band.h"
#include "tools/tool_menu.h"

void rays_tool(PanelRecord&)
{
    while (wait_press()) {
        rubber_band(draw_segment, 1, 1);
        if (pointer.event != EVENT_PRESSED)
            continue;
        // The fan ends when the button is let go (or the secondary one pressed); the next
        // press starts a new centre. A key in the fan is dropped: its low bits are 0 as well.
        do {
            track_pointer(0);
            draw_line(band.anchor_x, band.anchor_y, pointer.x, pointer.y);
            pointer.prev_x = pointer.x;
            pointer.prev_y = pointer.y;
        } while ((pointer.event & 7) == 0);
    }
}

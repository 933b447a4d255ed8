// The rubber band's loop: the preview is drawn, taken away with a second drawing and drawn
// again at the new pointer position, until a press commits the shape or a key cancels it.
#include "tools/rubber_band.h"

#include "display/video.h"
#include "draw/pixel.h"
#include "input/pointer.h"
#include "input/tablet.h"

RubberBand band;

namespace {

void draw_band(ShapeRoutine shape)
{
    draw.cur_x = band.anchor_x;
    draw.cur_y = band.anchor_y;
    draw.end_x = band.end_x;
    draw.end_y = band.end_y;
    shape();
}

} // namespace

void rubber_band(ShapeRoutine shape, uint16_t show_crosshair, uint16_t commit)
{
    draw.xor_mode = 1;
    band.anchor_x = band.end_x = pointer.x;
    band.anchor_y = band.end_y = pointer.y;
    draw_band(shape);
    const uint16_t how = show_crosshair ? WAIT_CHANGE : WAIT_CHANGE | WAIT_NO_CROSSHAIR;
    while (tool_wait(how) && pointer.event != EVENT_PRESSED) {
        // A move, or the button held, let go or up: the preview follows the pointer whether
        // or not the button is down. While the view is magnified, XOR reaches only the view,
        // and the move that redrew the view took the old preview away.
        if (!video.zoom_active)
            draw_band(shape);
        band.end_x = pointer.x;
        band.end_y = pointer.y;
        draw_band(shape);
        if (!show_crosshair) {
            pointer.prev_x = pointer.x;
            pointer.prev_y = pointer.y;
        }
    }
    // A press, a key or the secondary button: the preview goes first.
    if (!video.zoom_active)
        draw_band(shape);
    else if (!show_crosshair)
        zoom_follow();
    draw.xor_mode = 0;
    if (pointer.event == EVENT_PRESSED) {
        band.end_x = pointer.x;
        band.end_y = pointer.y;
        if (commit)
            draw_band(shape);
        return;
    }
    make_space_event(); // a typed key is dropped: it cancelled the shape
}

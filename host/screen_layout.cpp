// The screen's layout and its pixels, nearest-neighbour scaled: each window column shows the
// picture column under its left edge, each window row the line under its top edge.
#include "host/screen_layout.h"

#include <algorithm>
#include <cstring>

namespace host {

namespace {

    // The border's size in window pixels around a picture of w x h window pixels.
    struct Border {
        int side = 0, top = 0, bottom = 0;
    };

    Border border_for(int w, int h, bool border)
    {
        if (!border)
            return {};
        return { w * BORDER_SIDE_PIXELS / PICTURE_W, h * BORDER_TOP_LINES / PICTURE_H,
            h * BORDER_BOTTOM_LINES / PICTURE_H };
    }

    // The largest picture size along one axis whose border still fits in `room`; `with_border`
    // grows with the size, so it is found from an estimate by steps.
    template <typename Grown> int largest_fitting(int room, int estimate, Grown with_border)
    {
        int size = std::max(0, estimate);
        while (size > 0 && with_border(size) > room)
            --size;
        while (with_border(size + 1) <= room)
            ++size;
        return size;
    }

} // namespace

ScreenLayout screen_layout(int window_w, int window_h, const ScreenOptions& options)
{
    const int shown_h = options.square_pixels ? PICTURE_H : MONITOR_H;
    const int framed_w = options.border ? PICTURE_W + 2 * BORDER_SIDE_PIXELS : PICTURE_W;
    const int framed_h = options.border ? SHOWN_LINES : PICTURE_H;
    const int room_w = largest_fitting(window_w, int(int64_t(window_w) * PICTURE_W / framed_w),
        [&](int w) { return w + 2 * border_for(w, 0, options.border).side; });
    const int room_h
        = largest_fitting(window_h, int(int64_t(window_h) * PICTURE_H / framed_h), [&](int h) {
              const Border b = border_for(0, h, options.border);
              return b.top + h + b.bottom;
          });
    ScreenLayout layout;
    PictureRect& p = layout.picture;
    // The largest w x h with w : h = 320 : shown_h in the room left by the border.
    if (int64_t(room_w) * shown_h <= int64_t(room_h) * PICTURE_W) {
        p.w = room_w;
        p.h = int(int64_t(room_w) * shown_h / PICTURE_W);
    } else {
        p.h = room_h;
        p.w = int(int64_t(room_h) * PICTURE_W / shown_h);
    }
    const Border b = border_for(p.w, p.h, options.border);
    PictureRect& s = layout.screen;
    s.w = b.side + p.w + b.side;
    s.h = b.top + p.h + b.bottom;
    s.x = (window_w - s.w) / 2;
    s.y = (window_h - s.h) / 2;
    p.x = s.x + b.side;
    p.y = s.y + b.top;
    return layout;
}

PictureRect window_default_size(int scale, const ScreenOptions& options)
{
    const int w = PICTURE_W * scale;
    const int h = (options.square_pixels ? PICTURE_H : MONITOR_H) * scale;
    const Border b = border_for(w, h, options.border);
    return { 0, 0, b.side + w + b.side, b.top + h + b.bottom };
}

int window_fitting_scale(
    int area_w, int area_h, int frame_w, int frame_h, const ScreenOptions& options)
{
    int scale = WINDOW_MAX_SCALE;
    for (; scale > 1; --scale) {
        const PictureRect size = window_default_size(scale, options);
        if (size.w + frame_w <= area_w && size.h + frame_h <= area_h)
            break;
    }
    return scale;
}

void picture_position(const PictureRect& rect, int window_x, int window_y, double& x, double& y)
{
    if (rect.w <= 0 || rect.h <= 0) {
        x = y = 0;
        return;
    }
    x = std::clamp((window_x - rect.x + 0.5) * PICTURE_W / rect.w, 0.0, PICTURE_W - 0.5);
    y = std::clamp((window_y - rect.y + 0.5) * PICTURE_H / rect.h, 0.0, PICTURE_H - 0.5);
}

ScreenRow screen_row(const ScreenLayout& layout, int row)
{
    const int top = layout.picture.y - layout.screen.y;
    const int below = row - top - layout.picture.h;
    if (row < top)
        return { int(pc::RETRACE_END_LINE) + row * BORDER_TOP_LINES / top, false };
    if (below < 0)
        return { (row - top) * PICTURE_H / layout.picture.h, true };
    const int bottom = layout.screen.h - top - layout.picture.h;
    return { PICTURE_H + below * BORDER_BOTTOM_LINES / bottom, false };
}

void screen_row_pixels(const pc::Frame& frame, const ScreenLayout& layout, int row, uint8_t* rgb)
{
    screen_row_pixels(frame, layout, row, rgb, 0, layout.screen.w);
}

void screen_row_pixels(
    const pc::Frame& frame, const ScreenLayout& layout, int row, uint8_t* rgb, int first, int end)
{
    const ScreenRow r = screen_row(layout, row);
    const uint8_t* border = frame.border[r.line];
    const int left = layout.picture.x - layout.screen.x;
    for (int x = std::max(0, first); x < std::min(end, layout.screen.w); ++x) {
        const int column = x - left;
        const bool on_picture = r.picture && column >= 0 && column < layout.picture.w;
        std::memcpy(rgb + 3 * x,
            on_picture ? frame.rgb[r.line][column * PICTURE_W / layout.picture.w] : border, 3);
    }
}

void screen_columns(const ScreenLayout& layout, int first_x, int end_x, int& first, int& end)
{
    // Screen column c of the picture shows picture column c * 320 / w: picture column p is
    // shown from ceil(p * w / 320) on.
    const int w = layout.picture.w;
    const int left = layout.picture.x - layout.screen.x;
    first = left + (first_x * w + PICTURE_W - 1) / PICTURE_W;
    end = left + (end_x * w + PICTURE_W - 1) / PICTURE_W;
}

void render_screen(const pc::Frame& frame, const ScreenLayout& layout, RgbImage& out)
{
    out.width = layout.screen.w;
    out.height = layout.screen.h;
    out.rgb.assign(size_t(out.width) * size_t(out.height) * 3, 0);
    for (int y = 0; y < out.height; ++y)
        screen_row_pixels(frame, layout, y, out.rgb.data() + size_t(y) * size_t(out.width) * 3);
}

} // namespace host

// The starting calibration scales a count c to ((c - minimum - margin) limited to 0..span)
// * factor div divisor, limited to the picture. Each pixel owns a run of three or four
// counts; a spot in the middle of the run keeps the pixel however the count is rounded,
// and with an overhead a tick off.
#include "host/tablet_map.h"

#include <algorithm>
#include <cmath>

namespace host {

namespace {

    constexpr int COUNT_OFFSET = CALIBRATION_MINIMUM + CALIBRATION_MARGIN;

    int scaled(int count, int divisor, int max)
    {
        int v = std::clamp(count - COUNT_OFFSET, 0, CALIBRATION_SPAN);
        return std::min(v * CALIBRATION_FACTOR / divisor, max);
    }

    double spot(int pixel, int divisor, int max)
    {
        pixel = std::clamp(pixel, 0, max);
        if (pixel == 0)
            return CALIBRATION_MINIMUM - READ_AXIS_OVERHEAD_TICKS;
        if (pixel == max)
            return CALIBRATION_MAXIMUM - READ_AXIS_OVERHEAD_TICKS;
        // First and last scaled value v with v * factor div divisor == pixel.
        int first = (pixel * divisor + CALIBRATION_FACTOR - 1) / CALIBRATION_FACTOR;
        int last
            = std::min(((pixel + 1) * divisor + CALIBRATION_FACTOR - 1) / CALIBRATION_FACTOR - 1,
                CALIBRATION_SPAN);
        return COUNT_OFFSET + (first + last) / 2.0 - READ_AXIS_OVERHEAD_TICKS;
    }

    int pixel_of(double duration_ticks, int divisor, int max)
    {
        return scaled(int(std::ceil(duration_ticks) + READ_AXIS_OVERHEAD_TICKS), divisor, max);
    }

} // namespace

double tablet_spot_x(int x) { return spot(x, CALIBRATION_DIVISOR_X, PICTURE_MAX_X); }

double tablet_spot_y(int y) { return spot(y, CALIBRATION_DIVISOR_Y, PICTURE_MAX_Y); }

double tablet_spot_at_x(double x)
{
    return tablet_spot_x(int(std::floor(std::clamp(x, 0.0, double(PICTURE_MAX_X)))));
}

double tablet_spot_at_y(double y)
{
    return tablet_spot_y(int(std::floor(std::clamp(y, 0.0, double(PICTURE_MAX_Y)))));
}

int tablet_pixel_x(double duration_ticks)
{
    return pixel_of(duration_ticks, CALIBRATION_DIVISOR_X, PICTURE_MAX_X);
}

int tablet_pixel_y(double duration_ticks)
{
    return pixel_of(duration_ticks, CALIBRATION_DIVISOR_Y, PICTURE_MAX_Y);
}

} // namespace host

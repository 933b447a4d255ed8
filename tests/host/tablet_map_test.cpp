// The tablet spot of each pixel reads, through the paint program's starting calibration,
// as exactly that pixel, with room to spare for a tick of error either way.
#include "host/tablet_map.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// What read_axis counts for a one-shot of `duration` ticks, and what the starting
// calibration makes of that count (minimum 200, margin 18, span 1,164, factor 28).
int count_for(double duration)
{
    return int(std::ceil(duration)) + int(host::READ_AXIS_OVERHEAD_TICKS);
}

int calibrated(int count, int divisor, int max)
{
    int v = std::clamp(count - 200 - 18, 0, 1'164);
    return std::min(v * 28 / divisor, max);
}

TEST(TabletMapTest, EverySpotReadsAsItsOwnPixelEvenOneTickOff)
{
    struct Axis {
        const char* name;
        double (*spot)(int);
        int divisor;
        int max;
    };
    constexpr Axis AXES[]
        = { { "x", host::tablet_spot_x, 102, 319 }, { "y", host::tablet_spot_y, 163, 199 } };
    for (const Axis& axis : AXES) {
        for (int p = 0; p <= axis.max; ++p) {
            SCOPED_TRACE(std::string(axis.name) + " " + std::to_string(p));
            double spot = axis.spot(p);
            EXPECT_EQ(calibrated(count_for(spot), axis.divisor, axis.max), p);
            // A tick off towards the picture's inside still reads the same pixel.
            if (p > 0) {
                EXPECT_EQ(calibrated(count_for(spot - 1.0), axis.divisor, axis.max), p);
            }
            if (p < axis.max) {
                EXPECT_EQ(calibrated(count_for(spot + 0.99), axis.divisor, axis.max), p);
            }
            // Inside the starting range, so that no reading widens the calibration; the
            // first and last pixels at its very edges.
            EXPECT_GE(count_for(spot), 200);
            EXPECT_LE(count_for(spot), 1'400);
            if (p == 0) {
                EXPECT_EQ(count_for(spot), 200);
            }
            if (p == axis.max) {
                EXPECT_EQ(count_for(spot), 1'400);
            }
        }
    }
}

TEST(TabletMapTest, PixelsReadBackFromTheirSpotsAndOutsideValuesClamp)
{
    for (int x = 0; x <= 319; ++x)
        ASSERT_EQ(host::tablet_pixel_x(host::tablet_spot_x(x)), x) << x;
    for (int y = 0; y <= 199; ++y)
        ASSERT_EQ(host::tablet_pixel_y(host::tablet_spot_y(y)), y) << y;
    EXPECT_EQ(host::tablet_spot_x(-5), host::tablet_spot_x(0));
    EXPECT_EQ(host::tablet_spot_x(400), host::tablet_spot_x(319));
    EXPECT_EQ(host::tablet_spot_y(200), host::tablet_spot_y(199));
    EXPECT_EQ(host::tablet_pixel_x(1.0), 0);
    EXPECT_EQ(host::tablet_pixel_x(5'000.0), 319);
    EXPECT_EQ(host::tablet_pixel_y(5'000.0), 199);
}

TEST(TabletMapTest, PositionsBetweenPixelsTakeTheSpotOfThePixelTheyLieIn)
{
    struct Case {
        double position;
        int x, y;
    };
    // clang-format off
    constexpr Case CASES[] = {
        {0.0, 0, 0},      {0.99, 0, 0},   {1.0, 1, 1},        {159.5, 159, 159},
        {198.9, 198, 198}, {199.5, 199, 199}, {318.999, 318, 199}, {319.7, 319, 199},
        {-3.0, 0, 0},     {1e9, 319, 199},
    };
    // clang-format on
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.position);
        EXPECT_EQ(host::tablet_spot_at_x(c.position), host::tablet_spot_x(c.x));
        EXPECT_EQ(host::tablet_spot_at_y(c.position), host::tablet_spot_y(c.y));
    }
}

} // namespace

// The time of day the window gives the machine at power-on: the local clock in the BIOS's
// counts, worked out here from the C library's own local time.
#include "host/time_of_day.h"

#include <gtest/gtest.h>

#include <ctime>

namespace {

// Whole seconds since local midnight, by the C library.
long local_seconds_into_day()
{
    const std::time_t now = std::time(nullptr);
    std::tm local = {};
    localtime_r(&now, &local);
    return local.tm_hour * 3'600L + local.tm_min * 60L + local.tm_sec;
}

// The BIOS count at a whole second: 1,193,182 timer ticks a second, 65,536 to a count.
long counts_at(long seconds) { return long(seconds * 1'193'182LL / 65'536); }

TEST(TimeOfDayTest, IsTheLocalClockInCountsOfTheBiosTimer)
{
    const long before = local_seconds_into_day();
    const long ticks = long(host::local_time_of_day_ticks());
    const long after = local_seconds_into_day();
    if (after < before)
        GTEST_SKIP() << "local midnight passed during the test";
    EXPECT_GE(ticks, counts_at(before));
    EXPECT_LE(ticks, counts_at(after + 1));
    EXPECT_LT(ticks, 0x18'00B0) << "a day has 0x1800B0 counts";
}

} // namespace

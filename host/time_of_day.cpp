// The local time of day in BIOS counts.
#include "host/time_of_day.h"

#include <chrono>
#include <ctime>

#include "machine/machine.h"

namespace host {

uint32_t local_time_of_day_ticks()
{
    using namespace std::chrono;
    const system_clock::time_point t = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(t);
    std::tm local = {};
    localtime_r(&seconds, &local);
    // The whole seconds and the microseconds both come from the single clock reading `t`, so they
    // cannot belong to different moments.
    const double into_day = local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec
        + double(duration_cast<microseconds>(t.time_since_epoch()).count() % 1'000'000) / 1e6;
    // The cast drops the part of a count not yet finished; the remainder keeps a leap second's
    // 23:59:60 within the day's range.
    return uint32_t(into_day * pc::TIMER_HZ / 65'536) % pc::TICKS_PER_DAY;
}

} // namespace host

/*
 * Reads the current time from the standard library's system clock.
 */
#include "core/paging/Clock.h"

std::chrono::system_clock::time_point CSystemClock::Now() const
{
    return std::chrono::system_clock::now();
}

#pragma once

#include "core/paging/Clock.h"

#include <ctime>

// A clock that always gives the same instant, by default Friday 18 December 2026 at 09:36:28
// local time, so that a test can expect the exact date the pages show.
class CFixedClock : public CClock
{
public:
    CFixedClock() : m_when(FromLocal(2026, 12, 18, 9, 36, 28)) {}

    std::chrono::system_clock::time_point Now() const override { return m_when; }

    // Returns the instant of the given local date and time.
    static std::chrono::system_clock::time_point FromLocal(int nYear, int nMonth, int nDay,
                                                           int nHour, int nMinute, int nSecond)
    {
        std::tm local{};
        local.tm_year = nYear - 1900;
        local.tm_mon = nMonth - 1;
        local.tm_mday = nDay;
        local.tm_hour = nHour;
        local.tm_min = nMinute;
        local.tm_sec = nSecond;
        local.tm_isdst = -1;
        return std::chrono::system_clock::from_time_t(std::mktime(&local));
    }

    std::chrono::system_clock::time_point m_when;
};

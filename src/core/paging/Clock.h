#pragma once

#include <chrono>

// The source of the current time: the page headers' date, and anything else that reads the
// time, ask it, so that a test can fix the instant.
class CClock
{
public:
    virtual ~CClock() = default;
    // Returns the current instant.
    virtual std::chrono::system_clock::time_point Now() const = 0;
};

// The clock of the system, used by the program.
class CSystemClock : public CClock
{
public:
    // Returns the system's current instant.
    std::chrono::system_clock::time_point Now() const override;
};

#pragma once

#include <chrono>
#include <cstdint>

namespace corvane
{

/** The clock of every deadline and time stamp. It never steps, and all processes of one machine share it. */
using SteadyClock = std::chrono::steady_clock;

inline std::int64_t steadyNowNs() noexcept
{
    return std::chrono::nanoseconds (SteadyClock::now().time_since_epoch()).count();
}

inline std::int64_t steadyNowUs() noexcept
{
    return steadyNowNs() / 1000;
}

inline double millisecondsSince (SteadyClock::time_point start) noexcept
{
    return std::chrono::duration<double, std::milli> (SteadyClock::now() - start).count();
}

} // namespace corvane

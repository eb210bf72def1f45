// SPDX-License-Identifier: MIT
#include "sources/Times.h"

#include <fmt/format.h>

#include <ctime>

#include <unistd.h>

namespace {

std::int64_t Now(clockid_t Clock) {
    timespec now{};
    clock_gettime(Clock, &now);
    return std::int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
}

// A moment of `Clock` as the time of day, by the distance of the two clocks now: the time of day
// may have been set since, which moves the moments of the past with it, as `ps` shows them.
WallTime FromClock(clockid_t Clock, std::int64_t Moment) {
    const std::int64_t ago = Now(Clock) - Moment;
    return WallTime(std::chrono::nanoseconds(Now(CLOCK_REALTIME) - ago));
}

std::uint64_t TicksPerSecond() {
    static const auto ticks = static_cast<std::uint64_t>(sysconf(_SC_CLK_TCK));
    return ticks;
}

} // namespace

std::uint64_t MonotonicNow() {
    return static_cast<std::uint64_t>(Now(CLOCK_MONOTONIC));
}

WallTime FromMonotonic(std::uint64_t Nanoseconds) {
    return FromClock(CLOCK_MONOTONIC, static_cast<std::int64_t>(Nanoseconds));
}

std::uint64_t BootTicksNow() {
    const auto nanoseconds = static_cast<std::uint64_t>(Now(CLOCK_BOOTTIME));
    return nanoseconds / 1'000'000'000 * TicksPerSecond() +
           nanoseconds % 1'000'000'000 * TicksPerSecond() / 1'000'000'000;
}

std::uint64_t BootNow() {
    return static_cast<std::uint64_t>(Now(CLOCK_BOOTTIME));
}

WallTime FromBoot(std::uint64_t Nanoseconds) {
    return FromClock(CLOCK_BOOTTIME, static_cast<std::int64_t>(Nanoseconds));
}

WallTime FromBootTicks(std::uint64_t Ticks) {
    const std::uint64_t ticksPerSecond = TicksPerSecond();
    const std::uint64_t nanoseconds = Ticks / ticksPerSecond * 1'000'000'000 +
                                      Ticks % ticksPerSecond * 1'000'000'000 / ticksPerSecond;
    return FromBoot(nanoseconds);
}

std::string Iso8601(WallTime Time) {
    const auto milliseconds =
        std::chrono::floor<std::chrono::milliseconds>(Time).time_since_epoch().count();
    const std::time_t seconds =
        milliseconds >= 0 ? milliseconds / 1000 : (milliseconds - 999) / 1000;
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:03}Z", utc.tm_year + 1900,
                       utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec,
                       milliseconds - std::int64_t{seconds} * 1000);
}

// SPDX-License-Identifier: MIT
#pragma once

// The moments a process report gives, from the kernel's clocks to the time of day.

#include <chrono>
#include <cstdint>
#include <string>

using WallTime = std::chrono::time_point<std::chrono::system_clock, std::chrono::nanoseconds>;

// A moment of the monotonic clock, in nanoseconds, as the kernel's process events stamp them.
WallTime FromMonotonic(std::uint64_t Nanoseconds);

// The monotonic clock now, in nanoseconds, to set beside the moments of process events.
std::uint64_t MonotonicNow();

// A moment in clock ticks since boot, as a process's start time is kept.
WallTime FromBootTicks(std::uint64_t Ticks);

// A moment of the boot clock, in nanoseconds, as the exec trace stamps them; unlike the monotonic
// clock, it goes on while the machine is suspended.
WallTime FromBoot(std::uint64_t Nanoseconds);

// The boot clock now, in nanoseconds, to set beside the moments of the exec trace.
std::uint64_t BootNow();

// The clock ticks since boot now, to set beside processes' start times.
std::uint64_t BootTicksNow();

// ISO 8601 in UTC to the millisecond: 2026-12-25T21:52:42.123Z.
std::string Iso8601(WallTime Time);

// SPDX-License-Identifier: MIT
#pragma once

// When to scan: at each interval, which widens itself when scans cannot keep up, and soon after
// a program's start, as often as that costs little.

#include <cstdint>

class ScanPace {
public:
    explicit ScanPace(unsigned IntervalMs);

    unsigned IntervalMs() const { return intervalMs_; }
    // A program's file was opened at `Now`, in nanoseconds of the monotonic clock: a scan is due
    // soon, unless one already is.
    void ProgramOpened(std::uint64_t Now);
    // How many milliseconds from `Now` until the scan due for a program's start, to wait for;
    // -1 while none is due.
    int WaitMs(std::uint64_t Now) const;
    // Takes in a scan, which was due, that ended at `End` and cost `Cost` nanoseconds of processor
    // time, of which `Reading` went into reading and reporting the processes it found. True when
    // the interval widened for what the rest cost.
    bool Scanned(std::uint64_t End, std::uint64_t Cost, std::uint64_t Reading);

private:
    unsigned intervalMs_;
    unsigned widestMs_;
    std::uint64_t lastEnd_;
    std::uint64_t lastOverhead_ = 0;
    // When the scan due for a program's start is to begin; 0 while none is due.
    std::uint64_t wokenAt_ = 0;
};

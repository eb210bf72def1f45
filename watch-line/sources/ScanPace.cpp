// SPDX-License-Identifier: MIT
#include "sources/ScanPace.h"

#include "sources/Times.h"

#include <algorithm>

namespace {

constexpr std::uint64_t kMillisecond = 1'000'000;
// A scan that costs more than half its interval, beyond reading the processes it found (which
// many starts make dear, and any way of following pays), doubles it, up to a second or the
// interval asked where that is longer: beyond that, most processes that end soon are missed anyway.
constexpr unsigned kWidestMs = 1000;
// A woken scan comes no sooner than 10 ms after the last one ended, nor sooner than four times
// what that one cost beyond reading the processes it found: woken scans take at most about a fifth
// of a core for themselves, however many programs start, and a process that lives 20 ms is
// still found while it runs (eight times caught far fewer on a loaded machine,
// bench/watch-line/follow.py). The interval asked does not slow them: it is the pace of scans while
// nothing starts.
constexpr std::uint64_t kWokenApart = 10 * kMillisecond;
constexpr std::uint64_t kOverheadShare = 4;
// A program's file is opened before its exec is done: read at once, the process would show no
// arguments yet. An exec takes well under this.
constexpr std::uint64_t kSettle = kMillisecond;

} // namespace

ScanPace::ScanPace(unsigned IntervalMs)
    : intervalMs_(IntervalMs), widestMs_(std::max(IntervalMs, kWidestMs)),
      lastEnd_(MonotonicNow()) {}

void ScanPace::ProgramOpened(std::uint64_t Now) {
    if (wokenAt_ != 0)
        return;
    const std::uint64_t apart = std::max(kWokenApart, lastOverhead_ * kOverheadShare);
    wokenAt_ = std::max(lastEnd_ + apart, Now + kSettle);
}

int ScanPace::WaitMs(std::uint64_t Now) const {
    if (wokenAt_ == 0)
        return -1;
    return wokenAt_ <= Now ? 0
                           : static_cast<int>((wokenAt_ - Now + kMillisecond - 1) / kMillisecond);
}

bool ScanPace::Scanned(std::uint64_t End, std::uint64_t Cost, std::uint64_t Reading) {
    wokenAt_ = 0;
    lastEnd_ = End;
    lastOverhead_ = Cost > Reading ? Cost - Reading : 0;
    if (lastOverhead_ <= intervalMs_ * kMillisecond / 2 || intervalMs_ >= widestMs_)
        return false;
    intervalMs_ = std::min(intervalMs_ * 2, widestMs_);
    return true;
}

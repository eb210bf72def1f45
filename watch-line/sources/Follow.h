// SPDX-License-Identifier: MIT
#pragma once

// Follows processes as they start, in one loop that waits for the exec trace in the kernel, for the
// kernel's process events, or for the time of the next scan, and for the signals that end it.

#include "sources/BpfExecs.h"
#include "sources/ProcessEvents.h"
#include "sources/Processes.h"
#include "sources/Times.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

// The ways to follow, from the one that misses least: the exec trace, which reads each program's
// arguments in the kernel as it starts; the kernel's process events, after which they are read
// from the process's files; scanning the process files.
enum class FollowWay { Any, Bpf, Events, Scan };

// The way's name as --via gives it: bpf, events or scan; "any" for the first that can be had.
std::string_view NameOf(FollowWay Way);

// The way asked for cannot be had here; `why` says so in a few words.
struct FollowRefused {
    std::string why;
};

struct FollowSettings {
    // The processes running at the start are reported first.
    bool runningFirst;
    // Scans this often even where the kernel would tell of each new program.
    std::optional<unsigned> intervalMs;
    // The scanning interval where the kernel's events cannot be had.
    unsigned fallbackIntervalMs;
    // The first way that can be had, or only this one.
    FollowWay way = FollowWay::Any;
};

// Called for each process to report with what its files showed, read as soon as it was found: with
// the moment it started its program where the kernel told it, without for a process that was found
// running, which started at its start time. Returns whether to go on following.
using ReportProcess = std::function<bool(const ProcessRead& Read, std::optional<WallTime> Started)>;

class Follower {
public:
    explicit Follower(const FollowSettings& Settings) : settings_(Settings) {}

    // Says on standard error in one line how it follows and why, then reports processes until
    // SIGINT, SIGTERM or SIGHUP, until the output's reader has gone, or until `Report` says no
    // more. The signals stay blocked afterwards, so that one that came late cannot kill the
    // program before it has written its figures. Throws std::system_error, and FollowRefused when
    // the way asked for cannot be had.
    void Run(const ReportProcess& Report);

    // How often the kernel dropped events for want of room, when its events are used.
    std::optional<std::uint64_t> Overruns() const {
        return events_ ? std::optional(events_->Overruns()) : std::nullopt;
    }

    // The program starts the kernel dropped, when the exec trace is used.
    std::optional<std::uint64_t> Dropped() const {
        return bpf_ ? std::optional(bpf_->Dropped()) : std::nullopt;
    }

private:
    void FollowBpf(int Signals, const std::string& Why, const ReportProcess& Report);
    void FollowEvents(int Signals, const std::string& Why, const ReportProcess& Report);
    void FollowScans(unsigned IntervalMs, const std::string& Why, int Signals,
                     const ReportProcess& Report);

    FollowSettings settings_;
    std::optional<BpfExecs> bpf_;
    std::optional<ProcessEvents> events_;
};

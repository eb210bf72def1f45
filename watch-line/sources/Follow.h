// SPDX-License-Identifier: MIT
#pragma once

// Follows processes as they start, in one loop that waits for the exec trace in the kernel, for the
// kernel's process events, or for the time of the next scan and the opening of a program, and for
// the signals that end it.

#include "sources/BpfExecs.h"
#include "sources/FollowFigures.h"
#include "sources/ProcessEvents.h"
#include "sources/Processes.h"
#include "sources/Times.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <unistd.h>
#include <unordered_map>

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
    // A process whose arguments are longer is reported as too long, not read whole.
    std::size_t maxArgumentBytes;
    // The first way that can be had, or only this one.
    FollowWay way = FollowWay::Any;
};

// Called for each process to report with what its files showed, read as soon as it was found: with
// the moment it started its program where the kernel told it, without for a process that was found
// running, which started at its start time. A process that could not be read is counted instead.
// Returns whether to go on following.
using ReportProcess = std::function<bool(const ProcessRead& Read, std::optional<WallTime> Started)>;

class Follower {
public:
    explicit Follower(const FollowSettings& Settings) : settings_(Settings) {}

    // Says in one message how it follows, and in one more if scans must widen their interval,
    // then reports processes until SIGINT, SIGTERM or SIGHUP, until the output's reader has gone,
    // or until `Report` says no more, counting those it missed; the message says why it follows
    // so. The signals stay blocked afterwards, so that one that came late cannot kill the program
    // before it has written its figures. Throws std::system_error, and FollowRefused when the way
    // asked for cannot be had.
    void Run(const ReportProcess& Report);

    // What it saw and missed so far.
    FollowFigures Figures() const;

private:
    void FollowBpf(int Signals, const std::string& Why, const ReportProcess& Report);
    void FollowEvents(int Signals, const std::string& Why, const ReportProcess& Report);
    // Reports the processes running at the start, by `Now`, when asked to; false once `Report`
    // has said no more.
    bool ReportRunning(std::uint64_t (*Now)(), const ReportProcess& Report);
    // Whether the program that `Pid` started at `Nanoseconds` of the clock of ReportRunning was
    // read as a running process.
    bool ReadRunning(pid_t Pid, std::uint64_t Nanoseconds);
    void FollowScans(unsigned IntervalMs, const std::string& Why, int Signals,
                     const ReportProcess& Report);
    // Counts a process found, and hands it on to `Report` when it could be read; false once
    // `Report` has said no more.
    bool Found(const ProcessRead& Read, std::optional<WallTime> Started,
               const ReportProcess& Report);
    // Reads a process a scan found, and counts or reports it: the name of the program whose
    // arguments it took, or nothing when it is to be read again at the next scan.
    std::string ReadFound(pid_t Pid, std::uint64_t StartTicks, std::string_view Name,
                          const ReportProcess& Report);
    // Counts the scans that the expiries waiting on `Timer` say were skipped.
    void CountSkipped(int Timer);
    // Counts a process found that could not be read, by the error that stopped it.
    void Missed(int Error);

    FollowSettings settings_;
    std::optional<BpfExecs> bpf_;
    std::optional<ProcessEvents> events_;
    // The running processes reported first, each with when it was read, until the kernel tells
    // of a program started after they all were.
    std::unordered_map<pid_t, std::uint64_t> runningReadAt_;
    std::uint64_t runningReadBy_ = 0;
    FollowFigures figures_;
    pid_t self_ = getpid();
    // `Report` has said no more.
    bool enough_ = false;
};

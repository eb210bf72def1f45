// SPDX-License-Identifier: MIT
#include "sources/Follow.h"

#include "sources/ProcessEvents.h"
#include "sources/ProcessScan.h"
#include "sources/Processes.h"

#include <fmt/format.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <system_error>
#include <unordered_map>
#include <utility>
#include <vector>

#include <poll.h>
#include <sys/signalfd.h>
#include <sys/timerfd.h>
#include <unistd.h>

namespace {

[[noreturn]] void Fail(const char* What) {
    throw std::system_error(errno, std::generic_category(), What);
}

// A descriptor closed when it goes out of scope.
class Descriptor {
public:
    explicit Descriptor(int Fd, const char* What) : fd_(Fd) {
        if (fd_ < 0)
            Fail(What);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() { close(fd_); }
    int Get() const { return fd_; }

private:
    int fd_;
};

// The signals that end the loop arrive on a descriptor instead of interrupting it. A reader that
// has gone makes writes fail with EPIPE instead of killing the program, so that the figures are
// still written.
int SignalsAsDescriptor() {
    sigset_t ending;
    sigemptyset(&ending);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        sigaddset(&ending, signal);
    if (sigprocmask(SIG_BLOCK, &ending, nullptr) != 0)
        Fail("signals");
    std::signal(SIGPIPE, SIG_IGN);
    return signalfd(-1, &ending, SFD_CLOEXEC);
}

// Waits on `Source` besides the signals and the output: true when `Source` is readable, false
// when the loop is to end. Standard output is watched for nothing but its errors: a pipe whose
// reader has gone shows one, and a terminal or socket that has closed a hang-up.
// With a timeout, true also once that has passed; a `Source` of -1 waits for the timeout alone.
bool Wait(int Source, int Signals, int TimeoutMs = -1) {
    std::array<pollfd, 3> waits{{{Source, POLLIN, 0}, {Signals, POLLIN, 0}, {STDOUT_FILENO, 0, 0}}};
    for (;;) {
        const int ready = poll(waits.data(), waits.size(), TimeoutMs);
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            Fail("poll");
        }
        if (ready == 0)
            return true;
        if (waits[1].revents != 0 || (waits[2].revents & (POLLERR | POLLHUP)) != 0)
            return false;
        if (waits[2].revents & POLLNVAL)
            waits[2].fd = -1;
        if (waits[0].revents != 0)
            return true;
    }
}

// The processes running at the start, when they are reported first: each is read after the
// kernel's telling has begun, so that a program start told from before it was read is the program
// that was read, and is not reported again.
class RunningFirst {
public:
    // Reports them, by the clock given; false when `Report` said no more.
    bool Report(std::uint64_t (*Now)(), const ReportProcess& Report) {
        for (const pid_t pid : AllProcesses()) {
            readAt_[pid] = Now();
            if (!Report(ReadProcess(pid), std::nullopt))
                return false;
        }
        readBy_ = Now();
        return true;
    }

    // Whether the program that `Pid` started at `Nanoseconds` of the clock given was read as a
    // running process.
    bool ReadSince(pid_t Pid, std::uint64_t Nanoseconds) {
        if (readAt_.empty())
            return false;
        const auto read = readAt_.find(Pid);
        if (read != readAt_.end() && Nanoseconds < read->second)
            return true;
        if (Nanoseconds > readBy_)
            readAt_.clear();
        return false;
    }

private:
    std::unordered_map<pid_t, std::uint64_t> readAt_;
    std::uint64_t readBy_ = 0;
};

} // namespace

std::string_view NameOf(FollowWay Way) {
    switch (Way) {
    case FollowWay::Bpf:
        return "bpf";
    case FollowWay::Events:
        return "events";
    case FollowWay::Scan:
        return "scan";
    case FollowWay::Any:
        break;
    }
    return "any";
}

void Follower::Run(const ReportProcess& Report) {
    const Descriptor signals(SignalsAsDescriptor(), "signals");
    FollowWay way = settings_.way;
    std::string why = way == FollowWay::Any ? "" : ", as --via asks";
    if (settings_.intervalMs) {
        way = FollowWay::Scan;
        why = ", as --interval asks";
    }
    // A way that cannot be had is passed over for the next, and the line that says how it follows
    // says why; a way asked for is the only one.
    const auto refused = [&](const std::string& Why) {
        if (way != FollowWay::Any)
            throw FollowRefused{Why};
        why += (why.empty() ? ": " : "; ") + Why;
    };
    if (way == FollowWay::Any || way == FollowWay::Bpf) {
        try {
            bpf_.emplace();
            FollowBpf(signals.Get(), why, Report);
            return;
        } catch (const BpfRefused& refusal) {
            refused(refusal.why);
        }
    }
    if (way == FollowWay::Any || way == FollowWay::Events) {
        try {
            events_.emplace();
            FollowEvents(signals.Get(), why, Report);
            return;
        } catch (const EventsRefused& refusal) {
            refused(refusal.why);
        }
    }
    FollowScans(settings_.intervalMs.value_or(settings_.fallbackIntervalMs), why, signals.Get(),
                Report);
}

void Follower::FollowBpf(int Signals, const std::string& Why, const ReportProcess& Report) {
    fmt::print(stderr, "watch-line: following new processes through eBPF at each exec{}\n", Why);
    RunningFirst running;
    if (settings_.runningFirst && !running.Report(BootNow, Report))
        return;
    // Each report is made as soon as its program start is read: the arguments were taken in the
    // kernel, and a process that has ended since has nothing more to lose.
    const auto exec = [&](const ProcessRead& Read, std::uint64_t Nanoseconds) {
        return running.ReadSince(Read.process.pid, Nanoseconds) ||
               Report(Read, FromBoot(Nanoseconds));
    };
    constexpr std::size_t kBatch = 256;
    // The kernel wakes the follower for a program start only when it has read all before it, so
    // that in a burst of them each would wake it alone. A short pause after a read that found a
    // burst lets the rest gather, to be read many at a wake-up; a lone one is not waited after.
    constexpr int kGatherMs = 1;
    do {
        const std::optional<std::size_t> read = bpf_->ReadWaiting(exec, kBatch);
        if (!read || (*read > 1 && !Wait(-1, Signals, kGatherMs)))
            return;
    } while (Wait(bpf_->Fd(), Signals));
}

void Follower::FollowEvents(int Signals, const std::string& Why, const ReportProcess& Report) {
    fmt::print(stderr,
               "watch-line: following new processes through the kernel's process events{}\n", Why);
    RunningFirst running;
    if (settings_.runningFirst && !running.Report(MonotonicNow, Report))
        return;
    // The processes of a burst of events are all read before any is reported: a process that
    // ends at once is gone in the time it takes to format and write a few reports.
    std::vector<std::pair<ProcessRead, WallTime>> burst;
    const auto exec = [&](pid_t Pid, std::uint64_t Nanoseconds) {
        if (!running.ReadSince(Pid, Nanoseconds))
            burst.emplace_back(ReadProcess(Pid), FromMonotonic(Nanoseconds));
    };
    constexpr std::size_t kBurst = 256;
    do {
        burst.clear();
        events_->ReadWaiting(exec, kBurst);
        for (const auto& [read, started] : burst)
            if (!Report(read, started))
                return;
    } while (Wait(events_->Fd(), Signals));
}

void Follower::FollowScans(unsigned IntervalMs, const std::string& Why, int Signals,
                           const ReportProcess& Report) {
    ProcessScan scan;
    // A scan is not cut short: once `Report` has said no more, the rest of it is left unread.
    bool goOn = true;
    // What a scan finds started at its start time. A process that starts its program while it is
    // read may show the arguments of the new program beside the name of the old: the next scan
    // would then take it for a new program and report it twice. So it is read until the name
    // read before its arguments is the name read after them, a few times at most.
    const auto report = [&](pid_t Pid, std::uint64_t StartTicks, std::string_view Name) {
        constexpr int kReads = 3;
        std::string before(Name);
        if (!goOn)
            return before;
        ProcessRead read = ReadProcess(Pid);
        for (int reads = 1;
             reads < kReads && read.problem == ProcessProblem::None && read.programName != before;
             ++reads) {
            before = read.programName;
            read = ReadProcess(Pid);
        }
        goOn = Report(read, FromBootTicks(StartTicks));
        return read.programName.empty() ? before : read.programName;
    };
    // The first scan finds the processes running now.
    scan.Scan(settings_.runningFirst
                  ? ProcessScan::OnNew(report)
                  : [](pid_t, std::uint64_t, std::string_view Name) { return std::string(Name); });
    if (!goOn)
        return;
    fmt::print(stderr, "watch-line: following new processes by scanning them every {} ms{}\n",
               IntervalMs, Why);
    const Descriptor timer(timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC), "timer");
    const timespec interval{static_cast<time_t>(IntervalMs / 1000),
                            static_cast<long>(IntervalMs % 1000) * 1'000'000};
    const itimerspec every{interval, interval};
    if (timerfd_settime(timer.Get(), 0, &every, nullptr) != 0)
        Fail("timer");
    while (Wait(timer.Get(), Signals)) {
        std::uint64_t expired = 0;
        if (read(timer.Get(), &expired, sizeof expired) < 0 && errno != EINTR)
            Fail("timer");
        scan.Scan(report);
        if (!goOn)
            return;
    }
}

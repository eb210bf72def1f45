// SPDX-License-Identifier: MIT
#include "sources/Follow.h"

#include "Messages.h"

#include "sources/ProcessEvents.h"
#include "sources/ProcessScan.h"
#include "sources/Processes.h"
#include "sources/ProgramOpens.h"
#include "sources/ScanPace.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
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

// What the loop woke for.
enum class Woken { Source, Timeout, End };

// Waits on the `Sources` besides the signals and the output, at most `TimeoutMs` unless it is -1,
// and sets `Which` to the readable one, the first first; a source of -1 is none. Standard output
// is watched for nothing but its errors: a pipe whose reader has gone shows one, and a terminal
// or socket that has closed a hang-up.
Woken Wait(const std::array<int, 2>& Sources, int Signals, int TimeoutMs, std::size_t& Which) {
    std::array<pollfd, 4> waits{{{Signals, POLLIN, 0},
                                 {STDOUT_FILENO, 0, 0},
                                 {Sources[0], POLLIN, 0},
                                 {Sources[1], POLLIN, 0}}};
    for (;;) {
        const int ready = poll(waits.data(), waits.size(), TimeoutMs);
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            Fail("poll");
        }
        if (ready == 0)
            return Woken::Timeout;
        if (waits[0].revents != 0 || (waits[1].revents & (POLLERR | POLLHUP)) != 0)
            return Woken::End;
        if (waits[1].revents & POLLNVAL)
            waits[1].fd = -1;
        for (std::size_t i = 0; i < Sources.size(); ++i)
            if (waits[i + 2].revents != 0) {
                Which = i;
                return Woken::Source;
            }
    }
}

bool Wait(int Source, int Signals) {
    std::size_t which = 0;
    return Wait({Source, -1}, Signals, -1, which) == Woken::Source;
}

// How often the timer expired since it was last read; 0 when it has not.
std::uint64_t Expiries(int Timer) {
    std::uint64_t expired = 0;
    while (read(Timer, &expired, sizeof expired) < 0) {
        if (errno == EAGAIN)
            return 0;
        if (errno != EINTR)
            Fail("timer");
    }
    return expired;
}

std::uint64_t ThreadCpuNanoseconds() {
    timespec used{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &used);
    return static_cast<std::uint64_t>(used.tv_sec) * 1'000'000'000 +
           static_cast<std::uint64_t>(used.tv_nsec);
}

void SetTimer(int Timer, unsigned IntervalMs) {
    const timespec interval{static_cast<time_t>(IntervalMs / 1000),
                            static_cast<long>(IntervalMs % 1000) * 1'000'000};
    const itimerspec every{interval, interval};
    if (timerfd_settime(Timer, 0, &every, nullptr) != 0)
        Fail("timer");
}

// Processes younger than this, in seconds, are looked at by every scan: a wrapper such as
// `sh -c 'exec prog'` starts its program soon after its own start.
constexpr std::uint64_t kYoungSeconds = 2;

} // namespace

void Follower::CountSkipped(int Timer) {
    // More than one expiry means the scans between them were never made.
    const std::uint64_t expired = Expiries(Timer);
    if (expired > 1)
        *figures_.scansSkipped += expired - 1;
}

FollowFigures Follower::Figures() const {
    FollowFigures figures = figures_;
    if (events_)
        figures.eventLosses = events_->Overruns();
    if (bpf_)
        figures.droppedInKernel = bpf_->Dropped();
    return figures;
}

bool Follower::Found(const ProcessRead& Read, std::optional<WallTime> Started,
                     const ReportProcess& Report) {
    if (Read.process.pid == self_ || Read.problem == ProcessProblem::KernelThread)
        return true;
    // A process whose arguments are too long is reported as such, and counted.
    if (Read.problem == ProcessProblem::None || Read.problem == ProcessProblem::TooLong) {
        ++figures_.seen;
        figures_.tooLong += Read.problem == ProcessProblem::TooLong ? 1 : 0;
        enough_ = !Report(Read, Started);
        return !enough_;
    }
    // A program whose process went on to another before it was read is missed as well.
    Missed(Read.problem == ProcessProblem::Unreadable ? Read.error : ESRCH);
    return true;
}

void Follower::Missed(int Error) {
    ++figures_.seen;
    if (Error == ESRCH || Error == ENOENT)
        ++figures_.gone;
    else if (Error == EMFILE || Error == ENFILE)
        ++figures_.unreadable["for want of file descriptors"];
    else if ((Error == EACCES || Error == EPERM) && figures_.hiddenBy)
        ++figures_.unreadable["hidden by /proc's " + *figures_.hiddenBy];
    else
        ++figures_.unreadable[std::string("with ") + std::strerror(Error)];
}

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
    figures_.hiddenBy = ProcessesHidden();
    FollowWay way = settings_.way;
    std::string why = way == FollowWay::Any ? "" : ", as --via asks";
    if (settings_.intervalMs) {
        way = FollowWay::Scan;
        why = ", as --interval asks";
    }
    // A way that cannot be had is passed over for the next, and the message that says how it
    // follows says why; a way asked for is the only one.
    const auto refused = [&](const std::string& Why) {
        if (way != FollowWay::Any)
            throw FollowRefused{Why};
        why += (why.empty() ? ": " : "; ") + Why;
    };
    if (way == FollowWay::Any || way == FollowWay::Bpf) {
        try {
            bpf_.emplace(settings_.maxArgumentBytes);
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

// A running process is read after the kernel has begun to tell of new programs: a program start
// told from before it was read is the program that was read, and is not reported again.
bool Follower::ReportRunning(std::uint64_t (*Now)(), const ReportProcess& Report) {
    for (const pid_t pid : AllProcesses()) {
        runningReadAt_[pid] = Now();
        if (!Found(ReadProcess(pid, settings_.maxArgumentBytes), std::nullopt, Report))
            return false;
    }
    runningReadBy_ = Now();
    return true;
}

bool Follower::ReadRunning(pid_t Pid, std::uint64_t Nanoseconds) {
    if (runningReadAt_.empty())
        return false;
    const auto read = runningReadAt_.find(Pid);
    if (read != runningReadAt_.end() && Nanoseconds < read->second)
        return true;
    if (Nanoseconds > runningReadBy_)
        runningReadAt_.clear();
    return false;
}

void Follower::FollowBpf(int Signals, const std::string& Why, const ReportProcess& Report) {
    Say(MessageKind::Mode, "following new processes through eBPF at each exec" + Why);
    if (settings_.runningFirst && !ReportRunning(BootNow, Report))
        return;
    // Each report is made as soon as its program start is read: the arguments were taken in the
    // kernel, and a process that has ended since has nothing more to lose.
    const auto exec = [&](const ProcessRead& Read, std::uint64_t Nanoseconds) {
        return ReadRunning(Read.process.pid, Nanoseconds) ||
               Found(Read, FromBoot(Nanoseconds), Report);
    };
    constexpr std::size_t kBatch = 256;
    // The kernel wakes the follower only for a flood (ExecTrace.bpf.c): otherwise it looks at the
    // ring every kLookMs, so that each program start is reported at most that long after it, as
    // the scheduler allows. A look that found some is followed by a pause that only a flood ends,
    // rather than a wait on the ring, which would end at once for each start that came alone
    // since; a full batch is followed by the next at once.
    constexpr int kLookMs = 10;
    std::size_t none = 0;
    for (;;) {
        const std::optional<std::size_t> read = bpf_->ReadWaiting(exec, kBatch);
        if (!read)
            return;
        const int source = *read == 0 ? bpf_->Fd() : bpf_->WakeFd();
        if (*read < kBatch && Wait({source, -1}, Signals, kLookMs, none) == Woken::End)
            return;
    }
}

void Follower::FollowEvents(int Signals, const std::string& Why, const ReportProcess& Report) {
    Say(MessageKind::Mode, "following new processes through the kernel's process events" + Why);
    if (settings_.runningFirst && !ReportRunning(MonotonicNow, Report))
        return;
    // The processes of a burst of events are all read before any is reported: a process that
    // ends at once is gone in the time it takes to format and write a few reports. A burst holds
    // no more arguments than one long command line, which are reported before more are read, so
    // that a flood of long ones costs the memory of one.
    std::vector<std::pair<ProcessRead, WallTime>> burst;
    std::size_t burstBytes = 0;
    bool goOn = true;
    const auto reportBurst = [&] {
        for (const auto& [read, started] : burst)
            goOn = goOn && Found(read, started, Report);
        burst.clear();
        burstBytes = 0;
        return goOn;
    };
    const auto exec = [&](pid_t Pid, std::uint64_t Nanoseconds) {
        if (!goOn || ReadRunning(Pid, Nanoseconds))
            return;
        const ProcessRead& read = burst
                                      .emplace_back(ReadProcess(Pid, settings_.maxArgumentBytes),
                                                    FromMonotonic(Nanoseconds))
                                      .first;
        for (const std::string& argument : read.process.arguments)
            burstBytes += argument.size() + 1;
        if (burstBytes >= settings_.maxArgumentBytes)
            reportBurst();
    };
    constexpr std::size_t kBurst = 256;
    do {
        events_->ReadWaiting(exec, kBurst);
        if (!reportBurst())
            return;
    } while (Wait(events_->Fd(), Signals));
}

std::string Follower::ReadFound(pid_t Pid, std::uint64_t StartTicks, std::string_view Name,
                                const ReportProcess& Report) {
    constexpr int kReads = 3;
    std::string before(Name);
    // A scan is not cut short: once `Report` has said no more, the rest of it is left unread.
    if (enough_)
        return before;
    ProcessRead read = ReadProcess(Pid, settings_.maxArgumentBytes);
    const auto unsettled = [&] {
        return read.problem == ProcessProblem::Changing ||
               (read.problem == ProcessProblem::None && read.programName != before);
    };
    for (int reads = 1; reads < kReads && unsettled(); ++reads) {
        if (!read.programName.empty())
            before = read.programName;
        read = ReadProcess(Pid, settings_.maxArgumentBytes);
    }
    if (read.problem == ProcessProblem::Changing)
        return {};
    Found(read, FromBootTicks(StartTicks), Report);
    return read.programName.empty() ? before : read.programName;
}

void Follower::FollowScans(unsigned IntervalMs, const std::string& Why, int Signals,
                           const ReportProcess& Report) {
    ProcessScan scan;
    // The processor time spent reading and reporting the processes found, which is spent once
    // for each whatever the way of following: what the scans cost beyond it sets their pace.
    std::uint64_t reading = 0;
    // A process found in the middle of its exec is read again soon, as after a program's start.
    bool unsettled = false;
    const auto report = [&](pid_t Pid, std::uint64_t StartTicks, std::string_view Name) {
        const std::uint64_t before = ThreadCpuNanoseconds();
        std::string name = ReadFound(Pid, StartTicks, Name, Report);
        reading += ThreadCpuNanoseconds() - before;
        unsettled = unsettled || name.empty();
        return name;
    };
    const auto missed = [this](pid_t, int Error) { Missed(Error); };
    // The first scan finds the processes running now.
    if (settings_.runningFirst)
        scan.Scan(report, missed);
    else
        scan.Scan([](pid_t, std::uint64_t, std::string_view Name) { return std::string(Name); },
                  [](pid_t, int) {});
    if (enough_)
        return;
    ProgramOpens opens;
    const Descriptor timer(timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK), "timer");
    SetTimer(timer.Get(), IntervalMs);
    // Said once the timer runs: from then on, nothing is missed without a count.
    Say(MessageKind::Mode,
        fmt::format("following new processes by scanning them every {} ms{}{}", IntervalMs,
                    opens.Fd() >= 0 ? " and whenever a program file is opened"
                                    : " (a program's start cannot wake it: " + opens.Why() + ")",
                    Why));
    ScanPace pace(IntervalMs);
    figures_.scansSkipped = 0;
    for (;;) {
        std::size_t which = 0;
        const Woken woken =
            Wait({timer.Get(), opens.Fd()}, Signals, pace.WaitMs(MonotonicNow()), which);
        if (woken == Woken::End)
            break;
        if (woken == Woken::Source && which == 1) {
            if (opens.Drain())
                pace.ProgramOpened(MonotonicNow());
            continue;
        }
        if (woken == Woken::Source)
            CountSkipped(timer.Get());
        reading = 0;
        unsettled = false;
        const std::uint64_t before = ThreadCpuNanoseconds();
        // A scan woken by a program's start looks again only at young processes; those that
        // have run a while are looked at by the scans of the interval.
        static const std::uint64_t young =
            kYoungSeconds * static_cast<std::uint64_t>(sysconf(_SC_CLK_TCK));
        const std::uint64_t now = BootTicksNow();
        const std::uint64_t settled = woken == Woken::Timeout && now > young ? now - young : 0;
        scan.Scan(report, missed, settled);
        if (enough_)
            return;
        const bool widened = pace.Scanned(MonotonicNow(), ThreadCpuNanoseconds() - before, reading);
        if (unsettled)
            pace.ProgramOpened(MonotonicNow());
        if (widened) {
            if (!figures_.widenedIntervalMs)
                Say(MessageKind::Mode,
                    fmt::format("a scan took more than half the interval: scanning every {} ms "
                                "instead, and wider still if it must",
                                pace.IntervalMs()));
            figures_.widenedIntervalMs = pace.IntervalMs();
            CountSkipped(timer.Get());
            SetTimer(timer.Get(), pace.IntervalMs());
        }
    }
    // The loop may end, or be stopped, with the expiries of scans it never made waiting.
    CountSkipped(timer.Get());
}

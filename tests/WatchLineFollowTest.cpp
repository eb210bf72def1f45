// SPDX-License-Identifier: MIT
// watch-line --follow with real processes, in each of its ways: through eBPF and by the kernel's
// process events, where this test may use them, and by scanning.
#include "ContainerGroup.h"
#include "WatchLineRun.h"

#include <chrono>
#include <csignal>
#include <cstdint>
#include <fstream>
#include <functional>
#include <optional>
#include <regex>
#include <sstream>
#include <thread>
#include <utility>

#include <fmt/format.h>

#include <linux/connector.h>
#include <linux/netlink.h>
#include <pwd.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/socket.h>

namespace {

using namespace std::chrono_literals;

// A watched name that no other process on the machine holds.
const std::string kTag = "Tag" + std::to_string(getpid());

// A running watch-line --follow, once it has said how it follows.
class Following {
public:
    explicit Following(const Strings& Arguments, const std::filesystem::path& Program = kWatchLine)
        : started_(StartProcess(Program, Arguments)) {
        if (started_.pid < 0)
            return;
        // The line that says how it follows comes once new processes are being followed.
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (err_.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline)
            if (!ReadSome(started_.err, err_, 100ms) && Ended())
                break;
        modeLine_ = err_.substr(0, err_.find('\n'));
    }
    Following(const Following&) = delete;
    Following& operator=(const Following&) = delete;
    ~Following() {
        if (started_.pid > 0) {
            kill(started_.pid, SIGKILL);
            End(0);
        }
    }

    pid_t Pid() const { return started_.pid; }
    const std::string& ModeLine() const { return modeLine_; }

    // Waits for a report that holds `Text`, or until `Patience` has passed.
    bool AwaitOutput(const std::string& Text, std::chrono::milliseconds Patience = 20s) {
        return Await(started_.out, out_, Text, Patience);
    }

    // Waits for `Text` on standard error, or until 20 seconds have passed.
    bool AwaitError(const std::string& Text) { return Await(started_.err, err_, Text, 20s); }

    // Sends `Signal`, unless 0, and collects the rest of the run.
    ProcessResult End(int Signal) {
        if (Signal != 0)
            kill(started_.pid, Signal);
        ProcessResult rest = CollectOutput(started_, {});
        started_.pid = -1;
        rest.out = out_ + rest.out;
        rest.err = err_ + rest.err;
        return rest;
    }

    // Closes the end of the pipe that its output goes to, as a reader that leaves does.
    void CloseOutput() {
        close(started_.out);
        started_.out = open("/dev/null", O_RDONLY | O_CLOEXEC);
    }

private:
    // Whether it has ended, leaving it to be waited for: waitpid() takes no WNOWAIT, waitid() does.
    bool Ended() {
        siginfo_t info{};
        return waitid(P_PID, static_cast<id_t>(started_.pid), &info, WEXITED | WNOHANG | WNOWAIT) !=
                   0 ||
               info.si_pid != 0;
    }

    static bool Await(int Fd, std::string& Into, const std::string& Text,
                      std::chrono::milliseconds Patience) {
        const auto deadline = std::chrono::steady_clock::now() + Patience;
        while (Into.find(Text) == std::string::npos && std::chrono::steady_clock::now() < deadline)
            ReadSome(Fd, Into, 100ms);
        return Into.find(Text) != std::string::npos;
    }

    static bool ReadSome(int Fd, std::string& Into, std::chrono::milliseconds Patience) {
        pollfd wait{Fd, POLLIN, 0};
        if (poll(&wait, 1, static_cast<int>(Patience.count())) <= 0)
            return false;
        char buffer[4096];
        const ssize_t got = read(Fd, buffer, sizeof buffer);
        if (got <= 0)
            return false;
        Into.append(buffer, static_cast<std::size_t>(got));
        return true;
    }

    StartedProcess started_;
    std::string out_;
    std::string err_;
    std::string modeLine_;
};

// The line of figures a follower ended with, its last on standard error.
std::string FiguresOf(const ProcessResult& Ended) {
    const std::string& err = Ended.err;
    const std::size_t end = err.empty() || err.back() != '\n' ? err.size() : err.size() - 1;
    const std::size_t start = err.rfind('\n', end == 0 ? 0 : end - 1);
    return err.substr(start == std::string::npos ? 0 : start + 1, end - (start + 1));
}

// The number the figures give before `What`, or nothing when they give none.
std::optional<std::uint64_t> Counted(const std::string& Figures, const std::string& What) {
    std::smatch found;
    if (!std::regex_search(Figures, found, std::regex(R"((\d+) )" + What)))
        return {};
    return std::stoull(found[1]);
}

// grep's exit status for a follower that reported something or not, 2 where its figures say that
// it missed processes: on a shared machine, others' processes may end before they are read.
int ExpectedStatus(const ProcessResult& Ended, bool Reported) {
    const std::string figures = FiguresOf(Ended);
    bool missed = figures.find("hidden by") != std::string::npos;
    for (const char* what :
         {"ended before", "could not be read", "dropped in the kernel", "scans skipped"})
        missed = missed || Counted(figures, what).value_or(0) > 0;
    std::smatch lost;
    if (std::regex_search(figures, lost, std::regex(R"(events lost (\d+) times)")))
        missed = missed || std::stoull(lost[1]) > 0;
    return missed ? 2 : Reported ? 0 : 1;
}

// The lines of standard error but the one that says scanning widened its interval, which a busy
// machine may make it do at any interval.
std::ptrdiff_t LinesBesidesWidening(const std::string& Err) {
    return std::count(Err.begin(), Err.end(), '\n') -
           (Err.find("watch-line: a scan took more than half the interval") != std::string::npos);
}

// A process's state and its start time in clock ticks since boot, from its stat file.
struct StatOf {
    char state = 0;
    std::uint64_t startTicks = 0;
};

std::optional<StatOf> ReadStatOf(pid_t Pid) {
    std::ifstream file("/proc/" + std::to_string(Pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const std::size_t afterName = text.rfind(')');
    if (afterName == std::string::npos)
        return {};
    std::istringstream fields(text.substr(afterName + 2));
    StatOf stat;
    fields >> stat.state;
    // the fields from the parent's ID, field 4, to the start time, field 22
    std::string field;
    for (int i = 4; i < 22; ++i)
        fields >> field;
    fields >> stat.startTicks;
    return stat;
}

// Waits until `Pid` is in `State`, as a process takes a signal a while after it was sent.
bool AwaitState(pid_t Pid, char State) {
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    for (;;) {
        const std::optional<StatOf> stat = ReadStatOf(Pid);
        if (stat && stat->state == State)
            return true;
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(1ms);
    }
}

// The follower stopped, as a machine too busy to run it does, for at least `Least`, so that
// what starts meanwhile is found only afterwards.
class Stopped {
public:
    explicit Stopped(pid_t Pid, std::chrono::milliseconds Least = 0ms)
        : pid_(Pid), until_(std::chrono::steady_clock::now() + Least) {
        kill(pid_, SIGSTOP);
        if (!AwaitState(pid_, 'T'))
            ADD_FAILURE() << "the follower did not stop";
    }
    Stopped(const Stopped&) = delete;
    Stopped& operator=(const Stopped&) = delete;
    ~Stopped() {
        std::this_thread::sleep_until(until_);
        kill(pid_, SIGCONT);
    }

private:
    pid_t pid_;
    std::chrono::steady_clock::time_point until_;
};

// A program that has ended and not yet been waited for: its process is there, without arguments.
class Zombie {
public:
    Zombie() : started_(StartProcess("/bin/true", {"Zombie=1"})) {
        for (const int fd : {started_.in, started_.out, started_.err})
            close(fd);
        if (!AwaitState(started_.pid, 'Z'))
            ADD_FAILURE() << "the program did not end";
    }
    Zombie(const Zombie&) = delete;
    Zombie& operator=(const Zombie&) = delete;
    ~Zombie() { WaitForExit(started_.pid); }

private:
    StartedProcess started_;
};

// Stopped for this long, a follower that scans every 20 ms skips scans for certain.
constexpr auto kManyIntervals = 200ms;

// Why this test may not listen to the kernel's process events, or nothing when it may.
std::optional<std::string> EventsRefusedHere() {
    const int fd = socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_CONNECTOR);
    if (fd < 0)
        return std::string("no process-event connector: ") + std::strerror(errno);
    sockaddr_nl address{};
    address.nl_family = AF_NETLINK;
    address.nl_groups = CN_IDX_PROC;
    const bool bound = bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    const int error = errno;
    close(fd);
    if (!bound)
        return std::string("binding the process-event connector: ") + std::strerror(error);
    return {};
}

const std::string kBpfLine = "watch-line: following new processes through eBPF at each exec";
const std::string kEventsLine =
    "watch-line: following new processes through the kernel's process events";

// Why this test may not load eBPF, or nothing when it may: what watch-line itself says when it is
// asked to follow through eBPF alone.
const std::optional<std::string>& BpfRefusedHere() {
    static const std::optional<std::string> refused = []() -> std::optional<std::string> {
        Following probe({"--follow", "--via", "bpf", "-q", "--params", kTag, "--switches", ""});
        if (probe.ModeLine().starts_with(kBpfLine))
            return {};
        return probe.ModeLine();
    }();
    return refused;
}

// The ways to follow, each test run in every one.
enum class Way { Bpf, Events, Scanning };

class WatchLineFollow : public testing::TestWithParam<Way> {
protected:
    // The options that follow in this test's way; skips the test where that way is refused.
    Strings Follow(const Strings& More) {
        Strings arguments{"--follow"};
        if (GetParam() == Way::Scanning) {
            arguments.insert(arguments.end(), {"--interval", "20"});
        } else if (GetParam() == Way::Bpf) {
            arguments.insert(arguments.end(), {"--via", "bpf"});
            if (const std::optional<std::string>& refused = BpfRefusedHere())
                skipped_ = "eBPF is refused to this test (" + *refused +
                           "); the other ways' tests still run";
        } else {
            arguments.insert(arguments.end(), {"--via", "events"});
            if (const std::optional<std::string> refused = EventsRefusedHere())
                skipped_ = "the kernel's process events are refused to this test (" + *refused +
                           "); the other ways' tests still run";
        }
        arguments.insert(arguments.end(), More.begin(), More.end());
        return arguments;
    }

    void ExpectMode(const Following& Run) {
        if (GetParam() == Way::Bpf)
            EXPECT_EQ(Run.ModeLine(), kBpfLine + ", as --via asks");
        else if (GetParam() == Way::Events)
            EXPECT_EQ(Run.ModeLine(), kEventsLine + ", as --via asks");
        else
            EXPECT_EQ(Run.ModeLine(), "watch-line: following new processes by scanning them "
                                      "every 20 ms and whenever a program file is opened, as "
                                      "--interval asks");
    }

    std::string skipped_;
};

#define SKIP_WHERE_REFUSED()                                                                       \
    if (!skipped_.empty())                                                                         \
    GTEST_SKIP() << skipped_

TEST_P(WatchLineFollow, ReportsEachNewProcessFieldByField) {
    Strings arguments = Follow({"--json", "--params", kTag, "--switches", ""});
    SKIP_WHERE_REFUSED();
    // Fourteen hours east of UTC, where a time of day in local time marked Z would show.
    arguments.insert(arguments.begin(), {"TZ=<+14>-14", kWatchLine.string()});
    Following run(arguments, "/usr/bin/env");
    ExpectMode(run);
    // blanks, tabs, quotes, an empty argument and bytes that are not UTF-8
    const Strings childArguments{kTag + "=one two", "tab\there",   "",  "\"quoted\"",
                                 "say \"hi\"",      "bad\xff\xfe", "-x"};
    const auto before = std::chrono::system_clock::now();
    IdleChild child(childArguments);
    const pid_t pid = child.Pid();
    ASSERT_TRUE(run.AwaitOutput("\"pid\":" + std::to_string(pid) + ","));
    const auto after = std::chrono::system_clock::now();
    child.End();
    const ProcessResult ended = run.End(SIGTERM);
    EXPECT_EQ(ended.exitCode, ExpectedStatus(ended, true)) << ended.err;

    const json record = RecordOf(Records(ended.out), pid);
    ASSERT_FALSE(record.is_null()) << ended.out;
    ExpectProcessFields(record, before, after);
    EXPECT_EQ(record["entries"],
              json({kIdleChild.string(), "\"" + kTag + "=one two\"", "\"tab\there\"", "\"\"",
                    "\"\"quoted\"\"", "\"say \"hi\"\"", "bad\xef\xbf\xbd\xef\xbf\xbd", "-x"}));
    EXPECT_EQ(record["params"], json({kTag + "=one two", "tab\there", "", "\"quoted\"",
                                      "say \"hi\"", "bad\xef\xbf\xbd\xef\xbf\xbd"}));
    EXPECT_EQ(record["switches"], json({"x"}));
    EXPECT_EQ(record["paramWatch"], Rows({{kTag, "True", "one two"}}));
}

TEST_P(WatchLineFollow, MatchLinesAndTablesCarryTheProcessFieldsToo) {
    for (const Strings& format : {Strings{"-o"}, Strings{}}) {
        Strings options = format;
        options.insert(options.end(), {"--params", kTag, "--switches", ""});
        const Strings arguments = Follow(options);
        SKIP_WHERE_REFUSED();
        Following run(arguments);
        IdleChild child({kTag + ":\tx"});
        const std::string pid = std::to_string(child.Pid());
        ASSERT_TRUE(run.AwaitOutput(format.empty() ? "where     pid:" + pid : "pid:" + pid));
        ASSERT_TRUE(run.AwaitOutput("\n", 5s));
        const ProcessResult ended = run.End(SIGINT);
        const std::string parent = std::to_string(getpid());
        const std::string uid = std::to_string(getuid());
        const std::string user = getpwuid(getuid())->pw_name;
        const std::regex time(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z)");
        if (!format.empty()) {
            Strings fields;
            std::istringstream line(ended.out.substr(0, ended.out.find('\n')));
            for (std::string field; std::getline(line, field, '\t');)
                fields.push_back(field);
            ASSERT_EQ(fields.size(), 10u) << ended.out;
            EXPECT_EQ(Strings(fields.begin(), fields.end() - 1),
                      Strings({"pid:" + pid, "param", kTag, "exact", "\"\\tx\"", parent, uid, user,
                               kIdleChild.string()}));
            EXPECT_TRUE(std::regex_match(fields.back(), time)) << fields.back();
        } else {
            std::string rows = "where     pid:" + pid;
            for (const auto& [name, value] : {std::pair{"ppid", parent},
                                              {"uid", uid},
                                              {"user", user},
                                              {"exe", kIdleChild.string()}})
                rows.append(fmt::format("\n{:<10}{}", name, value));
            rows += "\ntime      ";
            const std::size_t at = ended.out.find(rows);
            ASSERT_NE(at, std::string::npos) << ended.out;
            const std::string shownTime = ended.out.substr(at + rows.size(), 24);
            EXPECT_TRUE(std::regex_match(shownTime, time)) << shownTime;
        }
    }
}

TEST_P(WatchLineFollow, ANewProgramOfAProcessSeenBeforeIsReported) {
    const Strings arguments = Follow({"--json", "--params", kTag, "--switches", ""});
    SKIP_WHERE_REFUSED();
    Following run(arguments);
    // The shell is seen first, its arguments matching nothing, the watched name in two halves;
    // then it becomes the idle child.
    const std::string half = kTag.substr(0, 2);
    StartedProcess shell =
        StartProcess("/bin/sh", {"-c", "sleep 0.3; exec \"$0\" \"$1$2=late\"", kIdleChild.string(),
                                 half, kTag.substr(half.size())});
    ASSERT_TRUE(run.AwaitOutput("\"pid\":" + std::to_string(shell.pid) + ","));
    CollectOutput(shell, {});
    const json record = RecordOf(Records(run.End(SIGTERM).out), shell.pid);
    EXPECT_EQ(record["entries"], json({kIdleChild.string(), kTag + "=late"}));
}

TEST_P(WatchLineFollow, MaxCountEndsItAtTheFirstMatch) {
    const Strings arguments = Follow({"-m1", "--json", "--params", kTag, "--switches", ""});
    SKIP_WHERE_REFUSED();
    Following run(arguments);
    // Processes that do not match are not reported, and count for nothing.
    IdleChild other({"Other=1"});
    IdleChild first({kTag + "=1"});
    IdleChild second({kTag + "=2"});
    const ProcessResult ended = run.End(0);
    EXPECT_EQ(ended.exitCode, ExpectedStatus(ended, true)) << ended.err;
    const json records = Records(ended.out);
    ASSERT_EQ(records.size(), 1u) << ended.out;
    EXPECT_EQ(records[0]["pid"], first.Pid());
    // The mode, then the figures, but for the widening that a busy machine may bring.
    EXPECT_EQ(LinesBesidesWidening(ended.err), 2) << ended.err;
    const std::string figures = FiguresOf(ended);
    EXPECT_TRUE(
        std::regex_match(figures, std::regex(R"(watch-line: \d+ processes seen, 1 reported, \d+ )"
                                             R"(ended before their arguments could be read.*)")))
        << figures;
}

TEST_P(WatchLineFollow, SignalsEndItWithGrepsExitStatus) {
    for (const int signal : {SIGTERM, SIGINT, SIGHUP})
        for (const bool matching : {false, true}) {
            const Strings arguments = Follow({"-o", "--params", kTag, "--switches", ""});
            SKIP_WHERE_REFUSED();
            Following run(arguments);
            // The child ends only after the follower: a child that ends may leave a process with
            // its arguments behind for a moment (the leak checker's tracer, in the sanitized
            // build), which a scan would report too.
            std::optional<IdleChild> child;
            if (matching) {
                child.emplace(Strings{kTag});
                ASSERT_TRUE(run.AwaitOutput("pid:" + std::to_string(child->Pid())));
            }
            const ProcessResult ended = run.End(signal);
            EXPECT_EQ(ended.exitCode, ExpectedStatus(ended, matching)) << strsignal(signal);
            // one line on how it followed, one with the figures, and nothing else
            EXPECT_EQ(LinesBesidesWidening(ended.err), 2) << ended.err;
            EXPECT_NE(ended.err.find(matching ? ", 1 reported, " : ", 0 reported, "),
                      std::string::npos)
                << ended.err;
        }
}

TEST_P(WatchLineFollow, AReaderThatLeavesEndsItQuietly) {
    const Strings arguments = Follow({"--json", "--params", kTag, "--switches", ""});
    SKIP_WHERE_REFUSED();
    Following run(arguments);
    run.CloseOutput();
    const auto leftAt = std::chrono::steady_clock::now();
    // It notices without having to write.
    ProcessResult ended = run.End(0);
    EXPECT_LT(std::chrono::steady_clock::now() - leftAt, 10s);
    EXPECT_EQ(ended.exitCode, ExpectedStatus(ended, false)) << ended.err;
    EXPECT_EQ(LinesBesidesWidening(ended.err), 2) << ended.err;
    EXPECT_EQ(ended.err.find("error"), std::string::npos) << ended.err;
}

TEST_P(WatchLineFollow, NeverReportsItself) {
    // Its own command line holds the watched switch, as the other process's does.
    const Strings arguments =
        Follow({"--all-processes", "--json", "--params", "", "--switches=--follow"});
    SKIP_WHERE_REFUSED();
    IdleChild running({"--follow"});
    Following run(arguments);
    IdleChild started({"--follow"});
    ASSERT_TRUE(run.AwaitOutput("\"pid\":" + std::to_string(started.Pid()) + ","));
    const pid_t self = run.Pid();
    ASSERT_GT(self, 0);
    const ProcessResult ended = run.End(SIGTERM);
    const json records = Records(ended.out);
    EXPECT_FALSE(RecordOf(records, running.Pid()).is_null()) << "running first";
    EXPECT_TRUE(RecordOf(records, self).is_null());
}

TEST_P(WatchLineFollow, ReportsTheRealUserOfAProcessThatActsAsAnother) {
    if (geteuid() != 0 || std::string_view(SETPRIV).empty())
        GTEST_SKIP() << "a process whose real user is not its effective one is started here by "
                        "root through setpriv";
    const Strings arguments = Follow({"--json", "--params", kTag, "--switches", ""});
    SKIP_WHERE_REFUSED();
    Following run(arguments);
    // Real user nobody, effective user root, as a set-user-ID program runs.
    constexpr uid_t kReal = 65534;
    IdleChild child(StartedBy{{SETPRIV, "--ruid=" + std::to_string(kReal)}}, {kTag + "=1"});
    std::ifstream status("/proc/" + std::to_string(child.Pid()) + "/status");
    const std::string text((std::istreambuf_iterator<char>(status)),
                           std::istreambuf_iterator<char>());
    ASSERT_NE(text.find("\nUid:\t65534\t0\t"), std::string::npos) << text;
    // setpriv's own command line matches too, before it runs the idle child.
    const bool reported = run.AwaitOutput("\"exe\":\"" + kIdleChild.string() + "\"");
    const ProcessResult ended = run.End(SIGTERM);
    ASSERT_TRUE(reported) << ended.out << ended.err;
    json record;
    for (const json& each : Records(ended.out))
        if (each["pid"] == child.Pid() && each["exe"] == kIdleChild.string())
            record = each;
    ASSERT_FALSE(record.is_null()) << ended.out;
    EXPECT_EQ(record["uid"], kReal);
    EXPECT_EQ(record["user"], std::string(getpwuid(kReal)->pw_name));
}

// The group is read from the process as it runs, in every way: here it is in the group before it
// starts the program reported.
TEST_P(WatchLineFollow, ReportsTheGroupAndContainerOfAProcessInAContainersGroup) {
    const Strings arguments = Follow({"--json", "--params", kTag, "--switches", ""});
    SKIP_WHERE_REFUSED();
    // Each test's own, as the tests of other ways may run meanwhile.
    const std::string id = fmt::format("{:064x}", getpid());
    const ContainerGroup group(id);
    Following run(arguments);
    ExpectMode(run);
    pid_t pid = 0;
    {
        // A shell that waits for a line, then starts the idle child in its place, in the group.
        const StartedProcess shell =
            StartProcess("/bin/sh", {"-c", "read go && exec \"$0\" \"$@\"", kIdleChild.string(),
                                     kTag + "=grouped"});
        ASSERT_GT(shell.pid, 0);
        pid = shell.pid;
        if (!group.Take(pid)) {
            CollectOutput(shell, {});
            GTEST_SKIP() << "a control group cannot be made here (it takes root and cgroup2)";
        }
        ASSERT_EQ(write(shell.in, "\n", 1), 1);
        const bool seen = run.AwaitOutput("\"entries\":[\"" + kIdleChild.string() + "\"");
        CollectOutput(shell, {});
        ASSERT_TRUE(seen);
    }
    const ProcessResult ended = run.End(SIGTERM);
    json record;
    for (const json& each : Records(ended.out))
        if (each["pid"] == pid && each["entries"][0] == kIdleChild.string())
            record = each;
    ASSERT_FALSE(record.is_null()) << ended.out;
    EXPECT_EQ(record["cgroup"], "/docker-" + id + ".scope");
    EXPECT_EQ(record["container"], id);
}

TEST_P(WatchLineFollow, CountsAProgramThatEndedBeforeItCouldBeRead) {
    const Strings arguments = Follow({"-o", "--params", kTag, "--switches", ""});
    SKIP_WHERE_REFUSED();
    // Through eBPF nothing ends before it is read: WatchLineFollowBpf shows such programs reported.
    if (GetParam() == Way::Bpf)
        GTEST_SKIP() << "through eBPF, the arguments are read in the kernel at the exec";
    Following run(arguments);
    std::optional<Zombie> zombie;
    {
        const Stopped stopped(run.Pid(), kManyIntervals);
        zombie.emplace();
    }
    // Found after the program that ended, so that it is counted by the time this is reported.
    IdleChild marker({kTag});
    ASSERT_TRUE(run.AwaitOutput("pid:" + std::to_string(marker.Pid()) + "\t"));
    const ProcessResult ended = run.End(SIGTERM);
    const std::string figures = FiguresOf(ended);
    EXPECT_GE(Counted(figures, "ended before their arguments could be read").value_or(0), 1u)
        << figures;
    if (GetParam() == Way::Scanning) {
        EXPECT_GE(Counted(figures, "scans skipped for being late").value_or(0), 1u) << figures;
    }
    EXPECT_EQ(ended.exitCode, 2) << figures;
}

TEST_P(WatchLineFollow, AllLinesReportsProcessesThatMatchedNothingToo) {
    const Strings arguments = Follow({"--json", "--all-lines", "--params", kTag, "--switches", ""});
    SKIP_WHERE_REFUSED();
    Following run(arguments);
    IdleChild child({"nothing" + kTag});
    ASSERT_TRUE(run.AwaitOutput("\"pid\":" + std::to_string(child.Pid()) + ","));
    const ProcessResult ended = run.End(SIGTERM);
    // it reported what it printed, though nothing matched
    EXPECT_EQ(ended.exitCode, ExpectedStatus(ended, false)) << ended.err;
    EXPECT_EQ(RecordOf(Records(ended.out), child.Pid())["paramWatch"], Rows({{kTag, nullptr, ""}}));
    EXPECT_EQ(ended.err.find(" 0 reported"), std::string::npos) << ended.err;
}

TEST_P(WatchLineFollow, HidesTheSecretsOfWhatItReportsAsTheExampleUnitRunsIt) {
    const Strings arguments = Follow({"--json", "--secrets"});
    SKIP_WHERE_REFUSED();
    Following run(arguments);
    const std::string secret = kSecretBytes + kTag;
    IdleChild child({"--password", secret, "-Token:" + secret, "api-key=" + secret});
    ASSERT_TRUE(run.AwaitOutput("\"pid\":" + std::to_string(child.Pid()) + ","));
    const ProcessResult ended = run.End(SIGTERM);
    // other processes of the machine may hold what looks like a secret to no watched name
    const std::string record = RecordOf(Records(ended.out), child.Pid()).dump();
    EXPECT_EQ(ShownBytesOfSecrets(record), "") << record;
    EXPECT_EQ(record.find(kTag), std::string::npos) << record;
    EXPECT_NE(record.find("***"), std::string::npos) << record;
    EXPECT_EQ(ShownBytesOfSecrets(ended.err), "") << ended.err;
}

INSTANTIATE_TEST_SUITE_P(, WatchLineFollow, testing::Values(Way::Bpf, Way::Events, Way::Scanning),
                         [](const testing::TestParamInfo<Way>& Info) {
                             return Info.param == Way::Bpf      ? "ByBpf"
                                    : Info.param == Way::Events ? "ByEvents"
                                                                : "ByScanning";
                         });

// What watch-line says of each way it is refused for want of privileges.
const std::string kBpfRefusal = WATCH_LINE_BPF ? "eBPF needs root or CAP_BPF with CAP_PERFMON "
                                                 "(Operation not permitted)"
                                               : "this watch-line was built without eBPF";
const std::string kEventsRefusal =
    "the kernel's process events need root or CAP_NET_ADMIN (Operation not permitted)";

// The capabilities each way needs, as setpriv names them.
const Strings kBpfCapabilities{"bpf", "perfmon", "sys_admin"};
const Strings kEventsCapabilities{"net_admin"};

// watch-line with `Options`, started without `Capabilities`: by setpriv where this test has them,
// as it is where it has none of them, or nothing where setpriv is needed and missing.
std::optional<std::pair<std::filesystem::path, Strings>>
WithoutCapabilities(const Strings& Capabilities, const Strings& Options) {
    const bool bpfHere = !BpfRefusedHere();
    const bool eventsHere = !EventsRefusedHere();
    if (!bpfHere && !eventsHere)
        return std::pair{kWatchLine, Options};
    if (std::string_view(SETPRIV).empty())
        return {};
    std::string dropped;
    for (const std::string& capability : Capabilities)
        dropped += (dropped.empty() ? "-" : ",-") + capability;
    Strings arguments{"--bounding-set=" + dropped, "--inh-caps=" + dropped, kWatchLine.string()};
    arguments.insert(arguments.end(), Options.begin(), Options.end());
    return std::pair{std::filesystem::path(SETPRIV), arguments};
}

TEST(WatchLineFollowFallback, TakesTheNextWayAndSaysWhyWhereOneIsRefused) {
    Strings withoutEither = kBpfCapabilities;
    withoutEither.insert(withoutEither.end(), kEventsCapabilities.begin(),
                         kEventsCapabilities.end());
    const struct {
        Strings dropped;
        std::string modeLine;
    } cases[] = {
        {kBpfCapabilities, kEventsLine + ": " + kBpfRefusal},
        {withoutEither, "watch-line: following new processes by scanning them every 100 ms and "
                        "whenever a program file is opened: " +
                            kBpfRefusal + "; " + kEventsRefusal},
    };
    for (const auto& [dropped, modeLine] : cases) {
        const auto started =
            WithoutCapabilities(dropped, {"--follow", "-o", "--params", kTag, "--switches", ""});
        if (!started)
            GTEST_SKIP() << "setpriv is needed to start watch-line without its capabilities";
        // Where this test has no privileges at all, only the last case can be seen.
        if (started->first == kWatchLine && dropped != withoutEither)
            continue;
        Following run(started->second, started->first);
        EXPECT_EQ(run.ModeLine(), modeLine);
        IdleChild child({kTag + "=1"});
        ASSERT_TRUE(run.AwaitOutput("pid:" + std::to_string(child.Pid()) + "\t")) << modeLine;
        const ProcessResult ended = run.End(SIGTERM);
        EXPECT_EQ(ended.exitCode, ExpectedStatus(ended, true)) << ended.err;
        // Only the way taken has figures of its own to give.
        EXPECT_EQ(ended.err.find("dropped in the kernel"), std::string::npos) << ended.err;
        if (dropped == withoutEither) {
            EXPECT_EQ(ended.err.find("lost"), std::string::npos) << ended.err;
        }
    }
}

TEST(WatchLineFollowFallback, AWayAskedForThatIsRefusedIsAUsageError) {
    const struct {
        std::string way;
        Strings dropped;
        std::string refusal;
    } cases[] = {{"bpf", kBpfCapabilities, kBpfRefusal},
                 {"events", kEventsCapabilities, kEventsRefusal}};
    for (const auto& [way, dropped, refusal] : cases) {
        const auto started = WithoutCapabilities(
            dropped, {"--follow", "--via", way, "--params", kTag, "--switches", ""});
        if (!started)
            GTEST_SKIP() << "setpriv is needed to start watch-line without its capabilities";
        const ProcessResult ended = RunProcess(started->first, started->second);
        EXPECT_EQ(ended.exitCode, 2) << way;
        EXPECT_EQ(ended.err, fmt::format("watch-line: --via {}: {}\n", way, refusal));
        EXPECT_EQ(ended.out, "");
    }
}

// What only the exec trace sees: processes that end, start another program, or overwrite their
// arguments before anything could read them from /proc, and argument areas larger than one of
// its records.
TEST(WatchLineFollowBpf, ReportsEachProgramWithTheArgumentsItWasStartedWith) {
    if (const std::optional<std::string>& refused = BpfRefusedHere())
        GTEST_SKIP() << "eBPF is refused to this test (" << *refused << ")";
    const std::string shell = std::filesystem::canonical("/bin/sh").string();
    const std::string truePath = std::filesystem::canonical("/bin/true").string();
    // Beyond the exec trace's record of 16 KiB, and beyond one argument's largest, 128 KiB.
    Strings longArguments{kTag + "=long"};
    for (std::size_t i = 0; i < 40; ++i)
        longArguments.push_back(std::string(1000 + i, static_cast<char>('a' + i % 26)));
    longArguments.push_back(std::string(std::size_t{128} * 1024 - 1, 'z'));
    Strings longEntries{truePath};
    longEntries.insert(longEntries.end(), longArguments.begin(), longArguments.end());
    const struct {
        std::string what;
        std::filesystem::path program;
        Strings arguments;
        // The entries of each report of its process, in order.
        std::vector<Strings> reports;
    } cases[] = {
        {"a program that ends at once",
         "/bin/true",
         {kTag + "=true", "two words"},
         {{truePath, kTag + "=true", "\"two words\""}}},
        {"a wrapper that starts another program at once",
         "/bin/sh",
         {"-c", "exec /bin/true " + kTag + "=SECOND", kTag + "=FIRST"},
         {{shell, "-c", "\"exec /bin/true " + kTag + "=SECOND\"", kTag + "=FIRST"},
          {truePath, kTag + "=SECOND"}}},
        {"a program that overwrites its arguments at start",
         ARGS_PROBE,
         {"scrub", kTag + "=secret"},
         {{std::filesystem::canonical(ARGS_PROBE).string(), "scrub", kTag + "=secret"}}},
        {"a program with a long argument area", "/bin/true", longArguments, {longEntries}},
    };
    for (const auto& [what, program, arguments, reports] : cases) {
        Following run({"--follow", "--via", "bpf", "--json", "--params", kTag, "--switches", ""});
        ASSERT_EQ(run.ModeLine(), kBpfLine + ", as --via asks");
        const StartedProcess started = StartProcess(program, arguments);
        const pid_t pid = started.pid;
        CollectOutput(started, {});
        // Its reports come in the order of its programs: the last one's shows them all there.
        ASSERT_TRUE(run.AwaitOutput(reports.back()[1])) << what;
        ASSERT_TRUE(run.AwaitOutput("\n", 5s)) << what;
        const ProcessResult ended = run.End(SIGTERM);
        std::vector<Strings> shown;
        for (const json& record : Records(ended.out))
            if (record["pid"] == pid)
                shown.push_back(record["entries"].get<Strings>());
        EXPECT_EQ(shown, reports) << what;
        EXPECT_NE(ended.err.find("; 0 dropped in the kernel"), std::string::npos) << ended.err;
    }
}

// A follower that reads nothing while huge command lines come: what the ring buffer cannot hold is
// dropped in the kernel, and counted there, and the rest is reported whole.
TEST(WatchLineFollowBpf, CountsWhatTheKernelDropped) {
    if (const std::optional<std::string>& refused = BpfRefusedHere())
        GTEST_SKIP() << "eBPF is refused to this test (" << *refused << ")";
    Following run({"--follow", "--via", "bpf", "-o", "--params", kTag, "--switches", ""});
    ASSERT_EQ(run.ModeLine(), kBpfLine + ", as --via asks");
    ASSERT_EQ(kill(run.Pid(), SIGSTOP), 0);
    // 1 MiB each, 24 MiB in all: far more than the ring buffer of 16 MiB takes while it keeps half
    // of itself free.
    constexpr int kHuge = 24;
    const Strings bulk(8, std::string(std::size_t{127} * 1024, 'b'));
    for (int i = 0; i < kHuge; ++i) {
        Strings arguments{kTag + "=" + std::to_string(i)};
        arguments.insert(arguments.end(), bulk.begin(), bulk.end());
        RunProcess("/bin/true", arguments);
    }
    ASSERT_EQ(kill(run.Pid(), SIGCONT), 0);
    // What comes after them is reported after them.
    RunProcess("/bin/true", {kTag + "=last"});
    ASSERT_TRUE(run.AwaitOutput("\tlast\t"));
    const ProcessResult ended = run.End(SIGTERM);
    int reported = 0;
    for (int i = 0; i < kHuge; ++i)
        reported += ended.out.find(fmt::format("\t{}\t", i)) != std::string::npos;
    std::smatch dropped;
    ASSERT_TRUE(std::regex_search(ended.err, dropped, std::regex("; (\\d+) dropped in the kernel")))
        << ended.err;
    EXPECT_LT(reported, kHuge);
    EXPECT_GT(reported, 0);
    // Others' processes may have been dropped too.
    EXPECT_GE(std::stoi(dropped[1]), kHuge - reported) << ended.err;
}

// Each process's stat file is kept open from scan to scan; with few descriptors allowed, those
// past the limit are read by their path, and a new process is still reported.
TEST(WatchLineFollowScanning, ReportsNewProcessesWithFewDescriptors) {
    Following run({"-c", "ulimit -n 70 && exec \"$0\" \"$@\"", kWatchLine.string(), "--follow",
                   "--interval", "20", "-o", "--params", kTag, "--switches", ""},
                  "/bin/sh");
    IdleChild child({kTag + "=1"});
    ASSERT_TRUE(run.AwaitOutput("pid:" + std::to_string(child.Pid()) + "\t"));
    const ProcessResult ended = run.End(SIGTERM);
    EXPECT_EQ(ended.exitCode, ExpectedStatus(ended, true)) << ended.err;
    EXPECT_NE(ended.err.find(", 0 could not be read"), std::string::npos) << ended.err;
}

// Runs `Scenario` as the first process of a PID namespace and a mount namespace of its own, with
// a /proc of that namespace mounted with `ProcOptions`: there every process is the test's own, so
// that the figures can be known exactly and a process ID taken again. What `Scenario` returns
// comes back; nothing, with `Refused` saying why, where the namespaces are not allowed.
std::optional<json> InOwnNamespace(const std::string& ProcOptions,
                                   const std::function<json()>& Scenario, std::string& Refused) {
    int result[2];
    if (pipe2(result, O_CLOEXEC) != 0)
        return {};
    // Refusals begin with '!', which no JSON does.
    const auto tell = [&](const std::string& Text) {
        for (std::size_t at = 0; at < Text.size();) {
            const ssize_t written = write(result[1], Text.data() + at, Text.size() - at);
            if (written <= 0)
                break;
            at += static_cast<std::size_t>(written);
        }
    };
    const pid_t outer = fork();
    if (outer == 0) {
        close(result[0]);
        if (unshare(CLONE_NEWPID | CLONE_NEWNS) != 0) {
            tell(std::string("!unshare(CLONE_NEWPID | CLONE_NEWNS): ") + std::strerror(errno));
            _exit(0);
        }
        const pid_t first = fork();
        if (first == 0) {
            if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                mount("proc", "/proc", "proc", MS_NOSUID | MS_NODEV | MS_NOEXEC,
                      ProcOptions.c_str()) != 0) {
                tell(std::string("!mounting /proc: ") + std::strerror(errno));
                _exit(0);
            }
            tell(Scenario().dump());
            _exit(0);
        }
        WaitForExit(first);
        _exit(0);
    }
    close(result[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t got; (got = read(result[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(got));
    close(result[0]);
    WaitForExit(outer);
    if (text.empty() || text.front() == '!') {
        Refused =
            text.empty() ? "the namespace's first process ended without a word" : text.substr(1);
        return {};
    }
    return json::parse(text);
}

#define SKIP_WITHOUT_NAMESPACES()                                                                  \
    if (geteuid() != 0)                                                                            \
    GTEST_SKIP() << "a PID namespace of the test's own needs root"

json Ended(Following& Run) {
    const ProcessResult ended = Run.End(SIGTERM);
    return {{"out", ended.out}, {"err", ended.err}, {"status", ended.exitCode}};
}

// Everything stays on the ID of a process that ended and whose ID was taken again, but its start
// time: with few descriptors, its stat file is read by its path, which shows the new process.
// Between two scans, a program also ended and was left unwaited for. Each of the three is counted.
TEST(WatchLineFollowOwnProcesses, ReportsAProcessIdTakenAgainAndCountsEveryMiss) {
    SKIP_WITHOUT_NAMESPACES();
    for (const auto& [descriptors, limit] :
         {std::pair{"read by their paths", "ulimit -n 64 && "}, {"kept open", ""}}) {
        const auto scenario = [limit = std::string(limit)] {
            Following run({"-c", limit + "exec \"$0\" \"$@\"", kWatchLine.string(), "--follow",
                           "--interval", "20", "--json", "--params", kTag, "--switches", ""},
                          "/bin/sh");
            std::optional<IdleChild> first;
            {
                const Stopped stopped(run.Pid());
                first.emplace(Strings{kTag + "=first"});
            }
            json result{{"pid", first->Pid()}};
            if (!run.AwaitOutput(kTag + "=first"))
                return Ended(run);
            const std::optional<StatOf> firstStat = ReadStatOf(first->Pid());
            std::optional<IdleChild> second;
            std::optional<Zombie> zombie;
            {
                const Stopped stopped(run.Pid(), kManyIntervals);
                first->End();
                // A start time of its own, in the clock ticks that start times count.
                const auto ticks = static_cast<std::uint64_t>(sysconf(_SC_CLK_TCK));
                for (timespec now{};
                     clock_gettime(CLOCK_BOOTTIME, &now) == 0 &&
                     static_cast<std::uint64_t>(now.tv_sec) * ticks +
                             static_cast<std::uint64_t>(now.tv_nsec) * ticks / 1'000'000'000 <=
                         firstStat.value_or(StatOf{}).startTicks + 1;)
                    std::this_thread::sleep_for(5ms);
                // The next process of the namespace takes the ID of the first.
                std::ofstream("/proc/sys/kernel/ns_last_pid") << result["pid"].get<pid_t>() - 1;
                second.emplace(Strings{kTag + "=second"});
                result["again"] = second->Pid();
                zombie.emplace();
            }
            run.AwaitOutput(kTag + "=second");
            result.update(Ended(run));
            return result;
        };
        std::string refused;
        const std::optional<json> result = InOwnNamespace("", scenario, refused);
        if (!result)
            GTEST_SKIP() << "no PID namespace of the test's own: " << refused;
        SCOPED_TRACE(descriptors);
        ASSERT_EQ((*result)["again"], (*result)["pid"]) << "the process ID was not taken again";
        const json records = Records((*result)["out"]);
        ASSERT_EQ(records.size(), 2u) << (*result)["out"];
        for (std::size_t i = 0; i < records.size(); ++i) {
            EXPECT_EQ(records[i]["pid"], (*result)["pid"]);
            EXPECT_EQ(records[i]["entries"],
                      json({kIdleChild.string(), kTag + (i == 0 ? "=first" : "=second")}));
        }
        const ProcessResult ended{(*result)["status"], (*result)["out"], (*result)["err"]};
        EXPECT_TRUE(std::regex_match(
            FiguresOf(ended),
            std::regex(R"(watch-line: 3 processes seen, 2 reported, 1 ended before their )"
                       R"(arguments could be read, 0 could not be read; [1-9]\d* scans skipped )"
                       R"(for being late)")))
            << ended.err;
        EXPECT_EQ(ended.exitCode, 2);
    }
}

// With /proc mounted hidepid=, the processes of other users are hidden or cannot be read, and the
// figures say so.
TEST(WatchLineFollowOwnProcesses, SaysThatProcessesOfOtherUsersAreHidden) {
    SKIP_WITHOUT_NAMESPACES();
    if (std::string_view(SETPRIV).empty())
        GTEST_SKIP() << "setpriv is needed to follow as another user";
    const Strings asNobody{SETPRIV, "--reuid=65534", "--regid=65534", "--clear-groups"};
    for (const auto& [option, figures] :
         {std::pair{"hidepid=invisible", "1 processes seen, 1 reported, 0 ended before their "
                                         "arguments could be read, 0 could not be read"},
          {"hidepid=noaccess", "2 processes seen, 1 reported, 0 ended before their arguments "
                               "could be read, 1 could not be read (1 hidden by /proc's "
                               "hidepid=noaccess)"}}) {
        const auto scenario = [&asNobody] {
            Strings arguments(asNobody.begin() + 1, asNobody.end());
            arguments.insert(arguments.end(), {kWatchLine.string(), "--follow", "--interval", "20",
                                               "--json", "--params", kTag, "--switches", ""});
            Following run(arguments, asNobody.front());
            std::optional<IdleChild> root;
            std::optional<IdleChild> own;
            {
                const Stopped stopped(run.Pid());
                root.emplace(Strings{kTag + "=root"});
                own.emplace(StartedBy{asNobody}, Strings{kTag + "=own"});
            }
            json result{{"own", own->Pid()}};
            run.AwaitOutput(kTag + "=own");
            result.update(Ended(run));
            return result;
        };
        std::string refused;
        const std::optional<json> result = InOwnNamespace(option, scenario, refused);
        if (!result)
            GTEST_SKIP() << "no PID namespace of the test's own: " << refused;
        SCOPED_TRACE(option);
        const json records = Records((*result)["out"]);
        ASSERT_EQ(records.size(), 1u) << (*result)["out"];
        EXPECT_EQ(records[0]["pid"], (*result)["own"]);
        const ProcessResult ended{(*result)["status"], (*result)["out"], (*result)["err"]};
        const std::string line = FiguresOf(ended);
        EXPECT_TRUE(line.starts_with("watch-line: " + std::string(figures) + "; ")) << line;
        EXPECT_TRUE(
            line.ends_with(" scans skipped for being late; the processes of other users are "
                           "hidden by /proc's " +
                           std::string(option)))
            << ended.err;
        EXPECT_EQ(ended.exitCode, 2);
    }
}

// Where a scan costs more than half the interval, the interval widens, and standard error says so
// once, instead of scanning as often as asked on a whole core.
TEST(WatchLineFollowOwnProcesses, AScanThatCannotKeepUpWidensTheInterval) {
    SKIP_WITHOUT_NAMESPACES();
    const auto scenario = [] {
        // Enough processes that reading each one's stat file takes more than half a millisecond.
        constexpr int kProcesses = 2000;
        int hold[2];
        if (pipe2(hold, O_CLOEXEC) != 0)
            return json();
        for (int i = 0; i < kProcesses; ++i)
            if (fork() == 0) {
                close(hold[1]);
                char byte;
                while (read(hold[0], &byte, 1) < 0 && errno == EINTR) {
                }
                _exit(0);
            }
        close(hold[0]);
        Following run({"--follow", "--interval", "1", "-o", "--params", kTag, "--switches", ""});
        const bool said = run.AwaitError("a scan took more than half the interval");
        json result = Ended(run);
        result["said"] = said;
        close(hold[1]);
        return result;
    };
    std::string refused;
    const std::optional<json> result = InOwnNamespace("", scenario, refused);
    if (!result)
        GTEST_SKIP() << "no PID namespace of the test's own: " << refused;
    const std::string err = (*result)["err"];
    EXPECT_TRUE((*result)["said"].get<bool>()) << err;
    const std::regex widened(
        R"(watch-line: a scan took more than half the interval: scanning every \d+ ms instead, )"
        R"(and wider still if it must\n)");
    EXPECT_EQ(std::distance(std::sregex_iterator(err.begin(), err.end(), widened),
                            std::sregex_iterator()),
              1)
        << err;
    EXPECT_TRUE(std::regex_search(err, std::regex(R"(; scanning widened to every \d+ ms\n$)")))
        << err;
}

// Scanning once an hour, a process is still reported at once: the opening of its program and of
// the dynamic loader wakes a scan. Nothing is missed, and the status is grep's.
TEST(WatchLineFollowOwnProcesses, AProgramsStartWakesAScan) {
    SKIP_WITHOUT_NAMESPACES();
    const auto scenario = [] {
        Following run(
            {"--follow", "--interval", "3600000", "--json", "--params", kTag, "--switches", ""});
        IdleChild child({kTag + "=woken"});
        json result{{"pid", child.Pid()}, {"reported", run.AwaitOutput(kTag + "=woken")}};
        result.update(Ended(run));
        return result;
    };
    std::string refused;
    const std::optional<json> result = InOwnNamespace("", scenario, refused);
    if (!result)
        GTEST_SKIP() << "no PID namespace of the test's own: " << refused;
    EXPECT_TRUE((*result)["reported"].get<bool>()) << (*result)["err"];
    const json records = Records((*result)["out"]);
    ASSERT_EQ(records.size(), 1u) << (*result)["out"];
    EXPECT_EQ(records[0]["pid"], (*result)["pid"]);
    const ProcessResult ended{(*result)["status"], (*result)["out"], (*result)["err"]};
    // The child may also have been seen before its exec, with its starter's arguments.
    EXPECT_TRUE(std::regex_match(
        FiguresOf(ended),
        std::regex(R"(watch-line: [12] processes seen, 1 reported, 0 ended before their )"
                   R"(arguments could be read, 0 could not be read; 0 scans skipped for being )"
                   R"(late)")))
        << ended.err;
    EXPECT_EQ(ended.exitCode, 0);
}

} // namespace

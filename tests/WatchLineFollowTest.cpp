// SPDX-License-Identifier: MIT
// watch-line --follow with real processes, in each of its ways: through eBPF and by the kernel's
// process events, where this test may use them, and by scanning.
#include "WatchLineRun.h"

#include <chrono>
#include <csignal>
#include <optional>
#include <regex>
#include <sstream>
#include <utility>

#include <fmt/format.h>

#include <linux/connector.h>
#include <linux/netlink.h>
#include <pwd.h>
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
        const auto deadline = std::chrono::steady_clock::now() + Patience;
        while (out_.find(Text) == std::string::npos && std::chrono::steady_clock::now() < deadline)
            ReadSome(started_.out, out_, 100ms);
        return out_.find(Text) != std::string::npos;
    }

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
    // Left to be waited for by End: waitpid would refuse WNOWAIT.
    bool Ended() {
        siginfo_t ended{};
        return waitid(P_PID, static_cast<id_t>(started_.pid), &ended,
                      WEXITED | WNOHANG | WNOWAIT) != 0 ||
               ended.si_pid != 0;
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
                                      "every 20 ms, as --interval asks");
    }

    std::string skipped_;
};

#define SKIP_WHERE_REFUSED()                                                                       \
    if (!skipped_.empty())                                                                         \
    GTEST_SKIP() << skipped_

TEST_P(WatchLineFollow, ReportsEachNewProcessFieldByField) {
    const Strings arguments = Follow({"--json", "--params", kTag, "--switches", ""});
    SKIP_WHERE_REFUSED();
    Following run(arguments);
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
    EXPECT_EQ(ended.exitCode, 0);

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
    EXPECT_EQ(ended.exitCode, 0);
    const json records = Records(ended.out);
    ASSERT_EQ(records.size(), 1u) << ended.out;
    EXPECT_EQ(records[0]["pid"], first.Pid());
    const std::string figures = ended.err.substr(ended.err.find('\n') + 1);
    EXPECT_TRUE(
        std::regex_match(figures, std::regex(R"(watch-line: \d+ processes seen, 1 reported, \d+ )"
                                             R"(ended before their arguments could be read.*\n)")))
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
            EXPECT_EQ(ended.exitCode, matching ? 0 : 1) << strsignal(signal);
            // one line on how it followed, one with the figures, and nothing else
            EXPECT_EQ(std::count(ended.err.begin(), ended.err.end(), '\n'), 2) << ended.err;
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
    EXPECT_EQ(ended.exitCode, 1);
    EXPECT_EQ(std::count(ended.err.begin(), ended.err.end(), '\n'), 2) << ended.err;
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

TEST_P(WatchLineFollow, AllLinesReportsProcessesThatMatchedNothingToo) {
    const Strings arguments = Follow({"--json", "--all-lines", "--params", kTag, "--switches", ""});
    SKIP_WHERE_REFUSED();
    Following run(arguments);
    IdleChild child({"nothing" + kTag});
    ASSERT_TRUE(run.AwaitOutput("\"pid\":" + std::to_string(child.Pid()) + ","));
    const ProcessResult ended = run.End(SIGTERM);
    // it reported what it printed, though nothing matched
    EXPECT_EQ(ended.exitCode, 1);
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
        {withoutEither, "watch-line: following new processes by scanning them every 100 ms: " +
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
        EXPECT_EQ(ended.exitCode, 0);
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
        EXPECT_NE(ended.err.find("; 0 processes dropped in the kernel"), std::string::npos)
            << ended.err;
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
    ASSERT_TRUE(std::regex_search(ended.err, dropped,
                                  std::regex("; (\\d+) processes dropped in the kernel")))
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
    EXPECT_EQ(ended.exitCode, 0);
    EXPECT_NE(ended.err.find(", 0 could not be read"), std::string::npos) << ended.err;
}

} // namespace

// SPDX-License-Identifier: MIT
// watch-line: shows in a terminal what the demonstration window shows for a command line, for
// command lines given as arguments, read from files, taken from running processes, or from
// processes as they start.
#include "Options.h"
#include "Utf8Characters.h"
#include "report/Formats.h"
#include "report/Output.h"
#include "report/Text.h"
#include "report/Watch.h"
#include "sources/Follow.h"
#include "sources/LineReader.h"
#include "sources/Processes.h"
#include "sources/Times.h"
#include "sources/UserNames.h"

#include <fmt/format.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

namespace {

// One run over every command line the options name, printing each as it is evaluated.
class Run {
public:
    explicit Run(const Options& Options)
        : options_(Options),
          watch_(Options.paramWatch, Options.switchWatch, {Options.exact, Options.redact},
                 PrintsMatches(Options) ? Watch::MatchHandler([this](const Match& Event) {
                     WriteMatch(where_, Event, out_);
                 })
                                        : Watch::MatchHandler()),
          table_(watch_) {}

    // The exit status: 0 when some watched name matched, 1 when none did, 2 after trouble; with
    // -q, 0 as soon as one did.
    int operator()() {
        if (Written([this] { ReadAll(); }))
            Written([this] {
                WriteCounts();
                out_.Flush();
            });
        if (follower_)
            WriteFigures();
        if (options_.quiet && matched_ > 0)
            return 0;
        return trouble_ ? 2 : matched_ > 0 ? 0 : 1;
    }

private:
    // Thrown when no more is to be read: at the first match with -q, or the last one of -m.
    struct Enough {};

    static bool PrintsMatches(const Options& Options) {
        return Options.format == Format::Matches && !Options.quiet && !Options.count;
    }

    // Runs `Write`; false after a write error, which is reported, except that a reader that has
    // gone wants no more and no word about it either. Following, that is one of the ways to end.
    template <typename Write> bool Written(Write WriteAll) {
        try {
            WriteAll();
            return true;
        } catch (const WriteError& error) {
            if (error.error != EPIPE)
                Complain("write error", std::strerror(error.error));
            else if (!options_.follow)
                trouble_ = true;
            return false;
        }
    }

    void ReadAll() {
        // With -m 0 nothing is read, as grep reads nothing.
        if (options_.maxCount == 0)
            return;
        try {
            ReadSources();
        } catch (const Enough&) {
        }
    }

    void ReadSources() {
        if (!options_.lines.empty())
            tallies_.push_back({"arg", 0});
        for (std::size_t i = 0; i < options_.lines.size(); ++i) {
            where_ = {Origin::Kind::Argument, {}, i + 1};
            watch_.EvaluateLine(options_.lines[i]);
            Show(watch_.ShownLine(options_.lines[i]));
        }
        for (const std::string& file : options_.files)
            ReadFile(file);
        if (options_.ReadsStandardInput())
            ReadFile("-");
        if (!options_.pids.empty() || options_.allProcesses || options_.follow)
            tallies_.push_back({"pid", 0});
        for (const pid_t pid : options_.pids)
            Report(ReadProcess(pid), true, {});
        if (options_.follow)
            FollowProcesses();
        else if (options_.allProcesses)
            ReadAllProcesses();
    }

    // Prints a command line as it was evaluated, unless following, which reports only those that
    // matched, as grep prints only matching lines.
    void Show(std::string_view Line) {
        const bool matched = watch_.Matched();
        if (matched) {
            ++matched_;
            ++tallies_.back().count;
        }
        if (options_.follow && !matched)
            return;
        if (!options_.quiet && !options_.count) {
            if (options_.format == Format::Table)
                table_.Write(where_, Line, watch_, out_);
            else if (options_.format == Format::Json)
                WriteJson(where_, Line, watch_, out_);
        }
        if (matched && (options_.quiet || matched_ == options_.maxCount))
            throw Enough{};
        if (options_.follow)
            out_.Flush();
    }

    void Complain(std::string_view What, std::string_view Why) {
        fmt::print(stderr, "watch-line: {}: {}\n", What, Why);
        trouble_ = true;
    }

    void ReadFile(const std::string& Name) {
        const bool standardInput = Name == "-";
        const std::string_view shownName =
            standardInput ? "standard input" : std::string_view(Name);
        tallies_.push_back({Visible(Name), 0});
        const int fd = standardInput ? STDIN_FILENO : open(Name.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            Complain(shownName, std::strerror(errno));
            return;
        }
        // What is done goes out before the reader may wait, so a slow writer's lines show at once.
        LineReader reader(fd, [this] { out_.Flush(); });
        where_ = {Origin::Kind::File, Name, 0};
        try {
            for (std::string_view line; reader.Next(line);) {
                ++where_.number;
                watch_.EvaluateLine(line);
                Show(watch_.ShownLine(line));
            }
        } catch (const ReadError& error) {
            Complain(shownName, std::strerror(error.error));
        }
        if (!standardInput)
            close(fd);
    }

    // Reports a process as it was read: one named by --pid even when it is this program; any
    // other never.
    void Report(const ProcessRead& Read, bool Named, std::optional<WallTime> Started) {
        const pid_t pid = Read.process.pid;
        if (!Named && pid == self_)
            return;
        if (Read.problem == ProcessProblem::KernelThread && !Named)
            return;
        ++figures_.seen;
        if (Read.problem != ProcessProblem::None) {
            if (Named)
                Complain(fmt::format("pid {}", pid), Read.why);
            else if (Read.problem == ProcessProblem::Gone)
                ++figures_.gone;
            else
                ++figures_.unreadable;
            return;
        }
        const Process& process = Read.process;
        fields_.parent = process.parent;
        fields_.uid = process.uid;
        fields_.user = process.uid ? userNames_.NameOf(*process.uid) : std::nullopt;
        fields_.executable = process.executable;
        fields_.time.reset();
        if (Started)
            fields_.time = Iso8601(*Started);
        else if (process.startTicks)
            fields_.time = Iso8601(FromBootTicks(*process.startTicks));
        where_ = {Origin::Kind::Process, {}, static_cast<std::uint64_t>(pid), &fields_};
        watch_.EvaluateArguments(process.arguments);
        // Shown as the window's edit box would hold it: the entries set apart by blanks.
        line_.clear();
        for (const std::string& entry : watch_.Entries()) {
            if (!line_.empty())
                line_ += ' ';
            line_ += entry;
        }
        Show(line_);
    }

    void ReadAllProcesses() {
        try {
            for (const pid_t pid : AllProcesses())
                Report(ReadProcess(pid), false, {});
        } catch (const std::system_error& error) {
            Complain("processes", error.what());
        }
    }

    void FollowProcesses() {
        follower_.emplace(FollowSettings{options_.allProcesses, options_.intervalMs,
                                         kDefaultIntervalMs, WayOf(options_.via)});
        try {
            follower_->Run([this](const ProcessRead& Read, std::optional<WallTime> Started) {
                Report(Read, false, Started);
            });
        } catch (const FollowRefused& refusal) {
            // As a usage error: nothing was followed, so there are no figures either.
            follower_.reset();
            Complain("--via " + std::string(NameOf(options_.via)), refusal.why);
        } catch (const std::system_error& error) {
            Complain("following processes", error.what());
        }
    }

    static FollowWay WayOf(Options::Via Via) {
        switch (Via) {
        case Options::Via::Bpf:
            return FollowWay::Bpf;
        case Options::Via::Events:
            return FollowWay::Events;
        case Options::Via::Scan:
            return FollowWay::Scan;
        case Options::Via::Any:
            break;
        }
        return FollowWay::Any;
    }

    static std::string_view NameOf(Options::Via Via) {
        return Via == Options::Via::Bpf ? "bpf" : Via == Options::Via::Events ? "events" : "scan";
    }

    // With -c, the number of command lines that matched: of each source after its name when
    // there were several (each file, the arguments, the processes), as grep counts per file.
    void WriteCounts() {
        if (!options_.count || options_.quiet)
            return;
        for (const Tally& tally : tallies_) {
            if (tallies_.size() > 1)
                fmt::format_to(fmt::appender(out_.Buffer()), "{}:", tally.source);
            fmt::format_to(fmt::appender(out_.Buffer()), "{}\n", tally.count);
        }
    }

    // What following saw, once, at its end; nothing is missed without a word.
    void WriteFigures() const {
        std::string line =
            fmt::format("watch-line: {} processes seen, {} reported, {} ended before "
                        "their arguments could be read, {} could not be read",
                        figures_.seen, matched_, figures_.gone, figures_.unreadable);
        if (const std::optional<std::uint64_t> overruns = follower_->Overruns())
            line += fmt::format("; events lost {} times for a full buffer", *overruns);
        if (const std::optional<std::uint64_t> dropped = follower_->Dropped())
            line += fmt::format("; {} processes dropped in the kernel for want of room", *dropped);
        fmt::print(stderr, "{}\n", line);
    }

    // The command lines of one source, and how many of them matched.
    struct Tally {
        std::string source;
        std::uint64_t count;
    };

    // Of the processes seen when following, those that could not be reported.
    struct Figures {
        std::uint64_t seen = 0;
        std::uint64_t gone = 0;
        std::uint64_t unreadable = 0;
    };

    const Options& options_;
    const pid_t self_ = getpid();
    Output out_{STDOUT_FILENO};
    Origin where_{};
    Watch watch_;
    TableFormat table_;
    ProcessFields fields_;
    UserNames userNames_;
    std::optional<Follower> follower_;
    std::string line_;
    std::vector<Tally> tallies_;
    Figures figures_;
    // The command lines that matched: those reported when following.
    std::uint64_t matched_ = 0;
    bool trouble_ = false;
};

// Help and version go to standard output like any result, so that a write error counts.
int Print(const CommandLine& CommandLine) {
    fmt::print(stderr, "{}", CommandLine.err);
    Output out(STDOUT_FILENO);
    fmt::format_to(fmt::appender(out.Buffer()), "{}", CommandLine.out);
    try {
        out.Flush();
    } catch (const WriteError& error) {
        if (error.error != EPIPE)
            fmt::print(stderr, "watch-line: write error: {}\n", std::strerror(error.error));
        return 2;
    }
    return CommandLine.status;
}

} // namespace

int main(int argc, char** argv) {
    UseUtf8Characters();
    // A huge command line's buffers are mapped on their own and given back when freed: glibc would
    // otherwise raise its threshold to the largest block freed so far, and keep as much again of
    // freed heap, so that one flood of huge command lines left a follower large for good.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    try {
        const CommandLine commandLine = ReadCommandLine(argc, argv);
        if (!commandLine.options)
            return Print(commandLine);
        return Run(*commandLine.options)();
    } catch (const std::exception& error) {
        fmt::print(stderr, "watch-line: {}\n", error.what());
        return 2;
    }
}

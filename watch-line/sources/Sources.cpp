// SPDX-License-Identifier: MIT
#include "sources/Sources.h"

#include "sources/LineReader.h"

#include <fmt/format.h>

#include <cerrno>
#include <cstring>
#include <string_view>
#include <system_error>

#include <fcntl.h>

bool ReadArguments(const std::vector<std::string>& Lines, LineSink& Sink) {
    if (Lines.empty())
        return true;
    Sink.Begin("arg");
    for (std::size_t i = 0; i < Lines.size(); ++i)
        if (!Sink.Argument(i + 1, Lines[i]))
            return false;
    return true;
}

bool ReadFile(const std::string& Name, LineSink& Sink) {
    const bool standardInput = Name == "-";
    const std::string_view shownName = standardInput ? "standard input" : std::string_view(Name);
    Sink.Begin(Name);
    const int fd = standardInput ? STDIN_FILENO : open(Name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        Sink.Trouble(shownName, std::strerror(errno));
        return true;
    }
    // What is done goes out before the reader may wait, so a slow writer's lines show at once.
    LineReader reader(fd, [&Sink] { Sink.Waiting(); });
    bool goOn = true;
    try {
        std::uint64_t number = 0;
        for (std::string_view line; goOn && reader.Next(line);)
            goOn = Sink.FileLine(Name, ++number, line);
    } catch (const ReadError& error) {
        Sink.Trouble(shownName, std::strerror(error.error));
    }
    if (!standardInput)
        close(fd);
    return goOn;
}

bool ProcessSource::Named(const std::vector<pid_t>& Pids) {
    for (const pid_t pid : Pids)
        if (!Hand(ReadProcess(pid), true, {}))
            return false;
    return true;
}

bool ProcessSource::All() {
    try {
        for (const pid_t pid : AllProcesses())
            if (!Hand(ReadProcess(pid), false, {}))
                return false;
    } catch (const std::system_error& error) {
        sink_.Trouble("processes", error.what());
    }
    return true;
}

bool ProcessSource::Follow(const FollowSettings& Settings) {
    follower_.emplace(Settings);
    bool goOn = true;
    try {
        follower_->Run([&](const ProcessRead& Read, std::optional<WallTime> Started) {
            goOn = Hand(Read, false, Started);
            return goOn;
        });
    } catch (const FollowRefused& refusal) {
        // As a usage error: nothing was followed, so there are no figures either.
        follower_.reset();
        sink_.Trouble(fmt::format("--via {}", NameOf(Settings.way)), refusal.why);
    } catch (const std::system_error& error) {
        sink_.Trouble("following processes", error.what());
    }
    return goOn;
}

bool ProcessSource::Hand(const ProcessRead& Read, bool Named, std::optional<WallTime> Started) {
    const pid_t pid = Read.process.pid;
    if (!Named && (pid == self_ || Read.problem == ProcessProblem::KernelThread))
        return true;
    ++figures_.seen;
    if (Read.problem == ProcessProblem::None)
        return sink_.Process(Read.process, Started);
    if (Named)
        sink_.Trouble(fmt::format("pid {}", pid), Read.why);
    else if (Read.problem == ProcessProblem::Gone)
        ++figures_.gone;
    else
        ++figures_.unreadable;
    return true;
}

void ProcessSource::WriteFigures(std::uint64_t Reported) const {
    if (!follower_)
        return;
    std::string line = fmt::format("watch-line: {} processes seen, {} reported, {} ended before "
                                   "their arguments could be read, {} could not be read",
                                   figures_.seen, Reported, figures_.gone, figures_.unreadable);
    if (const std::optional<std::uint64_t> overruns = follower_->Overruns())
        line += fmt::format("; events lost {} times for a full buffer", *overruns);
    if (const std::optional<std::uint64_t> dropped = follower_->Dropped())
        line += fmt::format("; {} processes dropped in the kernel for want of room", *dropped);
    fmt::print(stderr, "{}\n", line);
}

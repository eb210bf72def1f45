// SPDX-License-Identifier: MIT
#include "sources/Sources.h"

#include "Messages.h"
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

bool ReadFile(const std::string& Name, std::size_t MaxLineBytes, LineSink& Sink) {
    const bool standardInput = Name == "-";
    const std::string_view shownName = standardInput ? "standard input" : std::string_view(Name);
    Sink.Begin(Name);
    const int fd = standardInput ? STDIN_FILENO : open(Name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        Sink.Trouble(shownName, std::strerror(errno));
        return true;
    }
    const auto tooLong = [&](std::uint64_t Number, std::uint64_t Bytes) {
        Sink.Trouble(fmt::format("{}:{}", shownName, Number),
                     fmt::format("a command line of {} bytes, longer than the {} of --max-line, "
                                 "skipped",
                                 Bytes, MaxLineBytes));
    };
    // What is done goes out before the reader may wait, so a slow writer's lines show at once.
    LineReader reader(
        fd, [&Sink] { Sink.Waiting(); }, {MaxLineBytes, tooLong},
        [&Sink](std::string_view Lines) { return Sink.FirstNeeded(Lines); });
    bool goOn = true;
    try {
        for (std::string_view line; goOn && reader.Next(line);)
            goOn = Sink.FileLine(Name, reader.Number(), line);
    } catch (const ReadError& error) {
        Sink.Trouble(shownName, std::strerror(error.error));
    }
    if (!standardInput)
        close(fd);
    return goOn;
}

bool ProcessSource::Named(const std::vector<pid_t>& Pids) {
    for (const pid_t pid : Pids)
        if (!Hand(ReadProcess(pid, maxArgumentBytes_), true, {}))
            return false;
    return true;
}

bool ProcessSource::All() {
    try {
        for (const pid_t pid : AllProcesses())
            if (!Hand(ReadProcess(pid, maxArgumentBytes_), false, {}))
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
    if (Read.problem == ProcessProblem::None)
        return sink_.Process(Read.process, Started);
    if (Named || Read.problem == ProcessProblem::TooLong)
        sink_.Trouble(fmt::format("pid {}", pid), Read.why);
    return true;
}

void ProcessSource::WriteFigures(std::uint64_t Reported) const {
    if (follower_)
        Say(MessageKind::Figures, FiguresLine(follower_->Figures(), Reported));
}

bool ProcessSource::Missed() const {
    return follower_ && follower_->Figures().Missed();
}

// SPDX-License-Identifier: MIT
#pragma once

// The sources of command lines: the arguments, files and standard input, running processes, and
// processes as they start. Each hands its command lines to a LineSink and returns whether to go
// on, which is false once the sink has said no more.

#include "sources/Follow.h"
#include "sources/Processes.h"
#include "sources/Sink.h"
#include "sources/Times.h"

#include <cstdint>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

#include <unistd.h>

bool ReadArguments(const std::vector<std::string>& Lines, LineSink& Sink);

// Reads the file `Name` line by line; "-" is standard input. A line longer than `MaxLineBytes` is
// skipped, and handed on as trouble.
bool ReadFile(const std::string& Name, std::size_t MaxLineBytes, LineSink& Sink);

// Hands on processes as they are read: a process named by its ID always, even this program
// itself, or else a complaint why it could not be read; any other never this program, a kernel
// thread nor one that could not be read, which the follower counts. A process whose arguments are
// longer than `MaxArgumentBytes` is a complaint, whoever named it.
class ProcessSource {
public:
    ProcessSource(LineSink& Sink, std::size_t MaxArgumentBytes)
        : sink_(Sink), maxArgumentBytes_(MaxArgumentBytes) {}

    bool Named(const std::vector<pid_t>& Pids);
    // Every process now running, in the order of their IDs.
    bool All();
    // Processes as they start, until a signal, the end of the output or the sink says no more.
    bool Follow(const FollowSettings& Settings);

    // After following, what it saw and missed, in one message: nothing is missed without a word.
    // `Reported` is how many processes the sink reported.
    void WriteFigures(std::uint64_t Reported) const;
    // Whether following knows that it missed processes.
    bool Missed() const;

private:
    bool Hand(const ProcessRead& Read, bool Named, std::optional<WallTime> Started);

    LineSink& sink_;
    std::size_t maxArgumentBytes_;
    const pid_t self_ = getpid();
    std::optional<Follower> follower_;
};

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

// Reads the file `Name` line by line; "-" is standard input.
bool ReadFile(const std::string& Name, LineSink& Sink);

// Of the processes found without being named, those that could not be handed on.
struct ProcessFigures {
    std::uint64_t seen = 0;
    std::uint64_t gone = 0;
    std::uint64_t unreadable = 0;
};

// Hands on processes as they are read: a process named by its ID always, even this program
// itself, or else a complaint why it could not be read; any other never this program nor a
// kernel thread, and one that could not be read is only counted.
class ProcessSource {
public:
    explicit ProcessSource(LineSink& Sink) : sink_(Sink) {}

    bool Named(const std::vector<pid_t>& Pids);
    // Every process now running, in the order of their IDs.
    bool All();
    // Processes as they start, until a signal, the end of the output or the sink says no more.
    bool Follow(const FollowSettings& Settings);

    // After following, what it saw, in one line on standard error: nothing is missed without a
    // word. `Reported` is how many processes the sink reported.
    void WriteFigures(std::uint64_t Reported) const;

private:
    bool Hand(const ProcessRead& Read, bool Named, std::optional<WallTime> Started);

    LineSink& sink_;
    const pid_t self_ = getpid();
    ProcessFigures figures_;
    std::optional<Follower> follower_;
};

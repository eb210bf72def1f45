// SPDX-License-Identifier: MIT
#pragma once

// What following saw and what it missed, counted in processes where they can be known, for the
// one line written at its end.

#include <cstdint>
#include <map>
#include <optional>
#include <string>

struct FollowFigures {
    // The processes found to have started a program, this one and kernel threads left out.
    std::uint64_t seen = 0;
    // Of those, the ones gone before their arguments could be read.
    std::uint64_t gone = 0;
    // Of those, the ones whose arguments were longer than the bound, each said on its own.
    std::uint64_t tooLong = 0;
    // Of those, the ones whose files could not be read, by why in a few words.
    std::map<std::string, std::uint64_t> unreadable;
    // Processes whose events the kernel dropped before they reached this program, where the way
    // of following counts them.
    std::optional<std::uint64_t> droppedInKernel;
    // How often the kernel's process events overflowed the socket's buffer, where they are used:
    // the kernel does not say how many events it dropped.
    std::optional<std::uint64_t> eventLosses;
    // Scans that did not happen because the one before them came late, where scanning.
    std::optional<std::uint64_t> scansSkipped;
    // The interval that scanning widened itself to, when it could not keep up.
    std::optional<unsigned> widenedIntervalMs;
    // The /proc mount option that hides other users' processes from this one, when it does.
    std::optional<std::string> hiddenBy;

    std::uint64_t Unreadable() const;
    // Whether processes were missed, or may have been without a count of them.
    bool Missed() const;
};

// The figures as one line, after the processes reported.
std::string FiguresLine(const FollowFigures& Figures, std::uint64_t Reported);

// SPDX-License-Identifier: MIT
#include "sources/FollowFigures.h"

#include <fmt/format.h>

std::uint64_t FollowFigures::Unreadable() const {
    std::uint64_t all = 0;
    for (const auto& [why, count] : unreadable)
        all += count;
    return all;
}

bool FollowFigures::Missed() const {
    return gone > 0 || tooLong > 0 || Unreadable() > 0 || droppedInKernel.value_or(0) > 0 ||
           eventLosses.value_or(0) > 0 || scansSkipped.value_or(0) > 0 || hiddenBy.has_value();
}

std::string FiguresLine(const FollowFigures& Figures, std::uint64_t Reported) {
    std::string line = fmt::format("{} processes seen, {} reported, {} ended before their "
                                   "arguments could be read, {} could not be read",
                                   Figures.seen, Reported, Figures.gone, Figures.Unreadable());
    if (!Figures.unreadable.empty()) {
        const char* separator = " (";
        for (const auto& [why, count] : Figures.unreadable) {
            line += fmt::format("{}{} {}", separator, count, why);
            separator = ", ";
        }
        line += ')';
    }
    if (Figures.tooLong > 0)
        line += fmt::format(", {} skipped as too long", Figures.tooLong);
    if (Figures.droppedInKernel)
        line += fmt::format("; {} dropped in the kernel", *Figures.droppedInKernel);
    if (Figures.eventLosses) {
        line += fmt::format("; events lost {} times for a full buffer", *Figures.eventLosses);
        if (*Figures.eventLosses > 0)
            line += ", the number of processes in them unknown";
    }
    if (Figures.scansSkipped)
        line += fmt::format("; {} scans skipped for being late", *Figures.scansSkipped);
    if (Figures.widenedIntervalMs)
        line += fmt::format("; scanning widened to every {} ms", *Figures.widenedIntervalMs);
    if (Figures.hiddenBy)
        line += fmt::format("; the processes of other users are hidden by /proc's {}",
                            *Figures.hiddenBy);
    return line;
}

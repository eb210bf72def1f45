// SPDX-License-Identifier: MIT
#pragma once

// Where the sources' command lines go: each is evaluated, shown in the format the options ask
// for, counted, and answered with whether to go on.

#include "ExitStatus.h"
#include "Options.h"
#include "report/Counts.h"
#include "report/Formats.h"
#include "report/JournalFormat.h"
#include "report/Output.h"
#include "report/Watch.h"
#include "sources/Sink.h"
#include "sources/UserNames.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// A command line given as an argument is shown whether it matched or not; one from any other
// source only when it matched, as grep prints only matching lines, unless every line is asked
// for. It says no more after the first match with -q, after the last one of -m, and after a write
// error. With the journal, each command line that matched is an entry for each name it matched, and
// the others have none.
class Reporter final : public LineSink {
public:
    explicit Reporter(const Options& Options);

    void Begin(std::string_view Name) override { counts_.Begin(Name); }
    bool Argument(std::uint64_t Number, std::string_view Line) override;
    bool FileLine(std::string_view File, std::uint64_t Number, std::string_view Line) override;
    std::size_t FirstNeeded(std::string_view Lines) override;
    bool Process(const ::Process& Process, std::optional<WallTime> Started) override;
    void Trouble(std::string_view What, std::string_view Why) override;
    void Waiting() override;

    // Writes what comes at the end, the counts with -c, and all that is still gathered.
    void Finish();
    // How many command lines were reported: printed, or with -q, -c and -o, matched.
    std::uint64_t Reported() const { return reported_; }
    int Status() const { return status_.Code(); }

private:
    // Shows the command line just evaluated, `Line` as the origin gives it.
    bool Evaluated(std::string_view Line);
    // What is done with each event that counts as it is raised: written as a match line, or taken
    // in for the journal's entries.
    Watch::MatchHandler MatchHandlerFor(const Options& Options);
    // Runs `Write`; false after a write error, now or before, which is reported, except that a
    // reader that has gone wants no more and no word about it either. Following, that is one of
    // the ways to end.
    template <typename Write> bool Written(Write WriteAll);

    const Options& options_;
    const Colour colour_;
    Output out_;
    Origin where_{};
    Watch watch_;
    // What is kept of a line that matched nothing, from any source but the arguments.
    const Keep kept_;
    // Made only where the table is written: its row labels are made once, for every watched name.
    std::optional<TableFormat> table_;
    // Made where JSON is written, to standard output or to the journal.
    std::optional<JsonFormat> json_;
    JournalFormat journal_;
    Counts counts_;
    ExitStatus status_;
    ProcessFields fields_;
    UserNames userNames_;
    std::uint64_t matched_ = 0;
    std::uint64_t reported_ = 0;
    bool writeFailed_ = false;
};

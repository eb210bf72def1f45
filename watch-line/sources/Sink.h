// SPDX-License-Identifier: MIT
#pragma once

// What every source hands its command lines to, one by one as it reads them, with where each came
// from. Each call answers whether to go on, as ripgrep's Sink does: a source that is told no reads
// no more, and no source is read after it.

#include "sources/Processes.h"
#include "sources/Times.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

class LineSink {
public:
    virtual ~LineSink() = default;

    // The command lines handed on from now on, until the next call, are counted together under
    // `Name`: "arg" for the arguments, a file's name as given ("-" for standard input), "pid" for
    // the processes.
    virtual void Begin(std::string_view Name) = 0;
    // The `Number`th command line given as an argument, from 1.
    virtual bool Argument(std::uint64_t Number, std::string_view Line) = 0;
    // Line `Number` of `File`, from 1.
    virtual bool FileLine(std::string_view File, std::uint64_t Number, std::string_view Line) = 0;
    // Where in `Lines` of a file, whole lines each ended by a line feed, the first that must be
    // handed on is: an offset into it, or npos when none must be. Those before it change nothing
    // and are passed over, so a file is read at the speed of looking for what may match.
    virtual std::size_t FirstNeeded(std::string_view Lines) = 0;
    // A running process; `Started` is when it started its program where the kernel told it,
    // nothing for a process found running, which started at its start time.
    virtual bool Process(const Process& Process, std::optional<WallTime> Started) = 0;
    // Something that could not be read, in a few words; the sources go on with the rest. `What`
    // is outside text, such as a file's name, or the program's words.
    virtual void Trouble(std::string_view What, std::string_view Why) = 0;
    // Called before a source may wait for more input: the moment to hand on what is done.
    virtual void Waiting() = 0;
};

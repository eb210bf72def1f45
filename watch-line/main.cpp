// SPDX-License-Identifier: MIT
// watch-line: shows in a terminal what the demonstration window shows for a command line, for
// command lines given as arguments, read from files, taken from running processes, or from
// processes as they start.
#include "Messages.h"
#include "Options.h"
#include "Reporter.h"
#include "Utf8Characters.h"
#include "report/Journal.h"
#include "report/Output.h"
#include "sources/Sources.h"

#include <fmt/format.h>

#include <cstring>
#include <string>

#include <malloc.h>
#include <unistd.h>

namespace {

FollowWay WayOf(Options::Via Via) {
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

// Hands every command line the options name to `Sink`, source by source: the arguments, the
// files, then the processes; false once the sink has said no more.
bool ReadSources(const Options& Options, LineSink& Sink, ProcessSource& Processes) {
    if (!ReadArguments(Options.lines, Sink))
        return false;
    for (const std::string& file : Options.files)
        if (!ReadFile(file, Options.maxLineBytes, Sink))
            return false;
    if (Options.ReadsStandardInput() && !ReadFile("-", Options.maxLineBytes, Sink))
        return false;
    if (!Options.pids.empty() || Options.allProcesses || Options.follow)
        Sink.Begin("pid");
    if (!Processes.Named(Options.pids))
        return false;
    if (Options.follow)
        return Processes.Follow({Options.allProcesses, Options.intervalMs, kDefaultIntervalMs,
                                 Options.maxLineBytes, WayOf(Options.via)});
    return !Options.allProcesses || Processes.All();
}

// One run over every command line the options name, printing each as it is evaluated; returns
// the exit status.
int Run(const Options& Options) {
    Reporter reporter(Options);
    ProcessSource processes(reporter, Options.maxLineBytes);
    // With -m 0 nothing is read, as grep reads nothing.
    if (Options.maxCount != 0)
        ReadSources(Options, reporter, processes);
    reporter.Finish();
    processes.WriteFigures(reporter.Reported());
    // Processes that following knows it missed are trouble, as grep counts a file it could not
    // read; -q that matched still ends with 0.
    const int status = reporter.Status();
    return processes.Missed() && !(Options.quiet && status == 0) ? 2 : status;
}

// Help and version go to standard output like any result, so that a write error counts.
int Print(const CommandLine& CommandLine) {
    SayLines(CommandLine.err);
    Output out(STDOUT_FILENO);
    fmt::format_to(fmt::appender(out.Buffer()), "{}", CommandLine.out);
    try {
        out.Flush();
    } catch (const WriteError& error) {
        if (error.error != EPIPE)
            Say(MessageKind::Problem, fmt::format("write error: {}", std::strerror(error.error)));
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
        if (commandLine.options->journal) {
            ExpectJournal();
            SayToJournal();
        }
        return Run(*commandLine.options);
    } catch (const std::exception& error) {
        Say(MessageKind::Problem, error.what());
        return 2;
    }
}

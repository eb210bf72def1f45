// SPDX-License-Identifier: MIT
#pragma once

#include "sources/LineBound.h"

#include <watcher/Types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

enum class Format { Table, Json, Matches };

// What to evaluate, how to watch and how to print it, as the command line asks.
struct Options {
    std::vector<std::string> lines;
    // File names; "-" is standard input.
    std::vector<std::string> files;
    std::vector<pid_t> pids;
    bool allProcesses = false;
    // Reports each process as it starts, until a signal or the end of the output.
    bool follow = false;
    // With `follow`, scan the running processes this often instead of asking the kernel.
    std::optional<unsigned> intervalMs;
    // With `follow`, the one way to follow, or the first that can be had.
    enum class Via { Any, Bpf, Events, Scan };
    Via via = Via::Any;
    Format format = Format::Table;
    // Prints nothing, and ends at the first command line that matched.
    bool quiet = false;
    // Prints only how many command lines matched.
    bool count = false;
    // Ends after this many command lines that matched.
    std::optional<std::uint64_t> maxCount;
    // Prints every command line, matched or not, from every source.
    bool allLines = false;
    // Whether the names and References that matched are highlighted; Auto on a terminal only.
    enum class Color { Auto, Always, Never };
    Color color = Color::Auto;
    // Only matches with exact case count, for the exit status and in every output.
    bool exact = false;
    watcher::TStringList paramWatch;
    watcher::TStringList switchWatch;
    // GNU options to watch for, as getopt_long reads them.
    watcher::TStringList optionWatch;
    // Watched names whose References are never shown.
    watcher::TStringList redact;
    // Watches and redacts the shipped names that commonly carry secrets.
    bool secrets = false;
    // Each report an entry of the systemd journal, and the program's messages too.
    bool journal = false;
    // A command line longer than this is skipped, and said so.
    std::size_t maxLineBytes = kDefaultMaxLineBytes;

    // Standard input is read when nothing else is to be evaluated.
    bool ReadsStandardInput() const {
        return lines.empty() && files.empty() && pids.empty() && !allProcesses && !follow;
    }
};

// The scanning interval when following without the kernel's process events.
constexpr unsigned kDefaultIntervalMs = 100;

// The options to run with, or else what to print and the exit status to end with: the help, the
// version, or a usage error.
struct CommandLine {
    std::optional<Options> options;
    std::string out;
    std::string err;
    int status = 0;
};

CommandLine ReadCommandLine(int argc, char** argv);

// SPDX-License-Identifier: MIT
#pragma once

#include <watcher/Types.h>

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
    Format format = Format::Table;
    watcher::TStringList paramWatch;
    watcher::TStringList switchWatch;

    // Standard input is read when nothing else is to be evaluated.
    bool ReadsStandardInput() const {
        return lines.empty() && files.empty() && pids.empty() && !allProcesses;
    }
};

// The options to run with, or else what to print and the exit status to end with: the help, the
// version, or a usage error.
struct CommandLine {
    std::optional<Options> options;
    std::string out;
    std::string err;
    int status = 0;
};

CommandLine ReadCommandLine(int argc, char** argv);

// SPDX-License-Identifier: MIT
#pragma once

// The command lines of running processes, from the kernel's process files.

#include <watcher/Types.h>

#include <string>
#include <sys/types.h>
#include <vector>

// The IDs of all processes now running, in ascending order.
std::vector<pid_t> AllProcesses();

// A process's arguments as it received them, entry 0 being the full path of its executable; or,
// when they cannot be had, why not.
struct ProcessArguments {
    watcher::TStringList arguments;
    std::string problem;
};

// Kernel threads have no arguments, and neither has a process that is ending or is in the middle
// of starting a new program; all count as having none to read.
ProcessArguments ReadProcessArguments(pid_t Pid);

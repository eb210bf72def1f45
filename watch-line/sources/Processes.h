// SPDX-License-Identifier: MIT
#pragma once

// The running processes and what their process files tell of each.

#include <watcher/Types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

// The IDs of all processes now running, in ascending order.
std::vector<pid_t> AllProcesses();

// The fields of `/proc/PID/stat` that tell a process apart and where it comes from.
struct ProcessStat {
    // The program's name as the kernel keeps it, at most 15 bytes; it changes with each new
    // program the process runs.
    std::string_view name;
    pid_t parent = 0;
    // Its state: 'R' running, 'S' sleeping, 'Z' ended and not yet waited for, and so on.
    char state = 0;
    // The kernel's flags of the process (PF_KTHREAD and the like).
    unsigned flags = 0;
    // When it started, in clock ticks since boot; with the ID, the process's identity.
    std::uint64_t startTicks = 0;
};

// Reads `Text`, the contents of a stat file, into `Stat`, whose name points into `Text`; false
// when it is not one.
bool ParseProcessStat(std::string_view Text, ProcessStat& Stat);

// Whether `Flags` are those of a kernel thread, which runs no program and has no arguments.
bool IsKernelThread(unsigned Flags);

// A process as its process files showed it. What is unknown could not be read before the process
// ended, or, its executable, may not be read (another user's process, without CAP_SYS_PTRACE).
struct Process {
    pid_t pid = 0;
    std::optional<pid_t> parent;
    // The real user ID.
    std::optional<uid_t> uid;
    // The full path of its executable.
    std::optional<std::string> executable;
    std::optional<std::uint64_t> startTicks;
    // Its control group's path in the unified hierarchy (cgroup v2), and the ID of the container
    // that the path names, if it names one.
    std::optional<std::string> cgroup;
    std::optional<std::string> container;
    // Its arguments as it received them; entry 0 is the executable's path when that is known,
    // otherwise the word it was started by.
    watcher::TStringList arguments;
    // Set when the process wrote a title over its arguments, as setproctitle and perl's `$0` do:
    // the title, one string with blanks in it where the arguments were, to be read as a line, as
    // `ps` shows it. Its arguments are then that string alone, whatever followed it.
    std::optional<std::string> title;
};

// Why a process could not be read.
enum class ProcessProblem {
    None,
    // It ended: its files are gone, or it has not yet been waited for.
    Gone,
    // It has no arguments for the moment, while it starts another program, or is ending.
    Changing,
    // A kernel thread, which has no arguments.
    KernelThread,
    // Its arguments are longer than the bound; what was read of them is not kept.
    TooLong,
    // Anything else, such as a refusal to read its arguments.
    Unreadable,
};

struct ProcessRead {
    Process process;
    ProcessProblem problem = ProcessProblem::None;
    // What went wrong, in a few words, when something did, and its error number.
    std::string why;
    int error = 0;
    // The program's name as the kernel keeps it, read after the arguments; empty when unknown.
    std::string programName;
};

// The option of /proc's mount that hides the processes of other users from this one, such as
// "hidepid=invisible", when it does: when the first process cannot be read.
std::optional<std::string> ProcessesHidden();

// Reads the process's arguments first, then the rest, so that a process that ends soon after it
// started is caught with its arguments as often as may be. Arguments of more than
// `MaxArgumentBytes`, their NUL bytes counted, are not read past the bound.
ProcessRead ReadProcess(pid_t Pid, std::size_t MaxArgumentBytes);

// Reads the process's control group in the unified hierarchy, and the container that it names,
// into `Process`; leaves them unknown when the process has ended.
void ReadControlGroup(Process& Process);

// The unified hierarchy's path in `Text`, the contents of a cgroup file: the line that begins with
// "0::"; nothing on a system without it.
std::optional<std::string> UnifiedControlGroup(std::string_view Text);

// SPDX-License-Identifier: MIT
#include "sources/Processes.h"

#include <watcher/Arguments.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <string_view>
#include <system_error>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

std::string ProcessFile(pid_t Pid, const char* Name) {
    return "/proc/" + std::to_string(Pid) + "/" + Name;
}

// The process files of a process that has gone are gone with it.
bool Gone(int Error) {
    return Error == ENOENT || Error == ESRCH;
}

std::string Problem(int Error) {
    return Gone(Error) ? "no such process" : std::strerror(Error);
}

// The whole of one of the process's files; false with errno set on failure.
bool ReadProcessFile(pid_t Pid, const char* Name, std::string& Text) {
    const int fd = open(ProcessFile(Pid, Name).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char block[4096];
    ssize_t got = 0;
    while ((got = read(fd, block, sizeof block)) != 0) {
        if (got < 0) {
            if (errno == EINTR)
                continue;
            const int error = errno;
            close(fd);
            errno = error;
            return false;
        }
        Text.append(block, static_cast<std::size_t>(got));
    }
    close(fd);
    return true;
}

// The full path of the process's executable; false with errno set on failure.
bool ReadExecutable(pid_t Pid, std::string& Path) {
    const std::string link = ProcessFile(Pid, "exe");
    for (std::size_t size = 256;; size *= 2) {
        Path.resize(size);
        const ssize_t length = readlink(link.c_str(), Path.data(), size);
        if (length < 0)
            return false;
        if (static_cast<std::size_t>(length) < size) {
            Path.resize(static_cast<std::size_t>(length));
            return true;
        }
    }
}

template <typename Number> bool ReadNumber(std::string_view Text, Number& Value) {
    const auto [end, error] = std::from_chars(Text.data(), Text.data() + Text.size(), Value);
    return error == std::errc() && end == Text.data() + Text.size();
}

// The real user ID from the status file's line "Uid:\treal\teffective\tsaved\tfilesystem".
std::optional<uid_t> RealUser(std::string_view Status) {
    constexpr std::string_view label = "\nUid:\t";
    const std::size_t at = Status.find(label);
    if (at == std::string_view::npos)
        return {};
    const std::string_view rest = Status.substr(at + label.size());
    uid_t uid = 0;
    if (!ReadNumber(rest.substr(0, rest.find_first_of("\t\n")), uid))
        return {};
    return uid;
}

// A title leaves one argument that holds blanks, and at most empty ones after it where it wiped
// the rest; a program started with its arguments has them apart.
bool IsTitle(const watcher::TStringList& Arguments) {
    return Arguments.front().find_first_of(" \t") != std::string::npos &&
           std::all_of(Arguments.begin() + 1, Arguments.end(),
                       [](const std::string& Argument) { return Argument.empty(); });
}

} // namespace

std::vector<pid_t> AllProcesses() {
    std::vector<pid_t> pids;
    DIR* proc = opendir("/proc");
    if (proc == nullptr)
        throw std::system_error(errno, std::generic_category(), "/proc");
    while (const dirent* entry = readdir(proc)) {
        pid_t pid = 0;
        if (ReadNumber(std::string_view(entry->d_name), pid))
            pids.push_back(pid);
    }
    closedir(proc);
    std::sort(pids.begin(), pids.end());
    return pids;
}

bool ParseProcessStat(std::string_view Text, ProcessStat& Stat) {
    // "PID (NAME) STATE PPID ...": the name may hold blanks and parentheses, so it ends at the last
    // parenthesis; the fields after it are counted from the state, field 3.
    const std::size_t open = Text.find(" (");
    const std::size_t close = Text.rfind(") ");
    if (open == std::string_view::npos || close == std::string_view::npos || close < open)
        return false;
    Stat.name = Text.substr(open + 2, close - open - 2);
    std::string_view rest = Text.substr(close + 2);
    constexpr std::size_t kParent = 4;
    constexpr std::size_t kFlags = 9;
    constexpr std::size_t kStartTime = 22;
    for (std::size_t field = 3; field <= kStartTime; ++field) {
        const std::size_t end = std::min(rest.find(' '), rest.size());
        const std::string_view value = rest.substr(0, end);
        if ((field == kParent && !ReadNumber(value, Stat.parent)) ||
            (field == kFlags && !ReadNumber(value, Stat.flags)) ||
            (field == kStartTime && !ReadNumber(value, Stat.startTicks)))
            return false;
        if (end == rest.size() && field < kStartTime)
            return false;
        rest.remove_prefix(std::min(end + 1, rest.size()));
    }
    return true;
}

bool IsKernelThread(unsigned Flags) {
    constexpr unsigned kKernelThread = 0x00200000; // PF_KTHREAD
    return (Flags & kKernelThread) != 0;
}

ProcessRead ReadProcess(pid_t Pid) {
    ProcessRead result;
    Process& process = result.process;
    process.pid = Pid;
    const auto failed = [&](ProcessProblem Problem, std::string Why) {
        result.problem = Problem;
        result.why = std::move(Why);
        return result;
    };
    std::string text;
    ProcessStat stat;
    const auto readStat = [&] {
        text.clear();
        return ReadProcessFile(Pid, "stat", text) && ParseProcessStat(text, stat);
    };
    if (!ReadProcessFile(Pid, "cmdline", text))
        return failed(Gone(errno) ? ProcessProblem::Gone : ProcessProblem::Unreadable,
                      Problem(errno));
    if (text.empty())
        return failed(readStat() && IsKernelThread(stat.flags) ? ProcessProblem::KernelThread
                                                               : ProcessProblem::Gone,
                      "no arguments (a kernel thread, or a process that is starting or ending)");
    process.arguments = watcher::SplitNulSeparated(text);
    if (IsTitle(process.arguments)) {
        process.arguments.resize(1);
        process.title = process.arguments.front();
    }

    std::string executable;
    if (ReadExecutable(Pid, executable)) {
        if (!process.title)
            process.arguments.front() = executable;
        process.executable = std::move(executable);
    }
    if (readStat()) {
        process.parent = stat.parent;
        process.startTicks = stat.startTicks;
        result.programName = stat.name;
    }
    text.clear();
    if (ReadProcessFile(Pid, "status", text))
        process.uid = RealUser(text);
    return result;
}

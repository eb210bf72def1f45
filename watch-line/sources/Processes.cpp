// SPDX-License-Identifier: MIT
#include "sources/Processes.h"

#include "sources/Containers.h"

#include <watcher/Arguments.h>

#include <fmt/format.h>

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

// One of the process's files, whole or its first `Most` bytes; false with errno set on failure.
bool ReadProcessFile(pid_t Pid, const char* Name, std::string& Text, std::size_t Most = SIZE_MAX) {
    const int fd = open(ProcessFile(Pid, Name).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char block[4096];
    ssize_t got = 0;
    while (Text.size() < Most &&
           (got = read(fd, block, std::min(sizeof block, Most - Text.size()))) != 0) {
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

std::optional<std::string> ProcessesHidden() {
    // mountinfo: "ID PARENT MAJOR:MINOR ROOT MOUNTPOINT OPTIONS [OPTIONAL...] - TYPE SOURCE SUPER"
    std::string mounts;
    if (!ReadProcessFile(getpid(), "mountinfo", mounts))
        return {};
    std::optional<std::string> hiding;
    for (std::string_view rest = mounts; !rest.empty();) {
        const std::size_t end = std::min(rest.find('\n'), rest.size());
        const std::string_view line = rest.substr(0, end);
        rest.remove_prefix(std::min(end + 1, rest.size()));
        std::vector<std::string_view> fields;
        for (std::string_view left = line; !left.empty();) {
            const std::size_t blank = std::min(left.find(' '), left.size());
            fields.push_back(left.substr(0, blank));
            left.remove_prefix(std::min(blank + 1, left.size()));
        }
        const auto dash = std::find(fields.begin(), fields.end(), "-");
        if (fields.size() < 5 || fields[4] != "/proc" || fields.end() - dash < 4 ||
            dash[1] != "proc")
            continue;
        // The last mount on /proc is the one seen.
        hiding.reset();
        for (std::string_view options = dash[3]; !options.empty();) {
            const std::size_t comma = std::min(options.find(','), options.size());
            const std::string_view option = options.substr(0, comma);
            options.remove_prefix(std::min(comma + 1, options.size()));
            if (option.starts_with("hidepid=") && option != "hidepid=0" && option != "hidepid=off")
                hiding = std::string(option);
        }
    }
    // Privileges (CAP_SYS_PTRACE) or the mount's gid= group see through it.
    std::string first;
    if (!hiding || ReadProcessFile(1, "stat", first))
        return {};
    return hiding;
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
    Stat.state = rest.empty() ? '\0' : rest.front();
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

ProcessRead ReadProcess(pid_t Pid, std::size_t MaxArgumentBytes) {
    ProcessRead result;
    Process& process = result.process;
    process.pid = Pid;
    const auto failed = [&](ProcessProblem Problem, std::string Why, int Error) {
        result.problem = Problem;
        result.why = std::move(Why);
        result.error = Error;
        return result;
    };
    std::string text;
    ProcessStat stat;
    const auto readStat = [&] {
        text.clear();
        return ReadProcessFile(Pid, "stat", text) && ParseProcessStat(text, stat);
    };
    // One byte past the bound tells arguments that are too long; the last NUL is no part of them.
    if (!ReadProcessFile(Pid, "cmdline", text, MaxArgumentBytes + 2)) {
        const int error = errno;
        return failed(Gone(error) ? ProcessProblem::Gone : ProcessProblem::Unreadable,
                      Problem(error), error);
    }
    if (text.size() - (text.ends_with('\0') ? 1 : 0) > MaxArgumentBytes)
        return failed(ProcessProblem::TooLong,
                      fmt::format("its command line is longer than {} bytes", MaxArgumentBytes), 0);
    if (text.empty()) {
        if (!readStat() || stat.state == 'Z' || stat.state == 'X')
            return failed(ProcessProblem::Gone, "no arguments: it has ended", ESRCH);
        if (IsKernelThread(stat.flags))
            return failed(ProcessProblem::KernelThread, "no arguments: a kernel thread", 0);
        return failed(ProcessProblem::Changing,
                      "no arguments: it is starting another program, or ending", ESRCH);
    }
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
    ReadControlGroup(process);
    return result;
}

void ReadControlGroup(Process& Process) {
    std::string text;
    if (ReadProcessFile(Process.pid, "cgroup", text))
        Process.cgroup = UnifiedControlGroup(text);
    if (Process.cgroup)
        Process.container = ContainerId(*Process.cgroup);
}

std::optional<std::string> UnifiedControlGroup(std::string_view Text) {
    constexpr std::string_view label = "0::";
    for (std::size_t start = 0; start < Text.size();) {
        const std::size_t end = std::min(Text.find('\n', start), Text.size());
        const std::string_view line = Text.substr(start, end - start);
        if (line.starts_with(label))
            return std::string(line.substr(label.size()));
        start = end + 1;
    }
    return {};
}

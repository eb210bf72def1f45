// SPDX-License-Identifier: MIT
#include "Processes.h"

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

std::string Problem(int Error) {
    // The process files of a process that has gone are gone with it.
    if (Error == ENOENT || Error == ESRCH)
        return "no such process";
    return std::strerror(Error);
}

// The arguments the kernel delivered, each ended by a NUL byte; false with errno set on failure.
bool ReadCommandLine(pid_t Pid, std::string& Text) {
    const int fd = open(ProcessFile(Pid, "cmdline").c_str(), O_RDONLY | O_CLOEXEC);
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

} // namespace

std::vector<pid_t> AllProcesses() {
    std::vector<pid_t> pids;
    DIR* proc = opendir("/proc");
    if (proc == nullptr)
        throw std::system_error(errno, std::generic_category(), "/proc");
    while (const dirent* entry = readdir(proc)) {
        const std::string_view name = entry->d_name;
        pid_t pid = 0;
        const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), pid);
        if (error == std::errc() && end == name.data() + name.size())
            pids.push_back(pid);
    }
    closedir(proc);
    std::sort(pids.begin(), pids.end());
    return pids;
}

ProcessArguments ReadProcessArguments(pid_t Pid) {
    ProcessArguments result;
    std::string commandLine;
    if (!ReadCommandLine(Pid, commandLine)) {
        result.problem = Problem(errno);
        return result;
    }
    if (commandLine.empty()) {
        result.problem = "no arguments (a kernel thread, or a process that is starting or ending)";
        return result;
    }
    std::string executable;
    if (!ReadExecutable(Pid, executable)) {
        result.problem = "cannot read its executable: " + Problem(errno);
        return result;
    }
    result.arguments = watcher::SplitCommandLine(commandLine);
    result.arguments.front() = std::move(executable);
    return result;
}

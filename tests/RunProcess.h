// SPDX-License-Identifier: MIT
#pragma once

// Starts a real program with exactly the given arguments, feeds it standard input and collects
// what it writes, so tests see a program the way a shell user does.

#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

struct ProcessResult {
    int exitCode = -1;
    std::string out;
    std::string err;
    // Whether the program ended by itself in the time it was given.
    bool ended = true;
};

// How the program's surroundings differ from a shell's.
struct Surroundings {
    // A file that standard output goes to instead of a pipe, such as /dev/full.
    std::string outputFile;
    // Whether the program starts with SIGPIPE ignored, as under some supervisors and languages.
    bool sigpipeIgnored = false;
};

// A started program and the pipes to its standard streams; -1 for a stream it does not have.
struct StartedProcess {
    pid_t pid = -1;
    int in = -1;
    int out = -1;
    int err = -1;
};

inline StartedProcess StartProcess(const std::filesystem::path& Program,
                                   const std::vector<std::string>& Arguments,
                                   const Surroundings& Around = {}) {
    // The test itself must live through writing to a program that has ended.
    std::signal(SIGPIPE, SIG_IGN);
    std::vector<std::string> words{Program.filename().string()};
    words.insert(words.end(), Arguments.begin(), Arguments.end());
    std::vector<char*> argv;
    argv.reserve(words.size() + 1);
    for (std::string& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);

    int in[2], out[2], err[2];
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    if (Around.outputFile.empty())
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    else
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, Around.outputFile.c_str(),
                                         O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    if (!Around.sigpipeIgnored)
        sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    StartedProcess started;
    const int spawned =
        posix_spawn(&started.pid, Program.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    close(in[0]);
    close(out[1]);
    close(err[1]);
    if (spawned != 0) {
        close(in[1]);
        close(out[0]);
        close(err[0]);
        return {};
    }
    started.in = in[1];
    started.out = out[0];
    started.err = err[0];
    if (!Around.outputFile.empty()) {
        close(started.out);
        started.out = -1;
    }
    return started;
}

inline int WaitForExit(pid_t Pid) {
    int status = 0;
    waitpid(Pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Writes `Input` and reads both outputs at once, so that neither side can block the other on a
// full pipe, until both outputs have closed.
inline ProcessResult CollectOutput(StartedProcess Started, const std::string& Input) {
    ProcessResult result;
    std::size_t written = 0;
    if (Input.empty()) {
        close(Started.in);
        Started.in = -1;
    } else {
        fcntl(Started.in, F_SETFL, O_NONBLOCK);
    }
    pollfd fds[3] = {{Started.out, POLLIN, 0}, {Started.err, POLLIN, 0}, {Started.in, POLLOUT, 0}};
    char buffer[65536];
    while (fds[0].fd >= 0 || fds[1].fd >= 0) {
        poll(fds, 3, -1);
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0)
                continue;
            const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n <= 0) {
                close(fds[i].fd);
                fds[i].fd = -1;
            } else {
                (i == 0 ? result.out : result.err).append(buffer, static_cast<std::size_t>(n));
            }
        }
        if (fds[2].fd >= 0 && fds[2].revents != 0) {
            const ssize_t n = write(fds[2].fd, Input.data() + written, Input.size() - written);
            if (n > 0)
                written += static_cast<std::size_t>(n);
            if (n < 0 || written == Input.size()) {
                close(fds[2].fd);
                fds[2].fd = -1;
            }
        }
    }
    if (fds[2].fd >= 0)
        close(fds[2].fd);
    result.exitCode = WaitForExit(Started.pid);
    return result;
}

inline ProcessResult RunProcess(const std::filesystem::path& Program,
                                const std::vector<std::string>& Arguments,
                                const std::string& Input = {}, const Surroundings& Around = {}) {
    const StartedProcess started = StartProcess(Program, Arguments, Around);
    if (started.pid < 0)
        return {};
    return CollectOutput(started, Input);
}

// Feeds `Input` to the program again and again, reads the first `Bytes` of its output and then
// closes the pipe, as `head -c` does; then feeds on until the program has ended or `Patience` has
// passed, when it is killed. `out` holds what was read before the pipe was closed.
inline ProcessResult RunUntilReaderLeaves(const std::filesystem::path& Program,
                                          const std::vector<std::string>& Arguments,
                                          const std::string& Input, std::size_t Bytes,
                                          const Surroundings& Around,
                                          std::chrono::seconds Patience) {
    StartedProcess started = StartProcess(Program, Arguments, Around);
    if (started.pid < 0)
        return {};
    ProcessResult result;
    fcntl(started.in, F_SETFL, O_NONBLOCK);
    const auto deadline = std::chrono::steady_clock::now() + Patience;
    std::size_t written = 0;
    char buffer[65536];
    while (started.in >= 0 && std::chrono::steady_clock::now() < deadline) {
        pollfd fds[3] = {
            {started.out, POLLIN, 0}, {started.err, POLLIN, 0}, {started.in, POLLOUT, 0}};
        poll(fds, 3, 100);
        if (fds[0].fd >= 0 && fds[0].revents != 0) {
            const ssize_t n = read(started.out, buffer, sizeof buffer);
            if (n > 0)
                result.out.append(buffer, static_cast<std::size_t>(n));
            if (n <= 0 || result.out.size() >= Bytes) {
                close(started.out);
                started.out = -1;
            }
        }
        if (fds[1].revents != 0) {
            const ssize_t n = read(started.err, buffer, sizeof buffer);
            if (n > 0)
                result.err.append(buffer, static_cast<std::size_t>(n));
        }
        if (fds[2].revents != 0) {
            const ssize_t n = write(started.in, Input.data() + written, Input.size() - written);
            if (n < 0 && errno == EPIPE) {
                close(started.in);
                started.in = -1;
            } else if (n > 0) {
                written = (written + static_cast<std::size_t>(n)) % Input.size();
            }
        }
    }
    if (started.in >= 0) {
        result.ended = false;
        kill(started.pid, SIGKILL);
        close(started.in);
    }
    if (started.out >= 0)
        close(started.out);
    result.exitCode = WaitForExit(started.pid);
    for (ssize_t n; (n = read(started.err, buffer, sizeof buffer)) > 0;)
        result.err.append(buffer, static_cast<std::size_t>(n));
    close(started.err);
    return result;
}

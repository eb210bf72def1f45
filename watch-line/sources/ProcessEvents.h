// SPDX-License-Identifier: MIT
#pragma once

// The kernel's process-event connector, listened to for every new program a process starts.

#include <cstdint>
#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

// The kernel would not tell of new programs; `why` says so in a few words.
struct EventsRefused {
    std::string why;
};

class ProcessEvents {
public:
    // Called for each new program with the process's ID and the moment of its start in
    // nanoseconds of the monotonic clock.
    using OnExec = std::function<void(pid_t Pid, std::uint64_t Nanoseconds)>;

    // Subscribes to the kernel's process events. Throws EventsRefused.
    ProcessEvents();
    ProcessEvents(const ProcessEvents&) = delete;
    ProcessEvents& operator=(const ProcessEvents&) = delete;
    ~ProcessEvents();

    // The socket to wait on; readable when events wait.
    int Fd() const { return fd_; }
    // Hands on the events that wait, up to `Most` messages of them, those that came while
    // subscribing first, without waiting for more. Throws std::system_error.
    void ReadWaiting(const OnExec& Report, std::size_t Most);
    // How often the kernel had to drop events since the socket's buffer was full.
    std::uint64_t Overruns() const { return overruns_; }

private:
    struct Exec {
        pid_t pid;
        std::uint64_t nanoseconds;
    };

    // Reads one message; false when none waits.
    bool ReadOne(const std::function<void(const Exec&)>& Report,
                 const std::function<void(std::uint32_t Ack, int Error)>& OnAnswer);
    // False with errno set when the message could not be sent.
    bool Send(int Operation);
    void AwaitAnswer();

    int fd_ = -1;
    // Tells the kernel's answer to this subscription from its answers to others.
    std::uint32_t tag_;
    std::uint64_t overruns_ = 0;
    // Events that arrived while the subscription awaited its answer.
    std::vector<Exec> early_;
};

// SPDX-License-Identifier: MIT
#pragma once

// New processes found by looking at every running one in turn, as a user without privileges can.

#include <cstdint>
#include <functional>
#include <string>
#include <sys/types.h>
#include <unordered_map>

#include <dirent.h>

class ProcessScan {
public:
    // Called for each new process with its ID and its start time in clock ticks since boot.
    using OnNew = std::function<void(pid_t Pid, std::uint64_t StartTicks)>;

    // Throws std::system_error when the processes cannot be listed.
    ProcessScan();
    ProcessScan(const ProcessScan&) = delete;
    ProcessScan& operator=(const ProcessScan&) = delete;
    ~ProcessScan();

    // Hands on each process that was not running at the last scan, or ran another program: at
    // the first scan, every one. This process and kernel threads are left out.
    void Scan(const OnNew& New);

private:
    // A process's identity: a reused ID starts at another time, and a new program changes its
    // name.
    struct Identity {
        std::uint64_t startTicks;
        std::string name;
    };

    DIR* proc_;
    pid_t self_;
    // What the last scan found, and what this one finds: no more than is running.
    std::unordered_map<pid_t, Identity> seen_;
    std::unordered_map<pid_t, Identity> found_;
    std::string stat_;
};

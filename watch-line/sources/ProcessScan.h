// SPDX-License-Identifier: MIT
#pragma once

// New processes found by looking at every running one in turn, as a user without privileges can.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <unordered_map>

#include <dirent.h>

class ProcessScan {
public:
    // Called for each new process with its ID, its start time in clock ticks since boot and its
    // program's name as the scan read it. Returns the name of the program whose arguments it
    // took, by which the scans that follow know the process.
    using OnNew =
        std::function<std::string(pid_t Pid, std::uint64_t StartTicks, std::string_view Name)>;

    // Called once for each new process whose stat file could not be read, with the error: ENOENT
    // or ESRCH when it ended first.
    using OnMissed = std::function<void(pid_t Pid, int Error)>;

    // Throws std::system_error when the processes cannot be listed.
    ProcessScan();
    ProcessScan(const ProcessScan&) = delete;
    ProcessScan& operator=(const ProcessScan&) = delete;
    ~ProcessScan();

    // Hands on each process that was not running at the last scan, or ran another program: at
    // the first scan, every one. This process and kernel threads are left out. A process seen
    // before that started before `SettledBefore`, in clock ticks since boot, is taken to run the
    // program it ran, without a look: most new programs are started by new processes, or by young
    // ones such as a shell that runs its last command in its own place.
    void Scan(const OnNew& New, const OnMissed& Missed, std::uint64_t SettledBefore = 0);

private:
    // A process seen: its identity, as a reused ID starts at another time and a new program
    // changes its name, and its stat file kept open, to read again at the next scan.
    struct Seen {
        std::uint64_t startTicks = 0;
        std::string name;
        int stat = -1;
        // The last scan that found it.
        std::uint64_t scan = 0;
        // The inode of its folder in /proc, which is another once the ID is another process's.
        ino_t folder = 0;
        // A kernel thread runs no new program, so that its folder alone tells it is the same.
        bool kernelThread = false;
    };

    // Reads the stat file of `Pid` into `stat_`, through `Fd` when it is open, else opening it
    // and keeping it in `Fd` where it may; 0, or the error, ESRCH when the process has gone.
    int ReadStat(const char* Pid, int& Fd);
    void Forget(Seen& Process);
    // Closes a kept stat file, if `Fd` is one.
    void CloseKept(int Fd);

    DIR* proc_;
    pid_t self_;
    // The stat files kept open, and how many may be: the limit of descriptors less `kSpare`.
    static constexpr std::size_t kSpare = 64;
    std::size_t kept_ = 0;
    std::size_t keepable_ = SIZE_MAX;
    // What the scans found, no more than is running: each scan forgets what it did not find.
    std::unordered_map<pid_t, Seen> seen_;
    std::uint64_t scans_ = 0;
    std::array<char, 1024> stat_;
    std::size_t statSize_ = 0;
};

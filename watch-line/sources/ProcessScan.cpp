// SPDX-License-Identifier: MIT
#include "sources/ProcessScan.h"

#include "sources/Processes.h"

#include <fmt/format.h>

#include <cerrno>
#include <charconv>
#include <string_view>
#include <system_error>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

ProcessScan::ProcessScan() : proc_(opendir("/proc")), self_(getpid()) {
    if (proc_ == nullptr)
        throw std::system_error(errno, std::generic_category(), "/proc");
    // A stat file kept open is read again without opening it anew, most of which is the kernel's
    // lookup of the path (bench/watch-line/follow.py): one descriptor per process.
    // Beyond the limit, a few descriptors stay free for reading each new process's files.
    rlimit files{};
    if (getrlimit(RLIMIT_NOFILE, &files) == 0) {
        if (files.rlim_cur < files.rlim_max) {
            files.rlim_cur = files.rlim_max;
            setrlimit(RLIMIT_NOFILE, &files);
            getrlimit(RLIMIT_NOFILE, &files);
        }
        if (files.rlim_cur != RLIM_INFINITY)
            keepable_ = files.rlim_cur > kSpare ? files.rlim_cur - kSpare : 0;
    }
}

ProcessScan::~ProcessScan() {
    for (auto& [pid, process] : seen_)
        Forget(process);
    closedir(proc_);
}

void ProcessScan::Forget(Seen& Process) {
    CloseKept(Process.stat);
    Process.stat = -1;
}

void ProcessScan::CloseKept(int Fd) {
    if (Fd >= 0) {
        close(Fd);
        --kept_;
    }
}

int ProcessScan::ReadStat(const char* Pid, int& Fd) {
    // The file of a process that has ended reads as nothing, also when its ID has been reused.
    const auto read = [this](int From) {
        const ssize_t got = pread(From, stat_.data(), stat_.size(), 0);
        statSize_ = got > 0 ? static_cast<std::size_t>(got) : 0;
        return got > 0 ? 0 : got == 0 || errno == ESRCH ? ESRCH : errno;
    };
    if (Fd < 0) {
        std::array<char, 32> path{};
        fmt::format_to_n(path.data(), path.size() - 1, "{}/stat", Pid);
        const int opened = openat(dirfd(proc_), path.data(), O_RDONLY | O_CLOEXEC);
        if (opened < 0)
            return errno;
        // With as many kept as may be, the file is read by its path at each scan.
        if (kept_ >= keepable_) {
            const int error = read(opened);
            close(opened);
            return error;
        }
        Fd = opened;
        ++kept_;
    }
    return read(Fd);
}

void ProcessScan::Scan(const OnNew& New, const OnMissed& Missed, std::uint64_t SettledBefore) {
    ++scans_;
    rewinddir(proc_);
    while (const dirent* entry = readdir(proc_)) {
        const std::string_view name = entry->d_name;
        pid_t pid = 0;
        const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), pid);
        if (error != std::errc() || end != name.data() + name.size() || pid == self_)
            continue;
        auto [at, added] = seen_.try_emplace(pid);
        Seen& process = at->second;
        process.scan = scans_;
        // Most processes of an idle machine are kernel threads; reading them at every scan would
        // be much of the scans' work (bench/watch-line/follow.py).
        const bool sameFolder = !added && process.folder == entry->d_ino && entry->d_ino > 1;
        if (sameFolder &&
            (process.kernelThread || (process.startTicks < SettledBefore && !process.name.empty())))
            continue;
        process.folder = entry->d_ino;
        ProcessStat stat;
        if (ReadStat(entry->d_name, process.stat) != 0) {
            // Ended, or its ID was taken again since its file was opened: look once more.
            Forget(process);
            if (const int failure = ReadStat(entry->d_name, process.stat); failure != 0) {
                // Told once for a process: one unreadable at the last scan was told then.
                if (added || !sameFolder)
                    Missed(pid, failure);
                continue;
            }
            added = true;
        }
        if (!ParseProcessStat({stat_.data(), statSize_}, stat))
            continue;
        const bool known =
            !added && process.startTicks == stat.startTicks && process.name == stat.name;
        process.startTicks = stat.startTicks;
        process.name = stat.name;
        process.kernelThread = IsKernelThread(stat.flags);
        // Read at once: a process found now may be gone by the end of the scan.
        if (!known && !process.kernelThread)
            process.name = New(pid, stat.startTicks, stat.name);
    }
    std::erase_if(seen_, [&](const auto& Entry) {
        if (Entry.second.scan == scans_)
            return false;
        CloseKept(Entry.second.stat);
        return true;
    });
}

// SPDX-License-Identifier: MIT
#include "ProcessScan.h"

#include "Processes.h"

#include <cerrno>
#include <charconv>
#include <string_view>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

namespace {

// A process's stat file, read through the open /proc folder; false when the process has gone. The
// file is one line of some 300 bytes.
bool ReadStat(int Proc, std::string_view Pid, std::string& Text) {
    std::string path(Pid);
    path += "/stat";
    const int fd = openat(Proc, path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    Text.resize(4096);
    const ssize_t got = read(fd, Text.data(), Text.size());
    close(fd);
    if (got <= 0)
        return false;
    Text.resize(static_cast<std::size_t>(got));
    return true;
}

} // namespace

ProcessScan::ProcessScan() : proc_(opendir("/proc")), self_(getpid()) {
    if (proc_ == nullptr)
        throw std::system_error(errno, std::generic_category(), "/proc");
}

ProcessScan::~ProcessScan() {
    closedir(proc_);
}

void ProcessScan::Scan(const OnNew& New) {
    found_.clear();
    rewinddir(proc_);
    while (const dirent* entry = readdir(proc_)) {
        const std::string_view name = entry->d_name;
        pid_t pid = 0;
        const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), pid);
        if (error != std::errc() || end != name.data() + name.size() || pid == self_)
            continue;
        ProcessStat stat;
        if (!ReadStat(dirfd(proc_), name, stat_) || !ParseProcessStat(stat_, stat) ||
            IsKernelThread(stat.flags))
            continue;
        const auto seen = seen_.find(pid);
        const bool known = seen != seen_.end() && seen->second.startTicks == stat.startTicks &&
                           seen->second.name == stat.name;
        found_.insert_or_assign(pid, Identity{stat.startTicks, std::string(stat.name)});
        // Read at once: a process found now may be gone by the end of the scan.
        if (!known)
            New(pid, stat.startTicks);
    }
    std::swap(seen_, found_);
}

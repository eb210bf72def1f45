// SPDX-License-Identifier: MIT
#pragma once

// A control group that a test makes under the unified hierarchy, named as an engine names a
// container's.

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include <sys/types.h>
#include <unistd.h>

// The cgroup2 file system's mount point, or nothing.
inline std::string UnifiedHierarchy() {
    std::ifstream mounts("/proc/self/mounts");
    for (std::string device, point, type, rest; mounts >> device >> point >> type;) {
        std::getline(mounts, rest);
        if (type == "cgroup2")
            return point;
    }
    return {};
}

// A control group named as Docker names the container `Id`'s, `/docker-ID.scope`, made for the
// test and removed after it: the processes moved into it must have ended by then. Tests that run
// at the same time each take an ID of their own.
class ContainerGroup {
public:
    explicit ContainerGroup(const std::string& Id) {
        const std::string hierarchy = UnifiedHierarchy();
        if (hierarchy.empty())
            return;
        path_ = std::filesystem::path(hierarchy) / ("docker-" + Id + ".scope");
        std::error_code error;
        if (!std::filesystem::create_directory(path_, error))
            path_.clear();
    }
    ContainerGroup(const ContainerGroup&) = delete;
    ContainerGroup& operator=(const ContainerGroup&) = delete;
    ~ContainerGroup() {
        if (!path_.empty())
            rmdir(path_.c_str());
    }
    // Moves `Pid` into the group; false where it may not.
    bool Take(pid_t Pid) const {
        if (path_.empty())
            return false;
        std::ofstream procs(path_ / "cgroup.procs");
        procs << Pid << std::flush;
        return procs.good();
    }

private:
    std::filesystem::path path_;
};

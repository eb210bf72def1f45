// SPDX-License-Identifier: MIT
#include "sources/ProgramOpens.h"

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string_view>
#include <system_error>
#include <vector>

#include <link.h>
#include <sys/auxv.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace {

// The folder the dynamic loader was loaded from, found by its load address; empty for a program
// linked statically.
std::string LoaderFolder() {
    struct Found {
        ElfW(Addr) base;
        std::string path;
    } found{getauxval(AT_BASE), {}};
    if (found.base == 0)
        return {};
    dl_iterate_phdr(
        [](dl_phdr_info* Info, std::size_t, void* Data) {
            auto& into = *static_cast<Found*>(Data);
            if (Info->dlpi_addr != into.base || Info->dlpi_name == nullptr)
                return 0;
            into.path = Info->dlpi_name;
            return 1;
        },
        &found);
    std::error_code error;
    const std::filesystem::path real = std::filesystem::canonical(found.path, error);
    return error ? std::string() : real.parent_path().string();
}

std::vector<std::string> ProgramFolders() {
    std::vector<std::string> folders;
    if (const char* path = std::getenv("PATH")) {
        std::string_view rest = path;
        while (!rest.empty()) {
            const std::size_t end = std::min(rest.find(':'), rest.size());
            // A relative entry names a folder by where the program happened to start.
            if (rest.substr(0, end).starts_with('/'))
                folders.emplace_back(rest.substr(0, end));
            rest.remove_prefix(std::min(end + 1, rest.size()));
        }
    }
    for (const char* folder : {"/usr/bin", "/usr/sbin", "/bin", "/sbin", "/usr/local/bin",
                               "/usr/local/sbin", "/usr/libexec", "/lib64"})
        folders.emplace_back(folder);
    folders.push_back(LoaderFolder());
    return folders;
}

} // namespace

ProgramOpens::ProgramOpens() : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    if (fd_ < 0) {
        why_ = std::string("inotify: ") + std::strerror(errno);
        return;
    }
    // Folders reached by several names, such as /bin and /usr/bin, are watched once.
    std::set<std::string> watched;
    int refusal = 0;
    for (const std::string& folder : ProgramFolders()) {
        std::error_code error;
        const std::filesystem::path real = std::filesystem::canonical(folder, error);
        if (folder.empty() || error || !watched.insert(real.string()).second)
            continue;
        if (inotify_add_watch(fd_, real.c_str(), IN_OPEN | IN_ONLYDIR | IN_EXCL_UNLINK) < 0)
            refusal = errno;
        else
            ++folders_;
    }
    if (folders_ == 0) {
        why_ = std::string("no folder of programs could be watched: ") +
               (refusal != 0 ? std::strerror(refusal) : "none found");
        close(fd_);
        fd_ = -1;
    }
}

ProgramOpens::~ProgramOpens() {
    if (fd_ >= 0)
        close(fd_);
}

bool ProgramOpens::Drain() {
    bool program = false;
    alignas(inotify_event) std::array<char, 16384> buffer;
    for (;;) {
        const ssize_t got = read(fd_, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return program;
        for (std::size_t at = 0; at + sizeof(inotify_event) <= static_cast<std::size_t>(got);) {
            inotify_event event;
            std::memcpy(&event, buffer.data() + at, sizeof event);
            // A full queue dropped events, among which a program may have opened.
            if ((event.mask & IN_Q_OVERFLOW) != 0 || (event.mask & IN_ISDIR) == 0)
                program = true;
            at += sizeof event + event.len;
        }
    }
}

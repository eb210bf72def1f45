// SPDX-License-Identifier: MIT
#include "sources/BpfExecs.h"

#include "sources/ExecTrace.h"
#include "sources/ExecTrace.skel.h"
#include "sources/Times.h"

#include <watcher/Arguments.h>

#include <fmt/format.h>

#include <bpf/bpf.h>
#include <bpf/libbpf.h>

#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <system_error>
#include <utility>

#include <sys/epoll.h>
#include <unistd.h>

namespace {

// libbpf's own messages would be lines on standard error besides the one that says how
// watch-line follows; the error that made loading fail says what went wrong instead.
int Silent(libbpf_print_level, const char*, va_list) {
    return 0;
}

BpfRefused Refusal(int Error, std::string_view What) {
    if (Error == EPERM || Error == EACCES)
        return {
            fmt::format("eBPF needs root or CAP_BPF with CAP_PERFMON ({})", std::strerror(Error))};
    return {fmt::format("{} ({})", What, std::strerror(Error))};
}

// Where the kernel tells the layout of its structures, which the exec trace is fitted to (BTF).
constexpr const char* kKernelTypes = "/sys/kernel/btf/vmlinux";

// Tells libbpf to stop: `Most` program starts were handed on, or a call said no more or threw.
constexpr int kStop = -1;

// All pieces of one program start are sent at once by one processor, within microseconds: one
// still incomplete this long after it started never will be.
constexpr std::uint64_t kStaleNanoseconds = 1'000'000'000;

// A path resolved is taken again for this long, so that a link changed since is soon followed.
constexpr std::uint64_t kResolvedNanoseconds = 1'000'000'000;
// Paths resolved are forgotten all at once past this many.
constexpr std::size_t kMostResolved = 1024;

// The full path of what runs, from the path it was started by, as the process's executable link
// would show it. Unknown when the path was relative to the process's own working folder, or named
// one of its descriptors (fexecve(3)).
std::optional<std::string> Resolve(std::string_view Path) {
    if (!Path.starts_with('/') || Path.starts_with("/dev/fd/") || Path.starts_with("/proc/"))
        return {};
    char resolved[PATH_MAX];
    const std::string path(Path);
    if (realpath(path.c_str(), resolved) == nullptr)
        return path;
    return std::string(resolved);
}

} // namespace

BpfExecs::BpfExecs(std::size_t MaxArgumentBytes) : maxArgumentBytes_(MaxArgumentBytes) {
    libbpf_set_print(Silent);
    trace_ = exec_trace::open_and_load();
    if (trace_ == nullptr) {
        const int error = errno;
        if (access(kKernelTypes, R_OK) != 0)
            throw BpfRefused{fmt::format("eBPF needs the kernel's types ({}: {})", kKernelTypes,
                                         std::strerror(errno))};
        throw Refusal(error, "the eBPF program could not be loaded");
    }
    if (exec_trace::attach(trace_) != 0) {
        const int error = errno;
        exec_trace::destroy(trace_);
        throw Refusal(error, "the eBPF program could not be attached");
    }
    ring_ = ring_buffer__new(bpf_map__fd(trace_->maps.pieces), OnPiece, this, nullptr);
    if (ring_ == nullptr) {
        const int error = errno;
        exec_trace::destroy(trace_);
        throw Refusal(error, "the eBPF ring buffer could not be mapped");
    }
    wakes_ = epoll_create1(EPOLL_CLOEXEC);
    epoll_event edge{EPOLLIN | EPOLLET, {}};
    if (wakes_ < 0 || epoll_ctl(wakes_, EPOLL_CTL_ADD, Fd(), &edge) != 0) {
        const int error = errno;
        if (wakes_ >= 0)
            close(wakes_);
        ring_buffer__free(ring_);
        exec_trace::destroy(trace_);
        throw std::system_error(error, std::generic_category(), "exec trace");
    }
}

BpfExecs::~BpfExecs() {
    close(wakes_);
    ring_buffer__free(ring_);
    exec_trace::destroy(trace_);
}

// The ring buffer's own descriptor is readable while records wait, whether or not a wake-up was
// sent for them: ReadWaiting may leave some behind.
int BpfExecs::Fd() const {
    return bpf_map__fd(trace_->maps.pieces);
}

int BpfExecs::WakeFd() const {
    return wakes_;
}

std::optional<std::size_t> BpfExecs::ReadWaiting(const OnExec& Exec, std::size_t Most) {
    epoll_event woken{};
    while (epoll_wait(wakes_, &woken, 1, 0) > 0) {
    }
    exec_ = &Exec;
    budget_ = Most;
    enough_ = false;
    const int result = ring_buffer__consume(ring_);
    exec_ = nullptr;
    if (thrown_)
        std::rethrow_exception(std::exchange(thrown_, nullptr));
    if (enough_)
        return {};
    // The callback's own stop is an error to libbpf, and told apart by what it left.
    if (result < 0 && budget_ > 0)
        throw std::system_error(-result, std::generic_category(), "exec trace");
    if (budget_ > 0)
        ForgetStale();
    return Most - budget_;
}

std::uint64_t BpfExecs::Dropped() const {
    std::uint64_t dropped = trace_->bss->dropped_unkeyed;
    const int map = bpf_map__fd(trace_->maps.dropped);
    __u32 pid = 0;
    for (const __u32* previous = nullptr; bpf_map_get_next_key(map, previous, &pid) == 0;
         previous = &pid) {
        __u64 count = 0;
        if (bpf_map_lookup_elem(map, &pid, &count) == 0)
            dropped += count;
    }
    return dropped;
}

int BpfExecs::OnPiece(void* Self, void* Data, std::size_t Size) {
    const auto& piece = *static_cast<const exec_piece*>(Data);
    if (Size < offsetof(exec_piece, data) || Size < offsetof(exec_piece, data) + piece.length)
        return 0;
    auto& self = *static_cast<BpfExecs*>(Self);
    // What the handler throws may not go through libbpf's C: it is thrown again once libbpf has
    // returned.
    try {
        return self.Take(piece) ? 0 : kStop;
    } catch (...) {
        self.thrown_ = std::current_exception();
        return kStop;
    }
}

bool BpfExecs::Take(const exec_piece& Piece) {
    const std::string_view data(Piece.data, Piece.length);
    const auto pid = static_cast<pid_t>(Piece.pid);
    const bool last = Piece.offset + Piece.length >= Piece.sent;
    if (Piece.offset == 0 && last) {
        pending_.erase(pid);
        if (!Deliver(Piece, data))
            return false;
    } else if (Piece.offset == 0) {
        Pending& pending = pending_[pid];
        pending.bootNanoseconds = Piece.boot_ns;
        pending.area.reserve(Piece.sent);
        pending.area.assign(data);
    } else {
        // A piece whose start was dropped belongs to nothing.
        const auto found = pending_.find(pid);
        if (found == pending_.end() || found->second.bootNanoseconds != Piece.boot_ns ||
            found->second.area.size() != Piece.offset)
            return true;
        found->second.area.append(data);
        if (!last)
            return true;
        const std::string area = std::move(found->second.area);
        pending_.erase(found);
        if (!Deliver(Piece, area))
            return false;
    }
    return --budget_ > 0;
}

bool BpfExecs::Deliver(const exec_piece& Piece, std::string_view Area) {
    ProcessRead read;
    Process& process = read.process;
    process.pid = static_cast<pid_t>(Piece.pid);
    process.parent = static_cast<pid_t>(Piece.ppid);
    process.uid = static_cast<uid_t>(Piece.uid);
    // Read from the process's file as the other ways read it, rather than taken by its ID in the
    // kernel: an ID becomes a path only by searching the hierarchy, as this process's cgroup
    // namespace and mount show it, for each group not seen before. A process that has already
    // ended has none, then, as by the kernel's events.
    ReadControlGroup(process);
    if (Piece.flags & EXEC_UNREADABLE) {
        read.problem = ProcessProblem::Unreadable;
        read.why = "its arguments could not be read from its memory";
        read.error = EFAULT;
    }
    const std::string_view path(Piece.path, strnlen(Piece.path, sizeof Piece.path));
    process.executable = Executable(path, Piece.boot_ns);
    if (Area.size() - (Area.ends_with('\0') ? 1 : 0) > maxArgumentBytes_) {
        read.problem = ProcessProblem::TooLong;
        read.why = fmt::format("its command line is longer than {} bytes", maxArgumentBytes_);
    } else {
        process.arguments = watcher::SplitNulSeparated(Area);
        if (process.arguments.empty())
            process.arguments.emplace_back(path);
        if (process.executable)
            process.arguments.front() = *process.executable;
    }
    enough_ = !(*exec_)(read, Piece.boot_ns);
    return !enough_;
}

std::optional<std::string> BpfExecs::Executable(std::string_view Path,
                                                std::uint64_t BootNanoseconds) {
    const std::string path(Path);
    const auto found = resolved_.find(path);
    if (found != resolved_.end() &&
        BootNanoseconds < found->second.bootNanoseconds + kResolvedNanoseconds)
        return found->second.executable;
    if (resolved_.size() >= kMostResolved)
        resolved_.clear();
    Resolved& resolved = resolved_[path];
    resolved = {Resolve(Path), BootNanoseconds};
    return resolved.executable;
}

void BpfExecs::ForgetStale() {
    const std::uint64_t now = BootNow();
    std::erase_if(pending_, [&](const auto& Entry) {
        return Entry.second.bootNanoseconds + kStaleNanoseconds < now;
    });
}

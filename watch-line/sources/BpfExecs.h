// SPDX-License-Identifier: MIT
#pragma once

// Every program a process starts, told by the exec trace (ExecTrace.bpf.c), an eBPF program in
// the kernel that reads the arguments at the moment of the exec.

#include "sources/Processes.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <unordered_map>

struct exec_trace;
struct ring_buffer;
struct exec_piece;

// The exec trace could not be loaded; `why` says so in a few words.
struct BpfRefused {
    std::string why;
};

class BpfExecs {
public:
    // Called for each program start with the process as it was at that moment, and the moment in
    // nanoseconds of the boot clock. Returns whether to go on.
    using OnExec = std::function<bool(const ProcessRead& Read, std::uint64_t BootNanoseconds)>;

    // Loads the exec trace and attaches it: from then on, no program start is missed unless it
    // is counted. A program start whose arguments are longer than `MaxArgumentBytes`, their NUL
    // bytes counted, is handed on as too long, without them. Throws BpfRefused.
    explicit BpfExecs(std::size_t MaxArgumentBytes);
    BpfExecs(const BpfExecs&) = delete;
    BpfExecs& operator=(const BpfExecs&) = delete;
    ~BpfExecs();

    // To wait on; readable when program starts wait.
    int Fd() const;
    // To wait on between reads; readable once the kernel has woken the reader for a flood since
    // the last read, whatever waited before.
    int WakeFd() const;
    // Hands on the program starts that wait, up to about `Most` of them, without waiting for
    // more: how many it read, or nothing once `Exec` said no more. What `Exec` throws goes
    // through. Throws std::system_error.
    std::optional<std::size_t> ReadWaiting(const OnExec& Exec, std::size_t Most);
    // The program starts the kernel dropped for want of room in the ring buffer, since loading.
    std::uint64_t Dropped() const;

private:
    // A program start whose pieces are still coming.
    struct Pending {
        std::uint64_t bootNanoseconds;
        std::string area;
    };

    static int OnPiece(void* Self, void* Data, std::size_t Size);
    // False to stop reading.
    bool Take(const exec_piece& Piece);
    bool Deliver(const exec_piece& Piece, std::string_view Area);
    // Forgets the program starts that will never be complete: one of their pieces was dropped.
    void ForgetStale();
    // The full path of the executable started by `Path` at `BootNanoseconds`.
    std::optional<std::string> Executable(std::string_view Path, std::uint64_t BootNanoseconds);

    // A path resolved, and when.
    struct Resolved {
        std::optional<std::string> executable;
        std::uint64_t bootNanoseconds;
    };

    std::size_t maxArgumentBytes_;
    exec_trace* trace_ = nullptr;
    ring_buffer* ring_ = nullptr;
    // Told of the ring's wake-ups alone, as an edge.
    int wakes_ = -1;
    std::unordered_map<pid_t, Pending> pending_;
    // The paths of recent program starts resolved: most programs start again and again, and each
    // resolving looks up every folder on the way.
    std::unordered_map<std::string, Resolved> resolved_;
    // While reading: what to call, how many more to hand on, whether it said no more, and what a
    // call threw.
    const OnExec* exec_ = nullptr;
    std::size_t budget_ = 0;
    bool enough_ = false;
    std::exception_ptr thrown_;
};

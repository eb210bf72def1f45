// SPDX-License-Identifier: MIT
// A build without eBPF (configured with WATCHER_BPF off): the exec trace is always refused, and
// following takes the next way.
#include "sources/BpfExecs.h"

BpfExecs::BpfExecs(std::size_t) : maxArgumentBytes_(0) {
    throw BpfRefused{"this watch-line was built without eBPF"};
}

BpfExecs::~BpfExecs() = default;

int BpfExecs::Fd() const {
    return -1;
}

std::optional<std::size_t> BpfExecs::ReadWaiting(const OnExec&, std::size_t) {
    return {};
}

std::uint64_t BpfExecs::Dropped() const {
    return 0;
}

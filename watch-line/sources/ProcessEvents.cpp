// SPDX-License-Identifier: MIT
#include "sources/ProcessEvents.h"

#include <array>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <system_error>

#include <arpa/inet.h>
#include <linux/cn_proc.h>
#include <linux/connector.h>
#include <linux/filter.h>
#include <linux/netlink.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Where a message's parts lie: the netlink header, the connector's message, the process event.
constexpr std::size_t kConnectorAt = NLMSG_HDRLEN;
constexpr std::size_t kEventAt = kConnectorAt + offsetof(cn_msg, data);
constexpr std::size_t kWhatAt = kEventAt + offsetof(proc_event, what);
constexpr std::size_t kTimeAt = kEventAt + offsetof(proc_event, timestamp_ns);
// An exec event's data is the process's thread ID, then its process ID; an answer's the error.
constexpr std::size_t kDataAt = kEventAt + offsetof(proc_event, event_data);
constexpr std::size_t kExecPidAt = kDataAt + sizeof(__kernel_pid_t);
constexpr std::size_t kEventEnd = kDataAt + 2 * sizeof(__kernel_pid_t);

// Room for bursts: a new program's event takes about a kilobyte of the socket's buffer, and a fork
// storm of thousands must not overflow it while the reader reads the processes it already has.
constexpr int kReceiveBuffer = 16 << 20;

// Lets through only the connector's exec events and the answer to subscribing, so that forks and
// exits, many more than execs in a storm, never wake the reader. A filter reads in network byte
// order, and the connector writes in the host's.
void FilterExecEvents(int Fd) {
    static const std::array<sock_filter, 14> code{{
        BPF_STMT(BPF_LD | BPF_H | BPF_ABS, offsetof(nlmsghdr, nlmsg_type)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, htons(NLMSG_DONE), 1, 0),
        BPF_STMT(BPF_RET | BPF_K, 0),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS,
                 kConnectorAt + offsetof(cn_msg, id) + offsetof(cb_id, idx)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, htonl(CN_IDX_PROC), 1, 0),
        BPF_STMT(BPF_RET | BPF_K, 0),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS,
                 kConnectorAt + offsetof(cn_msg, id) + offsetof(cb_id, val)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, htonl(CN_VAL_PROC), 1, 0),
        BPF_STMT(BPF_RET | BPF_K, 0),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, kWhatAt),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, htonl(proc_event::PROC_EVENT_EXEC), 2, 0),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, htonl(proc_event::PROC_EVENT_NONE), 1, 0),
        BPF_STMT(BPF_RET | BPF_K, 0),
        BPF_STMT(BPF_RET | BPF_K, 0xffffffff),
    }};
    const sock_fprog program{static_cast<unsigned short>(code.size()),
                             const_cast<sock_filter*>(code.data())};
    if (setsockopt(Fd, SOL_SOCKET, SO_ATTACH_FILTER, &program, sizeof program) != 0)
        throw EventsRefused{std::string("the kernel would not filter them: ") +
                            std::strerror(errno)};
}

template <typename T> T ReadAt(const char* Message, std::size_t At) {
    T value;
    std::memcpy(&value, Message + At, sizeof value);
    return value;
}

} // namespace

ProcessEvents::ProcessEvents() : tag_(static_cast<std::uint32_t>(getpid())) {
    fd_ = socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, NETLINK_CONNECTOR);
    if (fd_ < 0)
        throw EventsRefused{std::string("the kernel has no process events here: ") +
                            std::strerror(errno)};
    try {
        // Enlarging the buffer past the system's limit needs CAP_NET_ADMIN, which listening needs
        // as well; without it the limit is what there is.
        int size = kReceiveBuffer;
        if (setsockopt(fd_, SOL_SOCKET, SO_RCVBUFFORCE, &size, sizeof size) != 0)
            setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
        FilterExecEvents(fd_);
        sockaddr_nl address{};
        address.nl_family = AF_NETLINK;
        address.nl_groups = CN_IDX_PROC;
        if (bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
            throw EventsRefused{
                std::string("the kernel's process events need root or CAP_NET_ADMIN (") +
                std::strerror(errno) + ")"};
        if (!Send(PROC_CN_MCAST_LISTEN))
            throw EventsRefused{std::string("asking the kernel for its process events (") +
                                std::strerror(errno) + ")"};
        AwaitAnswer();
    } catch (...) {
        close(fd_);
        throw;
    }
}

ProcessEvents::~ProcessEvents() {
    // The kernel counts its listeners and keeps sending while it has any.
    Send(PROC_CN_MCAST_IGNORE);
    close(fd_);
}

bool ProcessEvents::Send(int Operation) {
    alignas(nlmsghdr) std::array<char, NLMSG_SPACE(sizeof(cn_msg) + sizeof(int))> message{};
    nlmsghdr header{};
    header.nlmsg_len = NLMSG_LENGTH(sizeof(cn_msg) + sizeof Operation);
    header.nlmsg_type = NLMSG_DONE;
    cn_msg connector{};
    connector.id = {CN_IDX_PROC, CN_VAL_PROC};
    connector.ack = tag_;
    connector.len = sizeof Operation;
    std::memcpy(message.data(), &header, sizeof header);
    std::memcpy(message.data() + kConnectorAt, &connector, sizeof connector);
    std::memcpy(message.data() + kEventAt, &Operation, sizeof Operation);
    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    return sendto(fd_, message.data(), header.nlmsg_len, 0,
                  reinterpret_cast<const sockaddr*>(&kernel), sizeof kernel) >= 0;
}

// The kernel answers a subscription to all listeners, with the acknowledgement number it was sent
// plus one and an error number, which is not 0 where it refuses (outside the first PID
// namespace). No answer within a second means no events will come either: a kernel built without
// them has the connector but nothing behind it.
void ProcessEvents::AwaitAnswer() {
    constexpr int kPatienceMs = 1000;
    int error = 0;
    bool answered = false;
    const auto keep = [this](const Exec& Early) { early_.push_back(Early); };
    const auto answer = [&](std::uint32_t Ack, int Error) {
        if (Ack == tag_ + 1) {
            answered = true;
            error = Error;
        }
    };
    pollfd wait{fd_, POLLIN, 0};
    while (!answered && poll(&wait, 1, kPatienceMs) > 0)
        while (!answered && ReadOne(keep, answer)) {
        }
    if (!answered)
        throw EventsRefused{"the kernel did not answer a request for its process events"};
    if (error != 0)
        throw EventsRefused{std::string("the kernel refused its process events (") +
                            std::strerror(error) + ")"};
}

void ProcessEvents::ReadWaiting(const OnExec& Report, std::size_t Most) {
    for (const ProcessEvents::Exec& early : early_)
        Report(early.pid, early.nanoseconds);
    early_.clear();
    const auto exec = [&](const ProcessEvents::Exec& Event) {
        Report(Event.pid, Event.nanoseconds);
    };
    for (std::size_t read = 0; read < Most && ReadOne(exec, [](std::uint32_t, int) {}); ++read) {
    }
}

bool ProcessEvents::ReadOne(const std::function<void(const Exec&)>& Report,
                            const std::function<void(std::uint32_t Ack, int Error)>& OnAnswer) {
    alignas(nlmsghdr) std::array<char, 4096> buffer;
    sockaddr_nl sender{};
    socklen_t senderSize = sizeof sender;
    const ssize_t got = recvfrom(fd_, buffer.data(), buffer.size(), 0,
                                 reinterpret_cast<sockaddr*>(&sender), &senderSize);
    if (got < 0) {
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return false;
        // The buffer ran full and the kernel dropped what did not fit: counted, and read on.
        if (errno == ENOBUFS) {
            ++overruns_;
            return true;
        }
        if (errno == EINTR)
            return true;
        throw std::system_error(errno, std::generic_category(), "process events");
    }
    // Only the kernel speaks for the kernel.
    if (sender.nl_pid != 0)
        return true;
    const char* message = buffer.data();
    for (auto left = static_cast<std::size_t>(got); left >= NLMSG_HDRLEN;) {
        const auto header = ReadAt<nlmsghdr>(message, 0);
        if (header.nlmsg_len < NLMSG_HDRLEN || header.nlmsg_len > left)
            break;
        if (header.nlmsg_type == NLMSG_DONE && header.nlmsg_len >= kEventEnd) {
            const auto connector = ReadAt<cn_msg>(message, kConnectorAt);
            const auto what = ReadAt<std::uint32_t>(message, kWhatAt);
            const bool fromProcesses =
                connector.id.idx == CN_IDX_PROC && connector.id.val == CN_VAL_PROC;
            if (fromProcesses && what == proc_event::PROC_EVENT_EXEC)
                Report(
                    {ReadAt<pid_t>(message, kExecPidAt), ReadAt<std::uint64_t>(message, kTimeAt)});
            else if (fromProcesses && what == proc_event::PROC_EVENT_NONE)
                OnAnswer(connector.ack, static_cast<int>(ReadAt<std::uint32_t>(message, kDataAt)));
        }
        const std::size_t length = NLMSG_ALIGN(header.nlmsg_len);
        if (length >= left)
            break;
        message += length;
        left -= length;
    }
    return true;
}

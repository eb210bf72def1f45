// SPDX-License-Identifier: MIT
#pragma once

#include <fmt/format.h>

#include <cstddef>

// A failed write to the output; `error` is the errno value. EPIPE means that the reader has gone.
struct WriteError {
    int error;
};

// Text gathered in memory and written to a file descriptor in large blocks, so that one long
// record costs no more memory than a block and many records need few system calls.
class Output {
public:
    explicit Output(int Fd) : fd_(Fd) {}
    // Text kept in memory whole until it is taken from `Buffer` and cleared.
    static constexpr int kInMemory = -1;

    // What is still to be written; records are appended to it.
    fmt::memory_buffer& Buffer() { return buffer_; }
    // Writes the gathered text once it fills a block, unless it is kept in memory. Throws
    // WriteError.
    void WriteFullBlocks();
    // Writes all the gathered text. Throws WriteError.
    void Flush();

private:
    static constexpr std::size_t kBlock = std::size_t{64} << 10;

    int fd_;
    fmt::memory_buffer buffer_;
};

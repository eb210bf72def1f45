// SPDX-License-Identifier: MIT
#include "report/Output.h"

#include <cerrno>

#include <unistd.h>

void Output::WriteFullBlocks() {
    if (fd_ != kInMemory && buffer_.size() >= kBlock)
        Flush();
}

void Output::Flush() {
    const char* data = buffer_.data();
    std::size_t left = buffer_.size();
    while (left > 0) {
        const ssize_t written = write(fd_, data, left);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            throw WriteError{errno};
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    buffer_.clear();
}

// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

// A failed read; `error` is the errno value.
struct ReadError {
    int error;
};

// Reads a file descriptor line by line through one buffer, which grows only for a line longer
// than itself and shrinks again after it, so memory stays flat over any number of lines.
class LineReader {
public:
    // `BeforeWaiting` runs before every read from the descriptor, which may wait for more input:
    // the place to hand on what is done so far.
    LineReader(int Fd, std::function<void()> BeforeWaiting);

    // Sets `Line` to the next line without its line feed, and without the carriage return of a
    // CR LF ending; any other carriage return is text. The last line may lack its line feed.
    // False at the end of input. `Line` stays valid until the next call. Throws ReadError.
    bool Next(std::string_view& Line);

private:
    // Reads more input behind what is left; false at the end of input.
    bool Fill();

    int fd_;
    std::function<void()> beforeWaiting_;
    std::vector<char> buffer_;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    bool atEnd_ = false;
};

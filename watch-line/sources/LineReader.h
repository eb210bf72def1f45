// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

// A failed read; `error` is the errno value.
struct ReadError {
    int error;
};

// What a line may be: at most `maxBytes` long, without its line feed. A longer one is skipped
// without being kept, and `tooLong` is called with its length instead.
struct LineBound {
    std::size_t maxBytes;
    std::function<void(std::uint64_t Bytes)> tooLong;
};

// Reads a file descriptor line by line through one buffer, which grows only for a line longer
// than itself, never much past the bound, and shrinks again after it, so memory stays flat over
// any number of lines, and any input.
class LineReader {
public:
    // `BeforeWaiting` runs before every read from the descriptor, which may wait for more input:
    // the place to hand on what is done so far.
    LineReader(int Fd, std::function<void()> BeforeWaiting, LineBound Bound);

    // Sets `Line` to the next line within the bound, without its line feed, and without the
    // carriage return of a CR LF ending; any other carriage return is text. The last line may lack
    // its line feed. False at the end of input. `Line` stays valid until the next call. Throws
    // ReadError.
    bool Next(std::string_view& Line);

private:
    // Reads more input behind what is left; false at the end of input.
    bool Fill();
    // Passes over the rest of a line that is already longer than the bound.
    void SkipLongLine();

    int fd_;
    std::function<void()> beforeWaiting_;
    LineBound bound_;
    std::vector<char> buffer_;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    bool atEnd_ = false;
};

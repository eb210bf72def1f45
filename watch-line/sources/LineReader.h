// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

// A failed read; `error` is the errno value.
struct ReadError {
    int error;
};

// What a line may be: at most `maxBytes` long, without its line feed. A longer one is skipped
// without being kept, and `tooLong` is called with its number and length instead.
struct LineBound {
    std::size_t maxBytes;
    std::function<void(std::uint64_t Number, std::uint64_t Bytes)> tooLong;
};

// Where in `Lines`, whole lines each ended by a line feed, the first that must be read is: an
// offset into it, or npos when none must be. The lines before it are passed over, counted but not
// given, as grep passes over the lines before the first place its pattern may be.
using LineScout = std::function<std::size_t(std::string_view Lines)>;

// Reads a file descriptor line by line through one buffer, which grows only for a line longer
// than itself, never much past the bound, and shrinks again after it, so memory stays flat over
// any number of lines, and any input.
class LineReader {
public:
    // `BeforeWaiting` runs before every read from the descriptor, which may wait for more input:
    // the place to hand on what is done so far. `Scout`, where given, is asked about the whole
    // lines read ahead before each line is given.
    LineReader(int Fd, std::function<void()> BeforeWaiting, LineBound Bound, LineScout Scout = {});

    // Sets `Line` to the next line within the bound, without its line feed, and without the
    // carriage return of a CR LF ending; any other carriage return is text. The last line may lack
    // its line feed. False at the end of input. `Line` stays valid until the next call. Throws
    // ReadError.
    bool Next(std::string_view& Line);

    // The number of the line `Next` gave last, from 1, counting those passed over and those too
    // long.
    std::uint64_t Number() const { return number_; }

private:
    // Passes over the whole lines read ahead that the scout says need not be read; true when it
    // passed some.
    bool PassOver();
    // Reads more input behind what is left; false at the end of input.
    bool Fill();
    // Passes over the rest of a line that is already longer than the bound.
    void SkipLongLine();
    // Moves what is read to room for `Size` bytes.
    void Reallocate(std::size_t Size);

    int fd_;
    std::function<void()> beforeWaiting_;
    LineBound bound_;
    LineScout scout_;
    // Room that is never written takes no memory, so it is left as it comes (`Reallocate`).
    std::unique_ptr<char[]> buffer_;
    std::size_t capacity_;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    bool atEnd_ = false;
    std::uint64_t number_ = 0;
};

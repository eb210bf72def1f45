// SPDX-License-Identifier: MIT
#include "sources/LineReader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>
#include <utility>

#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr std::size_t kBlock = std::size_t{64} << 10;

// Passed-over lines are counted at the speed they are passed over: sixteen bytes a step where the
// processor compares that many at once, each byte's count kept in a byte for up to 255 steps.
std::uint64_t CountLineFeeds(const char* From, std::size_t Size) {
    std::uint64_t count = 0;
    std::size_t at = 0;
#if defined(__SSE2__)
    const __m128i feed = _mm_set1_epi8('\n'), zero = _mm_setzero_si128();
    while (at + 16 <= Size) {
        const std::size_t steps = std::min<std::size_t>((Size - at) / 16, 255);
        __m128i counts = zero;
        for (std::size_t step = 0; step < steps; ++step, at += 16)
            counts = _mm_sub_epi8(
                counts,
                _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(From + at)), feed));
        const __m128i sums = _mm_sad_epu8(counts, zero);
        count +=
            static_cast<std::uint64_t>(_mm_extract_epi16(sums, 0) + _mm_extract_epi16(sums, 4));
    }
#endif
    return count + static_cast<std::uint64_t>(std::count(From + at, From + Size, '\n'));
}

} // namespace

LineReader::LineReader(int Fd, std::function<void()> BeforeWaiting, LineBound Bound,
                       LineScout Scout)
    : fd_(Fd), beforeWaiting_(std::move(BeforeWaiting)), bound_(std::move(Bound)),
      scout_(std::move(Scout)), buffer_(std::make_unique_for_overwrite<char[]>(kBlock)),
      capacity_(kBlock) {}

bool LineReader::Next(std::string_view& Line) {
    std::size_t searched = begin_;
    for (;;) {
        if (PassOver())
            searched = begin_;
        const void* feed = std::memchr(buffer_.get() + searched, '\n', end_ - searched);
        if (feed != nullptr) {
            const auto at =
                static_cast<std::size_t>(static_cast<const char*>(feed) - buffer_.get());
            std::size_t length = at - begin_;
            if (length > 0 && buffer_[at - 1] == '\r')
                --length;
            const std::size_t begin = std::exchange(begin_, at + 1);
            ++number_;
            if (length <= bound_.maxBytes) {
                Line = {buffer_.get() + begin, length};
                return true;
            }
            bound_.tooLong(number_, length);
            searched = begin_;
            continue;
        }
        if (end_ - begin_ > bound_.maxBytes) {
            SkipLongLine();
            searched = begin_;
            continue;
        }
        searched = end_ - begin_;
        if (!Fill()) {
            if (begin_ == end_)
                return false;
            ++number_;
            Line = {buffer_.get() + begin_, end_ - begin_};
            begin_ = end_;
            return true;
        }
        searched += begin_;
    }
}

void LineReader::SkipLongLine() {
    std::uint64_t length = end_ - begin_;
    for (;;) {
        begin_ = end_ = 0;
        if (!Fill())
            break;
        const void* feed = std::memchr(buffer_.get(), '\n', end_);
        if (feed != nullptr) {
            const auto at =
                static_cast<std::size_t>(static_cast<const char*>(feed) - buffer_.get());
            length += at;
            begin_ = at + 1;
            break;
        }
        length += end_;
    }
    bound_.tooLong(++number_, length);
}

bool LineReader::PassOver() {
    // Every whole line read ahead is within the bound only while the buffer is no longer than the
    // bound allows a line to be; otherwise the long ones must be found line by line.
    if (!scout_ || capacity_ > bound_.maxBytes + 1)
        return false;
    const char* from = buffer_.get() + begin_;
    const void* lastFeed = memrchr(from, '\n', end_ - begin_);
    if (lastFeed == nullptr)
        return false;
    const auto whole = static_cast<std::size_t>(static_cast<const char*>(lastFeed) - from) + 1;
    const std::size_t needed = scout_({from, whole});
    std::size_t passed = whole;
    if (needed != std::string_view::npos) {
        const void* before = memrchr(from, '\n', needed);
        passed = before == nullptr
                     ? 0
                     : static_cast<std::size_t>(static_cast<const char*>(before) - from) + 1;
    }
    number_ += CountLineFeeds(from, passed);
    begin_ += passed;
    return passed > 0;
}

bool LineReader::Fill() {
    if (atEnd_)
        return false;
    const std::size_t pending = end_ - begin_;
    if (begin_ > 0) {
        std::memmove(buffer_.get(), buffer_.get() + begin_, pending);
        begin_ = 0;
        end_ = pending;
    }
    if (capacity_ > kBlock && pending < kBlock) {
        // The long line has gone: give its room back.
        Reallocate(kBlock);
    } else if (pending == capacity_) {
        // A line longer than the buffer: half as much again keeps the room unused by it small,
        // and one byte past the bound is enough to tell a line too long.
        Reallocate(std::min(capacity_ + capacity_ / 2, bound_.maxBytes + 1));
    }
    if (beforeWaiting_)
        beforeWaiting_();
    for (;;) {
        const ssize_t got = read(fd_, buffer_.get() + end_, capacity_ - end_);
        if (got > 0) {
            end_ += static_cast<std::size_t>(got);
            return true;
        }
        if (got == 0) {
            atEnd_ = true;
            return false;
        }
        if (errno != EINTR)
            throw ReadError{errno};
    }
}

void LineReader::Reallocate(std::size_t Size) {
    auto room = std::make_unique_for_overwrite<char[]>(Size);
    std::memcpy(room.get(), buffer_.get(), end_);
    buffer_ = std::move(room);
    capacity_ = Size;
}

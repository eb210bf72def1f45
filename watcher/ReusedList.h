#pragma once

#include <watcher/Veltor.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace watcher {

// Refills a string list by assigning over the texts already there, so that a list refilled on
// every evaluation keeps their storage instead of allocating each text anew. Texts past the last
// one written are removed by `Finish`.
class ReusedList {
public:
    explicit ReusedList(TStringList& List) : list_(List) {}

    void Add(std::string_view Text) {
        if (used_ < list_.size())
            list_[used_].assign(Text);
        else
            list_.emplace_back(Text);
        ++used_;
    }

    // Whether the text that the next `Add` writes over holds the character at `At`, which is one
    // of its characters or the null after them.
    bool NextHolds(const char* At) const {
        if (used_ >= list_.size())
            return false;
        const std::string& next = list_[used_];
        // One unsigned comparison: a character before the text wraps round to a large offset.
        // Where `At` lies relative to each text is all but random, and would make a poor branch.
        const std::uintptr_t offset =
            reinterpret_cast<std::uintptr_t>(At) - reinterpret_cast<std::uintptr_t>(next.data());
        return offset <= next.size();
    }

    void Finish() { list_.resize(used_); }

private:
    TStringList& list_;
    std::size_t used_ = 0;
};

} // namespace watcher

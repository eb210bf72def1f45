// SPDX-License-Identifier: MIT
#pragma once

#include "KeptCapacity.h"

#include <watcher/Types.h>

#include <string>
#include <string_view>
#include <utility>

namespace watcher {

// Refills a string list by assigning over the texts already there, so that a list refilled on
// every evaluation keeps their storage instead of allocating each text anew. Texts past the last
// one written are removed by `Finish`. A list or a text far roomier than what it now holds gives
// its capacity back (KeptCapacity.h).
class ReusedList {
public:
    explicit ReusedList(TStringList& List) : list_(List) {}

    // `Readable` is how many bytes may be read from `Text.data()`, where the caller knows of more
    // than `Text.size()`. Splitting and classifying add every word and item through here, so the
    // common case, a text written over one already there, is inlined into them and the rest is
    // left to a call: a call for every word weighs on short lines of many short words
    // (`BM_Execute_LINE/unix/64`).
    [[gnu::always_inline]] void Add(std::string_view Text, std::size_t Readable = 0) {
        if (used_ == list_.size() || TooRoomy(list_[used_].capacity(), Text.size())) [[unlikely]] {
            Put(Text);
            return;
        }
        std::string& text = list_[used_++];
        // Emptied and appended to rather than assigned: libstdc++'s assignment from a view takes
        // the general path of `replace`, which checks whether the view lies in the string and
        // moves what follows, where appending to an empty string only copies (`BM_SplitLine`,
        // `BM_SplitAndClassify`).
        text.clear();
        // Most texts are short. Where enough bytes can be read, a short one is copied as a piece
        // of fixed size, which every string holds without allocating, and cut back to its length:
        // a few moves instead of a call to memcpy, whose call and choice by size outweigh the
        // copy of a short word (`BM_SplitLine`).
        if (Text.size() <= kPiece && Readable >= kPiece) {
            text.append(Text.data(), kPiece);
            text.resize(Text.size());
        } else {
            text.append(Text);
        }
    }

    void Finish() {
        list_.resize(used_);
        if (TooRoomy(list_.capacity(), used_))
            list_.shrink_to_fit();
    }

private:
    // What a string holds without allocating: 15 characters in libstdc++, as many or more in the
    // other C++ libraries.
    static constexpr std::size_t kPiece = 15;

    // Puts `Text` in the next place with a buffer of its own: assigning a short text over a roomy
    // one would keep the old capacity.
    [[gnu::noinline]] void Put(std::string_view Text) {
        std::string text(Text);
        if (used_ < list_.size())
            list_[used_].swap(text);
        else
            list_.push_back(std::move(text));
        ++used_;
    }

    TStringList& list_;
    std::size_t used_ = 0;
};

} // namespace watcher

// SPDX-License-Identifier: MIT
#pragma once

// Hides what must not be shown of one evaluation's entries: all that follows the first separator
// of an item that matched a hidden name with a Reference, and the value of a hidden option. The
// places come from what the component and the option rule found; the quotes that group entries
// stay, so that classifying the hidden entries again groups them as before and gives the found
// items with the same parts hidden.

#include <watcher/Types.h>

#include <cstddef>
#include <string_view>
#include <vector>

// What a hidden text shows in its place.
inline constexpr std::string_view kHidden = "***";

class Redaction {
public:
    // Forgets the hidden parts of the last evaluation.
    void Clear() {
        parts_.clear();
        settled_ = true;
    }

    // The item made of the entries of `Span` matched a hidden name with a Reference: a watched
    // name followed by `=` or `:` ends at or after the first of them, so all that follows that
    // one, the Reference among it, is hidden.
    void HideItem(const std::vector<std::string_view>& Entries, watcher::TEntrySpan Span);
    // Hides entry `Entry` from its byte `From` on.
    void HideFrom(std::size_t Entry, std::size_t From);

    // Whether anything is hidden.
    bool Any() const { return !parts_.empty(); }
    // Whether an entry of `Span` has a hidden part.
    bool Touches(watcher::TEntrySpan Span);
    // Replaces the hidden parts of `Entries`, those of the evaluation, with `kHidden`.
    void Apply(watcher::TStringList& Entries);

private:
    struct Part {
        std::size_t entry;
        std::size_t from;
    };
    // Puts the parts in entry order, one per entry, the one that hides most.
    void Settle();

    std::vector<Part> parts_;
    bool settled_ = true;
};

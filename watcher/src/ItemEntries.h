// SPDX-License-Identifier: MIT
#pragma once

#include <watcher/Types.h>

#include <cstddef>
#include <optional>

namespace watcher {

// The two lists that classifying fills.
enum class ItemList { Params, Switches };

// The entries that each found item was made of, found by walking the entries again as
// ClassifyEntries groups them. Only a handler asks, to redact what it matched, so an evaluation
// records nothing for it but the matched item's place in its list (WalkScratch). Each question
// reads on from where the last one stopped: a walk matches its items in order, so answering all of
// its events reads the entries once.
class ItemEntries {
public:
    // Forgets where the last walk stood, for entries that may have changed.
    void Restart() { *this = ItemEntries(); }

    // The entries of item `Item` of `List`, counted in entry order; none when `Entries` has no
    // such item.
    std::optional<TEntrySpan> Find(const TStringList& Entries, ItemList List, std::size_t Item);

private:
    ItemList list_ = ItemList::Params;
    std::size_t next_ = 1;   // the entry where the next item begins; entry 0 is the program
    std::size_t passed_ = 0; // the items of `list_` passed so far
    TEntrySpan last_{0, 0};  // the entries of the last of them
};

} // namespace watcher

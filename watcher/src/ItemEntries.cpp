// SPDX-License-Identifier: MIT
#include "ItemEntries.h"

#include "EntryMarks.h"

#include <string_view>

namespace watcher {

namespace {

struct Grouped {
    TEntrySpan entries;
    ItemList list;
};

// The item that begins at entry `From`, or none when no item begins there or after it: an entry
// on its own, one enclosed in quotes, or a quoted group up to the entry that closes it. A group
// that never closes yields nothing, and takes every entry after it.
std::optional<Grouped> NextItem(const TStringList& Entries, std::size_t From) {
    if (From >= Entries.size())
        return std::nullopt;
    const std::string_view first = Entries[From];
    if (!BeginsWithQuote(first))
        return Grouped{{From, From}, IsSwitch(first) ? ItemList::Switches : ItemList::Params};
    // The item begins after the quote: with the entry's second character, or with the blank that
    // joins the next entry to a lone quote, which marks no switch.
    const ItemList list = IsSwitch(first.substr(1)) ? ItemList::Switches : ItemList::Params;
    if (first.size() >= 2 && EndsWithQuote(first))
        return Grouped{{From, From}, list};
    for (std::size_t last = From + 1; last < Entries.size(); ++last) {
        if (EndsWithQuote(Entries[last]))
            return Grouped{{From, last}, list};
    }
    return std::nullopt;
}

} // namespace

std::optional<TEntrySpan> ItemEntries::Find(const TStringList& Entries, ItemList List,
                                            std::size_t Item) {
    // An earlier item, or one of the other list, is sought from the first entry again.
    if (List != list_ || Item + 1 < passed_) {
        Restart();
        list_ = List;
    }
    while (passed_ <= Item) {
        const std::optional<Grouped> next = NextItem(Entries, next_);
        if (!next)
            return std::nullopt;
        next_ = next->entries.last + 1;
        if (next->list == list_) {
            last_ = next->entries;
            ++passed_;
        }
    }
    return last_;
}

} // namespace watcher

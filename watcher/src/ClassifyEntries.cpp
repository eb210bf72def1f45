// SPDX-License-Identifier: MIT
#include "ClassifyEntries.h"

#include "ReusedList.h"

#include <string>
#include <string_view>

namespace watcher {

namespace {

bool BeginsWithQuote(std::string_view s) {
    return !s.empty() && s.front() == '"';
}

bool EndsWithQuote(std::string_view s) {
    return !s.empty() && s.back() == '"';
}

bool IsSwitch(std::string_view Item) {
    return !Item.empty() && (Item.front() == '-' || Item.front() == '/');
}

// How many bytes may be read from the start of `Entry`'s text: its whole buffer, the NUL included.
// An entry is copied into its list as a piece of fixed size where that many can be read, as
// splitting copies words (ReusedList.h), which spares a call to memcpy for each of the short items
// of Unix-style lines (`BM_SplitAndClassify/unix`).
std::size_t Readable(const std::string& Entry) {
    return Entry.capacity() + 1;
}

} // namespace

void ClassifyEntries(const TStringList& Entries, TStringList& Params, TStringList& Switches) {
    ReusedList params(Params);
    ReusedList switches(Switches);
    const auto classify = [&](std::string_view Item) {
        if (IsSwitch(Item))
            switches.Add(Item.substr(1));
        else
            params.Add(Item);
    };

    // Entry 0 is the program, never an item.
    bool groupOpen = false;
    std::string group;
    for (std::size_t i = 1; i < Entries.size(); ++i) {
        std::string_view entry = Entries[i];
        if (!groupOpen && BeginsWithQuote(entry)) {
            if (entry.size() >= 2 && EndsWithQuote(entry)) {
                classify(entry.substr(1, entry.size() - 2));
            } else {
                group.assign(entry.substr(1));
                groupOpen = true;
            }
        } else if (groupOpen) {
            const bool closes = EndsWithQuote(entry);
            if (closes)
                entry.remove_suffix(1);
            group += ' ';
            group += entry;
            if (closes) {
                classify(group);
                groupOpen = false;
            }
        } else if (IsSwitch(entry)) {
            switches.Add(entry.substr(1), Readable(Entries[i]) - 1);
        } else {
            params.Add(entry, Readable(Entries[i]));
        }
    }
    // A group still open at the end is dropped.
    params.Finish();
    switches.Finish();
}

} // namespace watcher

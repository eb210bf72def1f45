// SPDX-License-Identifier: MIT
#pragma once

#include "EntryMarks.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace watcher {

// Where a found item came from: the entries it was made of, and the bytes of their source that it
// covers, from its first character to its last. A group joined from several entries covers the
// blanks between them too, which are not its text.
struct ItemSource {
    std::size_t firstEntry;
    std::size_t lastEntry;
    const char* from;
    const char* to;
};

// The item of an entry that makes one on its own: a switch without its `-` or `/`, or a
// parameter. No branch depends on which.
struct AloneItem {
    bool isSwitch;
    std::string_view text;
};

inline AloneItem ItemAlone(std::string_view Entry) {
    const bool isSwitch = IsSwitch(Entry);
    return {isSwitch, Entry.substr(isSwitch ? 1 : 0)};
}

// Sorts entries, given one at a time in order, into parameters and switches: the classifying rule
// of ClassifyEntries.h, stated once for the component's lists and for the engine's views. An entry
// that begins with a double quote opens a group that runs to the entry ending with one; the
// group's entries are joined with single blanks in `Group` and yield one item without its outer
// quotes. An item that begins with `-` or `/` is a switch and is given without that character.
// A group still open after the last entry yields nothing.
//
// `Sink` is called as `Found(isSwitch, text, readable, source)`: `text` views the entry or
// `Group`, and `readable` is how many bytes may be read from `text.data()`, where the entry's
// caller knows of more than its size (0 for a group, whose buffer `Group` is written over).
template <typename Sink> class ItemClassifier {
public:
    ItemClassifier(Sink& Found, std::string& Group) : found_(Found), group_(Group) {}

    // Whether entry `Text` would make an item on its own, neither joined into a group nor opening
    // one: then that item is `ItemAlone(Text)`, and a caller may sort it itself, without `Entry`.
    bool TakesAlone(std::string_view Text) const { return !groupOpen_ && !BeginsWithQuote(Text); }

    // Entry `Index` (never 0: the program is no item), `Readable` bytes from its start readable.
    void Entry(std::string_view Text, std::size_t Index, std::size_t Readable) {
        if (groupOpen_) {
            const bool closes = EndsWithQuote(Text);
            if (closes)
                Text.remove_suffix(1);
            group_ += ' ';
            group_ += Text;
            if (closes) {
                groupOpen_ = false;
                Item(group_, 0, {groupFirst_, Index, groupFrom_, Text.data() + Text.size()});
            }
            return;
        }
        if (BeginsWithQuote(Text)) {
            if (Text.size() >= 2 && Text.back() == '"') {
                Item(Text.substr(1, Text.size() - 2), Readable - 1,
                     {Index, Index, Text.data() + 1, Text.data() + Text.size() - 1});
            } else {
                group_.assign(Text.substr(1));
                groupOpen_ = true;
                groupFirst_ = Index;
                groupFrom_ = Text.data() + 1;
            }
            return;
        }
        Item(Text, Readable, {Index, Index, Text.data(), Text.data() + Text.size()});
    }

private:
    [[gnu::always_inline]] void Item(std::string_view Text, std::size_t Readable,
                                     ItemSource Source) {
        if (IsSwitch(Text)) {
            ++Source.from;
            found_(true, Text.substr(1), Readable == 0 ? 0 : Readable - 1, Source);
        } else {
            found_(false, Text, Readable, Source);
        }
    }

    Sink& found_;
    std::string& group_;
    bool groupOpen_ = false;
    std::size_t groupFirst_ = 0;
    const char* groupFrom_ = nullptr;
};

} // namespace watcher

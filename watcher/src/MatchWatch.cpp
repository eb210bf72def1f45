// SPDX-License-Identifier: MIT
#include "MatchWatch.h"

#include "Separators.h"

#include <algorithm>
#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace watcher {

namespace {

constexpr std::size_t kKeptCopy = 4096;
constexpr std::size_t kPicked = 256;

// A found item as matching reads it: its text, and its first characters upper-cased, each with the
// byte where it ends. The head reaches one character past the longest name and its separator, or
// past the item's first separator when no name holds one, which is as far as any step of the rule
// looks. On the way it notes the stretches that a name could be: the head before each separator
// that has a character after it, and the whole item. Every name that is neither fails every step
// of the rule, whatever its case.
class ItemHead {
public:
    ItemHead(std::string_view Text, const PreparedWatch& Watch, WalkRoom& Room)
        : text_(Text), upper_(Room.upper), ends_(Room.ends), stretches_(Room.stretches) {
        std::size_t limit = upper_.size(); // as far as the walk made room for
        stretches_.clear();
        const LocaleUpper& locale = Watch.Locale();
        const char32_t equals = locale.Upper(kSeparators[0]);
        const char32_t colon = locale.Upper(kSeparators[1]);
        // This loop runs for most items (`BM_Execute_LINE`). It works in locals, since the
        // compiler cannot keep the room's pointers in registers across stores through them, and
        // builds each stretch's key as its characters are read.
        char32_t* const upper = upper_.data();
        std::size_t* const ends = ends_.data();
        const char* const text = Text.data();
        const std::size_t size = Text.size();
        PreparedWatch::Key key;
        std::size_t at = 0;
        std::size_t count = 0;
        for (; at < size && count < limit; ++count) {
            const LocaleUpper::Character c = locale.First({text + at, size - at});
            if (c.upper == equals || c.upper == colon) {
                if (Watch.HasLength(count))
                    stretches_.push_back(key);
                // Unless a name holds a separator itself, no name reaches past the item's first
                // one, so the head ends a character after it (`BM_Execute_LINE`).
                if (!Watch.NamesHoldSeparators())
                    limit = std::min(limit, count + 2);
            }
            at += c.bytes;
            upper[count] = c.upper;
            ends[count] = at;
            key.Add(c.upper);
        }
        count_ = count;
        complete_ = at == Text.size();
        // A separator needs a character after it.
        if (!stretches_.empty() && stretches_.back().Length() + 1 == count_)
            stretches_.pop_back();
        if (complete_ && Watch.HasLength(count_))
            stretches_.push_back(key);
    }

    std::string_view Text() const { return text_; }
    // Reads the item from `Copy`, a copy of its text.
    void Rebase(std::string_view Copy) { text_ = Copy; }
    std::u32string_view Upper() const { return {upper_.data(), count_}; }
    // The byte where character `n` of the item ends.
    std::size_t End(std::size_t n) const { return ends_[n]; }
    // Whether the head holds every character of the item.
    bool Complete() const { return complete_; }
    // The stretches that a name could be, shortest first.
    const std::vector<PreparedWatch::Key>& Stretches() const { return stretches_; }

private:
    std::string_view text_;
    std::u32string& upper_;
    std::vector<std::size_t>& ends_;
    std::vector<PreparedWatch::Key>& stretches_;
    std::size_t count_ = 0;
    bool complete_ = false;
};

struct Outcome {
    bool caseMatch;
    std::string_view reference; // a stretch of the item's text
};

// The matching rule for one found item and one watched name; the steps in their order, the first
// that holds decides.
std::optional<Outcome> MatchEntry(const ItemHead& Item, const PreparedWatch::Name& Name,
                                  const LocaleUpper& Locale) {
    const std::string_view text = Item.Text();
    const std::u32string_view upper = Item.Upper();
    const std::string_view noReference = text.substr(0, 0);
    // 1. The whole item is the name, exact case.
    if (text == Name.text)
        return Outcome{true, noReference};
    // 2. The whole item is the name, case ignored.
    if (Item.Complete() && upper == Name.upper)
        return Outcome{false, noReference};
    // 3. Too short for the name, a separator and at least one character of Reference.
    const std::size_t length = Name.upper.size();
    if (upper.size() < length + 2)
        return std::nullopt;
    // 4. The name and a separator make the head, and the Reference follows it.
    const std::string_view head = text.substr(0, Item.End(length));
    const std::string_view rest = text.substr(head.size());
    const std::string_view reference = rest.substr(0, Locale.BytesOf(rest, kMaxReference));
    for (const char separator : kSeparators) {
        if (head.back() == separator && head.size() == Name.text.size() + 1 &&
            head.starts_with(Name.text))
            return Outcome{true, reference};
        if (upper[length] == Locale.Upper(separator) && upper.starts_with(Name.upper))
            return Outcome{false, reference};
    }
    return std::nullopt;
}

// The names that `Item` may match, in watch-list order.
std::span<const std::uint32_t> FindCandidates(const ItemHead& Item, const PreparedWatch& Watch,
                                              std::vector<std::uint32_t>& Merged) {
    std::span<const std::uint32_t> found;
    Merged.clear();
    for (const PreparedWatch::Key& stretch : Item.Stretches()) {
        const std::span<const std::uint32_t> names = Watch.WithKey(stretch);
        if (names.empty())
            continue;
        if (found.empty() && Merged.empty()) {
            found = names; // most items have one stretch with names, used where it lies
            continue;
        }
        Merged.insert(Merged.end(), found.begin(), found.end());
        Merged.insert(Merged.end(), names.begin(), names.end());
        found = {};
    }
    if (Merged.empty())
        return found;
    // Each stretch gives its names in watch-list order, and a name, having one length, is given by
    // one stretch at most.
    std::ranges::sort(Merged);
    return Merged;
}

} // namespace

void MatchWatch(TVeltor* Sender, const TStringList& Found, const PreparedWatch& Watch,
                WalkRoom& Room, const MatchEvent& Event) {
    const std::vector<PreparedWatch::Name>& names = Watch.Names();
    // An item's head: the longest name, its separator and one character of Reference.
    Room.upper.resize(Watch.Longest() + 2);
    Room.ends.resize(Room.upper.size());
    // Each event is raised as soon as its match is found, against the names of the preparation
    // whatever a handler does to the watch lists. A handler can reach the found lists only by
    // forcing away their `const`; should it, items it adds are not walked, a list it shrinks ends
    // the walk, and an item with several candidates is matched on a copy of its text.
    const std::size_t count = Found.size();
    for (std::size_t begin = 0; begin < count; begin += kPicked) {
        // The items that may match are picked first, a batch at a time and without a branch, so
        // that the processor reads the batch's first bytes together and has no guess to lose on
        // each (`BM_Execute_LINE`).
        std::array<std::uint32_t, kPicked> picked;
        std::size_t pickedCount = 0;
        const std::size_t end = std::min({count, Found.size(), begin + kPicked});
        for (std::size_t i = begin; i < end; ++i) {
            picked[pickedCount] = static_cast<std::uint32_t>(i - begin);
            pickedCount += Watch.MayMatch(Found[i]) ? 1 : 0;
        }
        for (std::size_t k = 0; k < pickedCount; ++k) {
            const std::size_t i = begin + picked[k];
            if (i >= Found.size())
                break;
            ItemHead item(Found[i], Watch, Room);
            const std::span<const std::uint32_t> candidates =
                FindCandidates(item, Watch, Room.candidates);
            if (candidates.size() > 1) {
                Room.itemCopy.assign(item.Text());
                item.Rebase(Room.itemCopy);
            }
            for (const std::uint32_t n : candidates)
                if (const std::optional<Outcome> outcome =
                        MatchEntry(item, names[n], Watch.Locale()))
                    Event(Sender, outcome->caseMatch, names[n].text,
                          std::string(outcome->reference));
        }
    }
    // The copy of a huge item is not kept for the walks to come.
    if (Room.itemCopy.capacity() > kKeptCopy)
        std::string().swap(Room.itemCopy);
}

} // namespace watcher

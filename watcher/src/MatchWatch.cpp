// SPDX-License-Identifier: MIT
#include "MatchWatch.h"

#include "Separators.h"

#include <algorithm>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace watcher {

namespace {

// A found item as matching reads it: its text, and its first characters upper-cased, each with the
// byte where it ends. The head reaches one character past the longest name and its separator,
// which is as far as any step of the rule looks. On the way it notes the stretches that a name
// could be: the head before each separator that has a character after it, and the whole item.
// Every name that is neither fails every step of the rule, whatever its case.
class ItemHead {
public:
    ItemHead(std::string_view Text, const PreparedWatch& Watch, WalkRoom& Room)
        : text_(Text), upper_(Room.upper), ends_(Room.ends), stretches_(Room.stretches) {
        const std::size_t limit = Watch.Longest() + 2;
        upper_.resize(limit);
        ends_.resize(limit);
        stretches_.clear();
        const LocaleUpper& locale = Watch.Locale();
        const char32_t equals = locale.Upper(kSeparators[0]);
        const char32_t colon = locale.Upper(kSeparators[1]);
        // Written by index into room that the walk keeps, and each stretch's key built as its
        // characters are read: this loop runs for most items (`BM_Execute_LINE`).
        PreparedWatch::Key key;
        std::size_t at = 0;
        for (; at < Text.size() && count_ < limit; ++count_) {
            const LocaleUpper::Character c = locale.First(Text.substr(at));
            if ((c.upper == equals || c.upper == colon) && Watch.HasLength(count_))
                stretches_.push_back(key);
            at += c.bytes;
            upper_[count_] = c.upper;
            ends_[count_] = at;
            key.Add(c.upper);
        }
        complete_ = at == Text.size();
        // A separator needs a character after it.
        if (!stretches_.empty() && stretches_.back().Length() + 1 == count_)
            stretches_.pop_back();
        if (complete_ && Watch.HasLength(count_))
            stretches_.push_back(key);
    }

    std::string_view Text() const { return text_; }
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
        if (head.size() == Name.text.size() + 1 && head.starts_with(Name.text) &&
            head.back() == separator)
            return Outcome{true, reference};
        if (upper[length] == Locale.Upper(separator) && upper.starts_with(Name.upper))
            return Outcome{false, reference};
    }
    return std::nullopt;
}

// The names that `Item` may match, in watch-list order.
void FindCandidates(const ItemHead& Item, const PreparedWatch& Watch,
                    std::vector<std::uint32_t>& Candidates) {
    Candidates.clear();
    std::size_t stretches = 0; // that gave names
    for (const PreparedWatch::Key& stretch : Item.Stretches()) {
        const std::span<const std::uint32_t> names = Watch.WithKey(stretch);
        Candidates.insert(Candidates.end(), names.begin(), names.end());
        stretches += names.empty() ? 0 : 1;
    }
    // Each stretch gives its names in watch-list order, and a name, having one length, is given by
    // one stretch at most.
    if (stretches > 1)
        std::ranges::sort(Candidates);
}

} // namespace

void MatchWatch(TVeltor* Sender, const TStringList& Found, const PreparedWatch& Watch,
                WalkRoom& Room, const MatchEvent& Event) {
    const std::vector<PreparedWatch::Name>& names = Watch.Names();
    // Items added during the walk are not walked, and a list that shrinks ends it.
    const std::size_t count = Found.size();
    for (std::size_t i = 0; i < count && i < Found.size(); ++i) {
        if (!Watch.MayMatch(Found[i]))
            continue;
        const ItemHead item(Found[i], Watch, Room);
        FindCandidates(item, Watch, Room.candidates);
        // All of this item's matches are found before any handler runs, so that nothing a handler
        // does can change what this item matches.
        Room.matches.clear();
        for (const std::uint32_t n : Room.candidates)
            if (const std::optional<Outcome> outcome = MatchEntry(item, names[n], Watch.Locale()))
                Room.matches.push_back(
                    {n, outcome->caseMatch,
                     static_cast<std::size_t>(outcome->reference.data() - item.Text().data()),
                     outcome->reference.size()});
        // A single match takes its Reference from the item before its handler runs; for several,
        // the item is copied first, since a handler may move the found list's texts.
        std::string_view text = item.Text();
        if (Room.matches.size() > 1) {
            Room.itemCopy.assign(text);
            text = Room.itemCopy;
        }
        for (const WalkRoom::Match& match : Room.matches)
            Event(Sender, match.caseMatch, names[match.name].text,
                  std::string(text.substr(match.referenceStart, match.referenceLength)));
    }
}

} // namespace watcher

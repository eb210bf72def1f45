#include "MatchWatch.h"

#include "Separators.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace watcher {

namespace {

// A found item as matching reads it: its text, and its first characters upper-cased, each with the
// byte where it ends. The head reaches one character past the longest name and its separator,
// which is as far as any step of the rule looks.
struct ItemHead {
    std::string_view text;
    std::u32string upper;
    std::vector<std::size_t> ends;
    bool complete = false; // the head holds every character of the item

    void Read(std::string_view Text, std::size_t Limit, const LocaleUpper& Locale) {
        text = Text;
        upper.clear();
        ends.clear();
        std::size_t at = 0;
        while (at < Text.size() && upper.size() < Limit) {
            const LocaleUpper::Character c = Locale.First(Text.substr(at));
            at += c.bytes;
            upper += c.upper;
            ends.push_back(at);
        }
        complete = at == Text.size();
    }
};

struct Outcome {
    bool caseMatch;
    std::string reference;
};

// The matching rule for one found item and one watched name; the steps in their order, the first
// that holds decides.
std::optional<Outcome> MatchEntry(const ItemHead& Item, const PreparedWatch::Name& Name,
                                  const LocaleUpper& Locale) {
    const std::u32string_view upper = Item.upper;
    // 1. The whole item is the name, exact case.
    if (Item.text == Name.text)
        return Outcome{true, {}};
    // 2. The whole item is the name, case ignored.
    if (Item.complete && upper == Name.upper)
        return Outcome{false, {}};
    // 3. Too short for the name, a separator and at least one character of Reference.
    const std::size_t length = Name.upper.size();
    if (upper.size() < length + 2)
        return std::nullopt;
    // 4. The name and a separator make the head, and the Reference follows it.
    const std::string_view head = Item.text.substr(0, Item.ends[length]);
    const auto reference = [&] {
        const std::string_view rest = Item.text.substr(head.size());
        return std::string(rest.substr(0, Locale.BytesOf(rest, kMaxReference)));
    };
    for (const char separator : kSeparators) {
        if (head.size() == Name.text.size() + 1 && head.starts_with(Name.text) &&
            head.back() == separator)
            return Outcome{true, reference()};
        if (upper[length] == Locale.Upper(separator) && upper.starts_with(Name.upper))
            return Outcome{false, reference()};
    }
    return std::nullopt;
}

// The names that `Item` can match, in watch-list order: those that upper-case to the whole item,
// and those that upper-case to its head before a separator that has a Reference after it.
void Candidates(const ItemHead& Item, const PreparedWatch& Watch,
                std::vector<std::uint32_t>& Chosen) {
    Chosen.clear();
    std::size_t stretches = 0; // that gave names
    const auto take = [&](std::u32string_view Stretch) {
        const std::span<const std::uint32_t> names = Watch.WithUpper(Stretch);
        if (names.empty())
            return;
        Chosen.insert(Chosen.end(), names.begin(), names.end());
        ++stretches;
    };
    const std::u32string_view upper = Item.upper;
    if (Item.complete)
        take(upper);
    const LocaleUpper& locale = Watch.Locale();
    for (std::size_t at = 0; at + 1 < upper.size(); ++at)
        if (upper[at] == locale.Upper(kSeparators[0]) || upper[at] == locale.Upper(kSeparators[1]))
            take(upper.substr(0, at));
    // Each stretch gives its names in watch-list order, and a name, having one length, is given by
    // one stretch at most.
    if (stretches > 1)
        std::ranges::sort(Chosen);
}

} // namespace

// The event is taken by value: a handler that assigns the component's event anew must not destroy
// the callable that is running it.
void MatchWatch(TVeltor* Sender, const TStringList& Found, const PreparedWatch& Watch,
                MatchEvent Event) { // NOLINT(performance-unnecessary-value-param)
    const std::vector<PreparedWatch::Name>& names = Watch.Names();
    ItemHead item;
    std::vector<std::uint32_t> chosen;
    std::vector<std::pair<std::uint32_t, Outcome>> matches;
    // Items added during the walk are not walked, and a list that shrinks ends it.
    const std::size_t count = Found.size();
    for (std::size_t i = 0; i < count && i < Found.size(); ++i) {
        if (!Watch.MayMatch(Found[i]))
            continue;
        item.Read(Found[i], Watch.Longest() + 2, Watch.Locale());
        Candidates(item, Watch, chosen);
        // All of this item's matches, their References copied out, are found before any handler
        // runs, so that nothing a handler does can change what this item matches.
        matches.clear();
        for (const std::uint32_t n : chosen)
            if (std::optional<Outcome> outcome = MatchEntry(item, names[n], Watch.Locale()))
                matches.emplace_back(n, std::move(*outcome));
        for (auto& [n, outcome] : matches)
            Event(Sender, outcome.caseMatch, names[n].text, std::move(outcome.reference));
    }
}

} // namespace watcher

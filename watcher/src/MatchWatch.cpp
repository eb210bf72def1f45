// SPDX-License-Identifier: MIT
#include "MatchWatch.h"

#include "ItemHead.h"
#include "Separators.h"

#include <algorithm>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace watcher {

std::optional<MatchOutcome> MatchEntry(const ItemHead& Item, const PreparedWatch::Name& Name,
                                       const LocaleUpper& Locale) {
    const std::string_view text = Item.Text();
    const std::u32string_view upper = Item.Upper();
    const std::string_view noReference = text.substr(0, 0);
    // 1. The whole item is the name, exact case.
    if (text == Name.text)
        return MatchOutcome{true, noReference};
    // 2. The whole item is the name, case ignored.
    if (Item.Complete() && upper == Name.upper)
        return MatchOutcome{false, noReference};
    // 3. Too short for the name, a separator and at least one character of Reference. The head
    // holds n + 2 characters of every item that is a name of n characters, a separator and a
    // Reference (ItemHead.h), so this guard on the head is the rule's guard on the item.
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
            return MatchOutcome{true, reference};
        if (upper[length] == Locale.Upper(separator) && upper.starts_with(Name.upper))
            return MatchOutcome{false, reference};
    }
    return std::nullopt;
}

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
    // one stretch at most: the index keys its names by length as well as by hash.
    std::ranges::sort(Merged);
    return Merged;
}

void MatchWatch(TVeltor* Sender, const TStringList& Found, const PreparedWatch& Watch,
                WalkScratch& Scratch, const MatchEvent& Event) {
    const std::vector<PreparedWatch::Name>& names = Watch.Names();
    // Each event is raised as soon as its match is found, against the names of the preparation
    // whatever a handler does to the watch lists.
    MatchItems(
        Found.size(), [&Found](std::size_t i) -> std::string_view { return Found[i]; }, Watch,
        Scratch,
        [&](std::size_t i, std::uint32_t n, const MatchOutcome& outcome) {
            Scratch.item = i;
            Event(Sender, outcome.caseMatch, std::string(names[n].text),
                  std::string(outcome.reference));
            return true;
        });
}

} // namespace watcher

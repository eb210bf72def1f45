// SPDX-License-Identifier: MIT
#include "MatchWatch.h"

#include "ItemHead.h"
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

// The items of a batch that may match are picked first, without a branch, so that the processor
// reads the batch's first bytes together and has no guess to lose on each (`BM_Execute_LINE`).
constexpr std::size_t kBatch = 256;

} // namespace

void MatchWatch(TVeltor* Sender, const TStringList& Found, const PreparedWatch& Watch,
                WalkScratch& Scratch, const MatchEvent& Event) {
    const std::vector<PreparedWatch::Name>& names = Watch.Names();
    Scratch.SizeFor(Watch);
    // Each event is raised as soon as its match is found, against the names of the preparation
    // whatever a handler does to the watch lists.
    const std::size_t count = Found.size();
    for (std::size_t begin = 0; begin < count; begin += kBatch) {
        std::array<std::uint32_t, kBatch> picked;
        std::size_t pickedCount = 0;
        const std::size_t end = std::min(count, begin + kBatch);
        for (std::size_t i = begin; i < end; ++i) {
            picked[pickedCount] = static_cast<std::uint32_t>(i - begin);
            pickedCount += Watch.MayMatch(Found[i]) ? 1 : 0;
        }
        for (std::size_t k = 0; k < pickedCount; ++k) {
            Scratch.item = begin + picked[k];
            const ItemHead item(Found[Scratch.item], Watch, Scratch.head);
            for (const std::uint32_t n : FindCandidates(item, Watch, Scratch.candidates))
                if (const std::optional<Outcome> outcome =
                        MatchEntry(item, names[n], Watch.Locale()))
                    Event(Sender, outcome->caseMatch, names[n].text,
                          std::string(outcome->reference));
        }
    }
}

} // namespace watcher

// SPDX-License-Identifier: MIT
#pragma once

#include "ItemHead.h"
#include "KeptCapacity.h"
#include "PreparedWatch.h"

#include <watcher/Types.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <type_traits>
#include <vector>

namespace watcher {

// Both events take the same arguments, so one walk serves parameters and switches.
using MatchEvent = TParamMatch;
static_assert(std::is_same_v<TParamMatch, TSwitchMatch>);

// What a walk writes in besides the prepared names: the head of the item being matched, and the
// names it may match when more than one of its stretches gives names. Its owner keeps it, so
// that the next walk writes over it instead of allocating anew, which would cost more than a short
// line's matching (`BM_Execute_LINE/64`); each walk sizes it for the names it matches.
struct WalkScratch {
    HeadScratch head;
    std::vector<std::uint32_t> candidates;
    // The place in its list of the item whose events are being raised, which is all that
    // TVeltor::MatchedEntries needs to find its entries.
    std::size_t item = 0;

    void SizeFor(const PreparedWatch& Watch) {
        head.SizeFor(Watch);
        // An item may match every name, and no more.
        if (TooRoomy(candidates.capacity(), Watch.Names().size()))
            std::vector<std::uint32_t>().swap(candidates);
    }
};

// How one item matched one name.
struct MatchOutcome {
    bool caseMatch;
    std::string_view reference; // a stretch of the item's text
};

// The matching rule for one found item and one watched name; the steps in their order, the first
// that holds decides.
std::optional<MatchOutcome> MatchEntry(const ItemHead& Item, const PreparedWatch::Name& Name,
                                       const LocaleUpper& Locale);

// The names that `Item` may match, in watch-list order and each once.
std::span<const std::uint32_t> FindCandidates(const ItemHead& Item, const PreparedWatch& Watch,
                                              std::vector<std::uint32_t>& Merged);

// Calls `On(name, outcome)` for every watched name that the item `Text` matches, in watch-list
// order, until it returns false; returns false when it did. Reads the item a character at a time,
// which any item and any list allow. `Scratch` is sized for `Watch`.
template <typename OnMatch>
bool MatchCharacterWise(std::string_view Text, const PreparedWatch& Watch, WalkScratch& Scratch,
                        const OnMatch& On) {
    const ItemHead item(Text, Watch, Scratch.head);
    for (const std::uint32_t n : FindCandidates(item, Watch, Scratch.candidates))
        if (const std::optional<MatchOutcome> outcome =
                MatchEntry(item, Watch.Names()[n], Watch.Locale()))
            if (!On(n, *outcome))
                return false;
    return true;
}

// The same, `Readable` being how many bytes may be read from `Text.data()`: with 16, short names
// are matched by their bytes (ShortNames.h).
template <typename OnMatch>
bool MatchItem(std::string_view Text, std::size_t Readable, const PreparedWatch& Watch,
               WalkScratch& Scratch, const OnMatch& On) {
    if (const ShortNames* names = Watch.Short(); names && Readable >= 16) {
        const ShortNames::Reading reading =
            names->Match(Text, Watch.Locale(),
                         [&On](std::uint32_t Name, bool Exact, std::string_view Reference) {
                             return On(Name, MatchOutcome{Exact, Reference});
                         });
        if (reading != ShortNames::Reading::CharacterWise)
            return reading == ShortNames::Reading::Done;
    }
    return MatchCharacterWise(Text, Watch, Scratch, On);
}

// A found item that may match: its text, and the entries it was made of. An item of one entry
// views the line; a group joined from several views a copy elsewhere.
struct FoundItem {
    std::string_view text;
    std::size_t firstEntry;
    std::size_t lastEntry;
};

// A batch of short names' looks, and the places of the items they are for; only MatchFound writes
// it, and one serves every walk of an evaluation, since the walks never overlap.
struct LookedBatch {
    static constexpr std::size_t kSize = 64;
    std::array<ShortNames::Looked, kSize> looked;
    std::array<std::uint32_t, kSize> at;
};

// Calls `On(item, name, outcome)` for every match of `Items`, items in order and, within each,
// names in watch-list order, until it returns false; returns false when it did. The items of one
// entry view a line that ends at `LineEnd`. `Scratch` is sized for `Watch`.
//
// Where the names are short, a batch of items is first looked up without a branch on any of
// them, and only those that match or must be read character-wise are then visited: on a line of
// short entries, whether an item matches is as hard to foresee as its bytes, and a guess lost on
// each would cost more than the look-up (`BM_Engine/unix`).
template <typename OnMatch>
bool MatchFound(std::span<const FoundItem> Items, const char* LineEnd, const PreparedWatch& Watch,
                WalkScratch& Scratch, LookedBatch& Batch, const OnMatch& On) {
    const ShortNames* names = Watch.Short();
    if (names == nullptr) {
        for (const FoundItem& item : Items)
            if (!MatchCharacterWise(item.text, Watch, Scratch,
                                    [&](std::uint32_t n, const MatchOutcome& Outcome) {
                                        return On(item, n, Outcome);
                                    }))
                return false;
        return true;
    }
    std::array<ShortNames::Looked, LookedBatch::kSize>& looked = Batch.looked;
    std::array<std::uint32_t, LookedBatch::kSize>& at = Batch.at;
    std::array<char, 16> padded{};
    for (std::size_t begin = 0; begin < Items.size(); begin += LookedBatch::kSize) {
        const std::size_t end = std::min(Items.size(), begin + LookedBatch::kSize);
        std::size_t count = 0;
        for (std::size_t i = begin; i < end; ++i) {
            const FoundItem& item = Items[i];
            // An item near the line's end, or a short group joined into a copy that has no bytes
            // to spare past it, is looked at from a copy: the look keeps no view of the copy, so
            // the matches still view the item. Told without a branch on the item's
            // length, which a guess would often lose; the room left in the line is counted on
            // addresses, since a group's copy lies elsewhere, and counts only for one entry.
            const std::uintptr_t room = reinterpret_cast<std::uintptr_t>(LineEnd) -
                                        reinterpret_cast<std::uintptr_t>(item.text.data());
            const unsigned readable =
                unsigned{item.text.size() >= padded.size()} |
                (unsigned{item.firstEntry == item.lastEntry} & unsigned{room >= padded.size()});
            if (readable != 0) [[likely]] {
                looked[count] = names->Look(item.text);
            } else {
                std::copy(item.text.begin(), item.text.end(), padded.begin());
                looked[count] = names->Look({padded.data(), item.text.size()});
            }
            at[count] = static_cast<std::uint32_t>(i);
            count += unsigned{looked[count].count != 0} | unsigned{looked[count].characterWise};
        }
        for (std::size_t k = 0; k < count; ++k) {
            const FoundItem& item = Items[at[k]];
            const auto on = [&](std::uint32_t n, const MatchOutcome& Outcome) {
                return On(item, n, Outcome);
            };
            if (looked[k].characterWise) {
                if (!MatchCharacterWise(item.text, Watch, Scratch, on))
                    return false;
            } else if (names->Report(looked[k], item.text, Watch.Locale(),
                                     [&](std::uint32_t n, bool Exact, std::string_view Reference) {
                                         return on(n, MatchOutcome{Exact, Reference});
                                     }) == ShortNames::Reading::Stopped) {
                return false;
            }
        }
    }
    return true;
}

// Calls `On(item, name, outcome)` for every pair of a found item and a watched name that matches,
// items in order and, within each, names in watch-list order, until it returns false; returns
// false when it did. `Text(i)` gives item `i` of `Count`, a view of a whole string, whose NUL can
// be read too. An item matches a name when it is the name, or the name, `=` (tried first) or `:`,
// and at least one character of Reference; each test is made with exact case first and then with
// case ignored. A Reference holds at most 255 characters. The names are those `Watch` was prepared
// with.
template <typename TextOf, typename OnMatch>
bool MatchItems(std::size_t Count, const TextOf& Text, const PreparedWatch& Watch,
                WalkScratch& Scratch, const OnMatch& On) {
    Scratch.SizeFor(Watch);
    // Short names are matched by 16 bytes of the item (ShortNames.h): a shorter item is copied
    // out to where they can be read, which costs less than reading it a character at a time.
    const bool shortNames = Watch.Short() != nullptr;
    std::array<char, 16> padded{};
    // The items of a batch that may match are picked first, without a branch, so that the
    // processor reads the batch's first bytes together and has no guess to lose on each
    // (`BM_Execute_LINE`).
    constexpr std::size_t kBatch = 256;
    for (std::size_t begin = 0; begin < Count; begin += kBatch) {
        std::array<std::uint32_t, kBatch> picked;
        std::size_t pickedCount = 0;
        const std::size_t end = std::min(Count, begin + kBatch);
        for (std::size_t i = begin; i < end; ++i) {
            picked[pickedCount] = static_cast<std::uint32_t>(i - begin);
            pickedCount += Watch.MayMatch(Text(i)) ? 1u : 0u;
        }
        for (std::size_t k = 0; k < pickedCount; ++k) {
            const std::size_t i = begin + picked[k];
            std::string_view text = Text(i);
            std::size_t readable = text.size() + 1;
            if (shortNames && readable < padded.size()) {
                std::copy(text.begin(), text.end(), padded.begin());
                text = {padded.data(), text.size()};
                readable = padded.size();
            }
            if (!MatchItem(text, readable, Watch, Scratch,
                           [&On, i](std::uint32_t n, const MatchOutcome& Outcome) {
                               return On(i, n, Outcome);
                           }))
                return false;
        }
    }
    return true;
}

// MatchItems over the component's found list, raising `Event` for each match with its texts by
// value; `Event` must not change `Found`.
void MatchWatch(TVeltor* Sender, const TStringList& Found, const PreparedWatch& Watch,
                WalkScratch& Scratch, const MatchEvent& Event);

} // namespace watcher

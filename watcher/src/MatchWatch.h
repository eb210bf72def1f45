// SPDX-License-Identifier: MIT
#pragma once

#include "ItemHead.h"
#include "KeptCapacity.h"
#include "PreparedWatch.h"

#include <watcher/Types.h>

#include <cstdint>
#include <type_traits>
#include <vector>

namespace watcher {

// Both events take the same arguments, so one walk serves parameters and switches.
using MatchEvent = TParamMatch;
static_assert(std::is_same_v<TParamMatch, TSwitchMatch>);

// What a walk writes in besides the prepared names: the head of the item being matched, and the
// names it may match when more than one of its stretches gives names. The component keeps it, so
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

// Raises `Event` for every pair of a found item and a watched name that matches, found items in
// order and, within each, watched names in watch-list order. An item matches a name when it is the
// name, or the name, `=` (tried first) or `:`, and at least one character of Reference; each test
// is made with exact case first and then with case ignored. A Reference holds at most 255
// characters. The names are those `Watch` was last prepared with. `Event` must not change `Found`.
void MatchWatch(TVeltor* Sender, const TStringList& Found, const PreparedWatch& Watch,
                WalkScratch& Scratch, const MatchEvent& Event);

} // namespace watcher

// SPDX-License-Identifier: MIT
#pragma once

#include "PreparedWatch.h"

#include <watcher/Types.h>

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

namespace watcher {

// Both events take the same arguments, so one walk serves parameters and switches.
using MatchEvent = TParamMatch;
static_assert(std::is_same_v<TParamMatch, TSwitchMatch>);

// What a walk works in besides the prepared names. The component keeps it, so that the next walk
// writes over it instead of allocating anew, which would cost more than a short line's matching
// (`BM_Execute_LINE/64`).
struct WalkRoom {
    // The head of the item being matched: its characters' upper-case codes, where each ends, and
    // the keys of the stretches that a name could be.
    std::u32string upper;
    std::vector<std::size_t> ends;
    std::vector<PreparedWatch::Key> stretches;
    // The names the item may match, when more than one stretch gives names, and a copy of an item
    // with several.
    std::vector<std::uint32_t> candidates;
    std::string itemCopy;
};

// Raises `Event` for every pair of a found item and a watched name that matches, found items in
// order and, within each, watched names in watch-list order. An item matches a name when it is the
// name, or the name, `=` (tried first) or `:`, and at least one character of Reference; each test
// is made with exact case first and then with case ignored. A Reference holds at most 255
// characters. The names are those `Watch` was last prepared with.
void MatchWatch(TVeltor* Sender, const TStringList& Found, const PreparedWatch& Watch,
                WalkRoom& Room, const MatchEvent& Event);

} // namespace watcher

#pragma once

#include "PreparedWatch.h"

#include <watcher/Types.h>

#include <type_traits>

namespace watcher {

// Both events take the same arguments, so one walk serves parameters and switches.
using MatchEvent = TParamMatch;
static_assert(std::is_same_v<TParamMatch, TSwitchMatch>);

// Raises `Event` for every pair of a found item and a watched name that matches, found items in
// order and, within each, watched names in watch-list order. An item matches a name when it is the
// name, or the name, `=` (tried first) or `:`, and at least one character of Reference; each test
// is made with exact case first and then with case ignored. A Reference holds at most 255
// characters. The names are those `Watch` was last prepared with.
void MatchWatch(TVeltor* Sender, const TStringList& Found, const PreparedWatch& Watch,
                MatchEvent Event);

} // namespace watcher

#pragma once

#include <watcher/Types.h>

#include <type_traits>

namespace watcher {

// Both events take the same arguments, so one walk serves parameters and switches.
using MatchEvent = TParamMatch;
static_assert(std::is_same_v<TParamMatch, TSwitchMatch>);

// Raises `Event` for every pair of a found item and a watched name that matches, found items in
// order and, within each, watched names in order. An item matches a name when it equals the name,
// or when it is the name, `=` (tried first) or `:`, and at least one character of Reference; each
// test is made with exact case first and then with case ignored in the current locale. A Reference
// holds at most 255 characters. A handler that changes the lists cannot make the walk read outside
// them: the names are taken as they stood when the walk began.
void MatchWatch(TVeltor* Sender, const TStringList& Found, const TStringList& Watch,
                MatchEvent Event);

} // namespace watcher

// SPDX-License-Identifier: MIT
#include <watcher/OptionWatch.h>

#include "LocaleUpper.h"
#include "OptionRule.h"

#include <cstdint>
#include <optional>

namespace watcher {

namespace {

// The calling thread's locale as upper-casing reads it, a copy of one made again only when the
// locale has changed: reading every byte's case from the C library at each call would cost more
// than most lines' options.
LocaleUpper LocaleNow() {
    thread_local LocaleSeen seen;
    thread_local std::uint64_t madeIn = 0;
    thread_local std::optional<LocaleUpper> upper;
    const std::uint64_t now = seen.Now();
    if (now != madeIn) {
        upper.emplace();
        madeIn = now;
    }
    return *upper;
}

} // namespace

void MatchOptions(const TStringList& Entries, const TStringList& Names, const OptionEvent& Event) {
    // A copy, so that an event that changes the locale and calls again leaves this walk's alone.
    const LocaleUpper locale = LocaleNow();
    const OptionNames names(Names, locale);
    MatchOptionEntries(Entries, names, Event);
}

} // namespace watcher

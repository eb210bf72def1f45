// SPDX-License-Identifier: MIT
#pragma once

#include "MatchWatch.h"

// Matches `Found` against `Watch` prepared afresh, as the first evaluation after a change does.
inline void MatchOnce(const watcher::TStringList& Found, const watcher::TStringList& Watch,
                      const watcher::MatchEvent& Event) {
    watcher::PreparedWatch prepared;
    prepared.Prepare(Watch, watcher::LocaleSeen().Now());
    watcher::WalkScratch scratch;
    watcher::MatchWatch(nullptr, Found, prepared, scratch, Event);
}

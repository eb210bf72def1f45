#pragma once

#include <watcher/Veltor.h>

namespace watcher {

// Sorts the entries after the first into parameters and switches, appending to both lists. An
// entry that begins with a double quote opens a group that runs to the entry ending with one; the
// group's entries are joined with single blanks and yield one item without its outer quotes. An
// item that begins with `-` or `/` is a switch and is stored without that character. A group that
// never closes yields nothing.
void ClassifyEntries(const TStringList& Entries, TStringList& Params, TStringList& Switches);

// The same, except that the items replace what both lists held; their storage is reused, which
// saves an allocation per item when the lists are refilled on every evaluation.
void ClassifyEntriesReplacing(const TStringList& Entries, TStringList& Params,
                              TStringList& Switches);

} // namespace watcher

// SPDX-License-Identifier: MIT
#pragma once

#include <watcher/Types.h>

namespace watcher {

// Sorts the entries after the first into parameters and switches, which replace what both lists
// held (their storage is reused, sparing an allocation per item on every evaluation). An
// entry that begins with a double quote opens a group that runs to the entry ending with one; the
// group's entries are joined with single blanks and yield one item without its outer quotes. An
// item that begins with `-` or `/` is a switch and is stored without that character. A group that
// never closes yields nothing.
void ClassifyEntries(const TStringList& Entries, TStringList& Params, TStringList& Switches);

} // namespace watcher

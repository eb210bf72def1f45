// SPDX-License-Identifier: MIT
#pragma once

#include <watcher/Types.h>

#include <string_view>

namespace watcher {

// Replaces `Entries` with the words of `Line`. Blanks and tabs separate words; a double-quoted
// stretch keeps its blanks and tabs, so it belongs to one word. A word that begins with a quote
// loses that quote, and its last character when that is the closing quote. A word whose quotes
// never close is dropped together with the rest of the line.
void SplitLine(std::string_view Line, TStringList& Entries);

// Whether `Line` views the text of one of `Entries`, which splitting writes over: then it must be
// split from a copy.
bool ViewsAnEntry(std::string_view Line, const TStringList& Entries);

} // namespace watcher

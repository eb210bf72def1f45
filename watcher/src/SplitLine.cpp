// SPDX-License-Identifier: MIT
#include "SplitLine.h"

#include "LineWords.h"
#include "ReusedList.h"

#include <cstdint>
#include <string>

namespace watcher {

namespace {

void Split(std::string_view Line, TStringList& Entries) {
    ReusedList words(Entries);
    ForEachWord(
        Line, [&words](std::string_view Word, std::size_t Readable) { words.Add(Word, Readable); });
    words.Finish();
}

} // namespace

// Every entry is tested, without a branch, so the test costs the same wherever the line lies
// (`BM_SplitLine/64`).
bool ViewsAnEntry(std::string_view Line, const TStringList& Entries) {
    const auto at = reinterpret_cast<std::uintptr_t>(Line.data());
    bool views = false;
    for (const std::string& entry : Entries)
        views |= at - reinterpret_cast<std::uintptr_t>(entry.data()) <= entry.size();
    return views;
}

void SplitLine(std::string_view Line, TStringList& Entries) {
    // `Line` may be a view of one of the entries it replaces; then it is split from a copy.
    if (ViewsAnEntry(Line, Entries)) {
        const std::string copy(Line);
        Split(copy, Entries);
        return;
    }
    Split(Line, Entries);
}

} // namespace watcher

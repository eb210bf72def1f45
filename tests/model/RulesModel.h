// SPDX-License-Identifier: MIT
#pragma once

// The component's rules stated once more, plainly, for tests to hold the component against: how a
// line becomes entries, how entries become found parameters and switches, and which events the
// matching raises, in which order. It is written to be read beside the rules, not to be fast: the
// splitter reads the line one character at a time, the classifier walks the groups, and every pair
// of found item and watched name is matched on its own, in the order the rules try. It shares no
// code with the component.
//
// Like the component, it reads characters in the C library's current locale (LC_CTYPE).
//
// Beside the window's rules, it states the GNU options rule, which reads the entries as
// getopt_long reads a program's arguments.

#include "../Event.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rules {

using Texts = std::vector<std::string>;

// The longest Reference, in characters.
constexpr std::size_t kMaxReference = 255;

// The entries of `Line`: words parted by blanks and tabs, a quoted stretch kept in one word, the
// outer quotes of a word that begins with one removed.
Texts SplitLine(std::string_view Line);

struct Found {
    Texts params;
    Texts switches;
    // the entries that each item was made of
    std::vector<ItemSpan> paramEntries;
    std::vector<ItemSpan> switchEntries;
};

// The items of every entry after the first: a quoted group that spans entries is joined into one,
// and an item that begins with `-` or `/` is a switch, kept without that character.
Found ClassifyEntries(const Texts& Entries);

// The event that `Item` raises for the watched `Name`, or none. `Kind` is 'P' for a parameter and
// 'S' for a switch.
std::optional<Event> MatchEntry(char Kind, const std::string& Name, const std::string& Item);

// What a component holds besides its entries.
struct Watching {
    Texts paramWatch;
    Texts switchWatch;
    bool paramEvent = true;  // OnParamMatch is assigned
    bool switchEvent = true; // OnSwitchMatch is assigned
};

// What one evaluation leaves: ParamString, the found lists, and the events in the order raised.
struct Outcome {
    Texts entries;
    Texts params;
    Texts switches;
    std::vector<Event> events;
    bool operator==(const Outcome&) const = default;
};

// An evaluation of `Entries` as ParamString holds them.
Outcome Evaluate(const Texts& Entries, const Watching& Watch);

// Execute_LINE: `Line` split into entries, which are then evaluated.
Outcome ExecuteLine(std::string_view Line, const Watching& Watch);

// The entries of the item that each event of an evaluation of `Entries` came from, in the order
// of the events.
std::vector<ItemSpan> EventEntries(const Texts& Entries, const Watching& Watch);

// The GNU options rule: for every entry after the first up to a lone `--`, and every watched name
// in list order, the option that the entry is of that name, if any.
std::vector<FoundOption> MatchOptions(const Texts& Entries, const Texts& Names);

} // namespace rules

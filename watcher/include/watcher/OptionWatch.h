// SPDX-License-Identifier: MIT
#pragma once

/// \file
/// Watched options read from a command line's entries the way GNU programs read their own, with
/// `getopt_long`: a rule beside the component's, which knows only `NAME=VALUE` and switches.

#include <watcher/Export.h>
#include <watcher/Types.h>

#include <cstddef>
#include <functional>
#include <string_view>

namespace watcher {

/// One watched option found among the entries.
/// Example: \ref options/main.cpp.
struct OptionMatch {
    std::size_t name;  ///< index of the watched name in the list given to MatchOptions
    bool caseMatch;    ///< true when the name matched with exact case
    std::size_t entry; ///< the entry that holds `--NAME` or `-N`
    /// the entry that holds the value: `entry` itself (`--NAME=V`, `-NV`), `entry + 1`
    /// (`--NAME V`, `-N V`), or `kNoValue` when the option has none
    std::size_t valueEntry;
    std::string_view value; ///< the whole value (a view into that entry), empty when none
};

/// The `valueEntry` of an option that has no value.
/// Example: \ref options/main.cpp.
inline constexpr std::size_t kNoValue = static_cast<std::size_t>(-1);

/// Called for every watched option found; the match's views hold while the entries do.
/// Example: \ref options/main.cpp.
using OptionEvent = std::function<void(const OptionMatch&)>;

/// getopt_long's reading of `Entries` (entry 0 is the program and is never an option): calls
/// `Event` for every entry that is a watched option, entries in order and, within an entry, names
/// in the order of `Names`, each (entry, name) at most once.
///
/// - `--NAME` is an option for any name; its value follows a `=` in the same entry
///   (`--NAME=VALUE`, where `--NAME=` has an empty value that the entry itself holds), or else is
///   the next entry unless that begins with `-` (`--NAME VALUE`). The option's name ends at its
///   first `=`, so a watched name that holds a `=` is never a long option's.
/// - `-N` is an option for a name of one character: its value is the rest of the entry (`-NVALUE`),
///   or else the next entry with the same proviso (`-N VALUE`). Only the character right after the
///   `-` is read: options grouped in one entry (`-vN`) are not looked into, and `-NAME` for a
///   longer NAME is no option of it.
/// - After an entry that is `--` alone, nothing is an option.
/// - A name matches with exact case first, then with case ignored as the component ignores it: in
///   the C library's locale at the time of the call, one character of several bytes counting as
///   one (also for a one-character name), a byte that does not decode standing for itself.
/// - An empty name never matches: no option can be written with it. Names that repeat each match.
/// - The value is passed whole, however long.
///
/// The entries are a command line's arguments as its program receives them: those that splitting
/// a line gives (`ParamString` after `TVeltor::Execute_LINE`), or a process's arguments. Entries
/// that ArgumentEntries() enclosed in quotes are not options; pass the arguments themselves. An
/// exception from `Event` ends the walk and reaches the caller.
/// Example: \ref options/main.cpp.
WATCHER_EXPORT void MatchOptions(const TStringList& Entries, const TStringList& Names,
                                 const OptionEvent& Event);

} // namespace watcher

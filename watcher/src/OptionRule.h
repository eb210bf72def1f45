// SPDX-License-Identifier: MIT
#pragma once

#include "LocaleUpper.h"

#include <watcher/OptionWatch.h>
#include <watcher/Types.h>

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace watcher {

// The GNU options rule (MatchOptions in OptionWatch.h says it in full), a step of its own over
// the entries that splitting gives, apart from the window's rule of found items and watched names.

// Watched option names made ready for the rule: each upper-cased in one locale, and all sorted by
// that text, so that one search finds every name that an option's name can match, in list order,
// however many names there are. An empty name is left out: no option can be written with it. The
// names are viewed, so they and `Locale` must outlive the preparation.
class OptionNames {
public:
    struct Name {
        std::string_view text;
        std::u32string upper;
        std::size_t index; // in the list given
    };

    OptionNames(const TStringList& Names, const LocaleUpper& Locale);

    // The names that `Text` equals with case ignored, those with exact case among them, in list
    // order. `Upper` is written over with `Text` upper-cased, so that a walk needs one buffer.
    std::span<const Name> Matching(std::string_view Text, std::u32string& Upper) const;

    const LocaleUpper& Locale() const { return locale_; }

private:
    const LocaleUpper& locale_;
    std::vector<Name> sorted_;
};

// What an entry that is written as an option holds: the option's name, and the value written in
// the same entry, if any.
struct OptionHead {
    std::string_view name;
    std::optional<std::string_view> value;
};

// `--NAME`, `--NAME=VALUE`, `-N` and `-NVALUE`, N being one character of the locale; nothing for
// any other entry.
std::optional<OptionHead> ReadOption(std::string_view Entry, const LocaleUpper& Locale);

// Whether nothing after `Entry` is an option.
inline bool EndsOptions(std::string_view Entry) {
    return Entry == "--";
}

// Raises the event of every name that the option in entry `Entry` matched. Its value is the one
// the entry holds, or else `Next`, the next entry if there is one, unless that begins with `-`.
void RaiseOptions(std::size_t Entry, const OptionHead& Head, std::optional<std::string_view> Next,
                  std::span<const OptionNames::Name> Matched, const OptionEvent& Event);

// The rule over `Entries`, any list whose `size()` and `[i]` give texts that a std::string_view
// views: TStringList, or the views of an evaluation that holds no strings of its own. Entry 0 is
// the program.
template <typename EntryList>
void MatchOptionEntries(const EntryList& Entries, const OptionNames& Names,
                        const OptionEvent& Event) {
    std::u32string upper;
    const std::size_t count = Entries.size();
    for (std::size_t i = 1; i < count; ++i) {
        const std::string_view entry = Entries[i];
        if (EndsOptions(entry))
            return;
        const std::optional<OptionHead> head = ReadOption(entry, Names.Locale());
        if (!head)
            continue;
        const std::span<const OptionNames::Name> matched = Names.Matching(head->name, upper);
        if (matched.empty())
            continue;
        const std::optional<std::string_view> next =
            i + 1 < count ? std::optional<std::string_view>(Entries[i + 1]) : std::nullopt;
        RaiseOptions(i, *head, next, matched, Event);
    }
}

} // namespace watcher

// SPDX-License-Identifier: MIT
#include "OptionRule.h"

#include <algorithm>
#include <tuple>

namespace watcher {

namespace {

void UpperInto(std::string_view Text, const LocaleUpper& Locale, std::u32string& Upper) {
    Upper.clear();
    while (!Text.empty()) {
        const LocaleUpper::Character c = Locale.First(Text);
        Upper += c.upper;
        Text.remove_prefix(c.bytes);
    }
}

bool Before(const OptionNames::Name& A, const OptionNames::Name& B) {
    return std::tie(A.upper, A.index) < std::tie(B.upper, B.index);
}

} // namespace

OptionNames::OptionNames(const TStringList& Names, const LocaleUpper& Locale) : locale_(Locale) {
    for (std::size_t n = 0; n < Names.size(); ++n) {
        if (!Names[n].empty())
            sorted_.push_back({Names[n], Locale.UpperText(Names[n]), n});
    }
    std::ranges::sort(sorted_, Before);
}

std::span<const OptionNames::Name> OptionNames::Matching(std::string_view Text,
                                                         std::u32string& Upper) const {
    UpperInto(Text, locale_, Upper);
    struct ByUpper {
        bool operator()(const Name& A, std::u32string_view B) const { return A.upper < B; }
        bool operator()(std::u32string_view A, const Name& B) const { return A < B.upper; }
    };
    const auto [first, last] =
        std::equal_range(sorted_.begin(), sorted_.end(), std::u32string_view(Upper), ByUpper{});
    return {first, last};
}

std::optional<OptionHead> ReadOption(std::string_view Entry, const LocaleUpper& Locale) {
    if (Entry.size() < 2 || Entry.front() != '-')
        return std::nullopt;
    if (Entry[1] == '-') {
        // `--` alone ends the options; EndsOptions has it.
        if (Entry.size() == 2)
            return std::nullopt;
        const std::string_view option = Entry.substr(2);
        const std::size_t equals = option.find('=');
        if (equals == std::string_view::npos)
            return OptionHead{option, std::nullopt};
        return OptionHead{option.substr(0, equals), option.substr(equals + 1)};
    }
    const std::string_view option = Entry.substr(1);
    const std::size_t letter = Locale.First(option).bytes;
    if (letter == option.size())
        return OptionHead{option, std::nullopt};
    return OptionHead{option.substr(0, letter), option.substr(letter)};
}

void RaiseOptions(std::size_t Entry, const OptionHead& Head, std::optional<std::string_view> Next,
                  std::span<const OptionNames::Name> Matched, const OptionEvent& Event) {
    OptionMatch match{0, false, Entry, kNoValue, {}};
    if (Head.value) {
        match.valueEntry = Entry;
        match.value = *Head.value;
    } else if (Next && !Next->starts_with('-')) {
        match.valueEntry = Entry + 1;
        match.value = *Next;
    }
    for (const OptionNames::Name& name : Matched) {
        match.name = name.index;
        match.caseMatch = name.text == Head.name;
        Event(match);
    }
}

} // namespace watcher

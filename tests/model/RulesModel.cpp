// SPDX-License-Identifier: MIT
#include "RulesModel.h"

#include <cwchar>
#include <cwctype>

namespace rules {

namespace {

bool IsSeparator(char c) {
    return c == ' ' || c == '\t';
}

bool BeginsWithQuote(const std::string& Text) {
    return !Text.empty() && Text.front() == '"';
}

bool EndsWithQuote(const std::string& Text) {
    return !Text.empty() && Text.back() == '"';
}

// One character of the current locale: the bytes that spell it and, when they decode, the wide
// character they stand for. A byte that does not decode is a character of its own, which only the
// same byte equals.
struct Character {
    std::string_view bytes;
    std::optional<std::wint_t> wide;
};

std::vector<Character> Characters(std::string_view Text) {
    std::vector<Character> characters;
    std::size_t pos = 0;
    while (pos < Text.size()) {
        std::mbstate_t state{};
        wchar_t wide = 0;
        const std::size_t length =
            std::mbrtowc(&wide, Text.data() + pos, Text.size() - pos, &state);
        if (length == static_cast<std::size_t>(-1) || length == static_cast<std::size_t>(-2)) {
            characters.push_back({Text.substr(pos, 1), std::nullopt});
            ++pos;
            continue;
        }
        // A NUL decodes too, and is reported as taking no bytes although it takes one.
        const std::size_t taken = length == 0 ? 1 : length;
        characters.push_back({Text.substr(pos, taken), static_cast<std::wint_t>(wide)});
        pos += taken;
    }
    return characters;
}

bool EqualIgnoringCase(const Character& A, const Character& B) {
    if (A.wide && B.wide)
        return std::towupper(*A.wide) == std::towupper(*B.wide);
    if (!A.wide && !B.wide)
        return A.bytes == B.bytes;
    return false;
}

// Both texts upper-cased, one character at a time, and compared.
bool EqualIgnoringCase(const std::vector<Character>& A, const std::vector<Character>& B) {
    if (A.size() != B.size())
        return false;
    for (std::size_t k = 0; k < A.size(); ++k) {
        if (!EqualIgnoringCase(A[k], B[k]))
            return false;
    }
    return true;
}

// The characters from `Begin` up to, not including, `End`, as text.
std::string Spell(const std::vector<Character>& Characters, std::size_t Begin, std::size_t End) {
    std::string text;
    for (std::size_t k = Begin; k < End && k < Characters.size(); ++k)
        text += Characters[k].bytes;
    return text;
}

// A text together with the characters it reads as, read once however often it is matched.
struct Read {
    const std::string& text;
    std::vector<Character> characters;
};

Read ReadText(const std::string& Text) {
    return {Text, Characters(Text)};
}

constexpr std::string_view kSeparators = "=:";

// Whether the item's first characters are the name's, then `Separator`, all ignoring case.
bool HeadEqualsIgnoringCase(const Read& Item, const Read& Name, const Character& Separator) {
    for (std::size_t k = 0; k < Name.characters.size(); ++k) {
        if (!EqualIgnoringCase(Item.characters[k], Name.characters[k]))
            return false;
    }
    return EqualIgnoringCase(Item.characters[Name.characters.size()], Separator);
}

// The rule's steps in the order they are tried; the first that holds decides: the whole item,
// exact and then ignoring case; the length guard; the name and `=`, then the name and `:`, each
// exact and then ignoring case.
std::optional<Event> Match(char Kind, const Read& Name, const Read& Item) {
    if (Item.text == Name.text)
        return Event{Kind, true, Name.text, ""};
    if (EqualIgnoringCase(Item.characters, Name.characters))
        return Event{Kind, false, Name.text, ""};
    // Room for the separator and at least one character of Reference.
    if (Item.characters.size() < Name.characters.size() + 2)
        return std::nullopt;
    const std::size_t headLength = Name.characters.size() + 1;
    const auto reference = [&Item, headLength] {
        return Spell(Item.characters, headLength, headLength + kMaxReference);
    };
    const std::vector<Character> separators = Characters(kSeparators);
    for (std::size_t s = 0; s < kSeparators.size(); ++s) {
        if (Spell(Item.characters, 0, headLength) == Name.text + kSeparators[s])
            return Event{Kind, true, Name.text, reference()};
        if (HeadEqualsIgnoringCase(Item, Name, separators[s]))
            return Event{Kind, false, Name.text, reference()};
    }
    return std::nullopt;
}

void Classify(const std::string& Item, ItemSpan Entries, Found& Found) {
    if (!Item.empty() && (Item.front() == '-' || Item.front() == '/')) {
        Found.switches.push_back(Item.substr(1));
        Found.switchEntries.push_back(Entries);
    } else {
        Found.params.push_back(Item);
        Found.paramEntries.push_back(Entries);
    }
}

// Calls `Each` with the place of the item and the event for every pair of item and name that
// matches.
template <typename Function>
void MatchAll(char Kind, const Texts& Items, const Texts& Names, Function Each) {
    std::vector<Read> names;
    for (const std::string& name : Names)
        names.push_back(ReadText(name));
    for (std::size_t i = 0; i < Items.size(); ++i) {
        const Read item = ReadText(Items[i]);
        for (const Read& name : names) {
            if (std::optional<Event> event = Match(Kind, name, item))
                Each(i, std::move(*event));
        }
    }
}

// The option that entry `At` is of the watched name `Name`, number `Index` of its list, if any.
std::optional<FoundOption> MatchOption(const Texts& Entries, std::size_t At, std::size_t Index,
                                       const std::string& Name) {
    const std::string& entry = Entries[At];
    // No option is written with an empty name.
    if (Name.empty())
        return std::nullopt;
    std::string written;
    std::optional<std::string> attached;
    if (entry.size() > 2 && entry.starts_with("--")) {
        // --NAME, --NAME=VALUE
        const std::string option = entry.substr(2);
        const std::size_t equals = option.find('=');
        written = option.substr(0, equals);
        if (equals != std::string::npos)
            attached = option.substr(equals + 1);
    } else if (entry.size() >= 2 && entry[0] == '-' && entry[1] != '-') {
        // -N, -NVALUE: N is the one character after the dash.
        const std::string option = entry.substr(1);
        written = std::string(Characters(option).front().bytes);
        if (option.size() > written.size())
            attached = option.substr(written.size());
    } else {
        return std::nullopt;
    }
    const bool exact = written == Name;
    if (!exact && !EqualIgnoringCase(Characters(written), Characters(Name)))
        return std::nullopt;
    FoundOption found{Index, exact, At, kNoValueEntry, ""};
    if (attached) {
        found.valueEntry = At;
        found.value = *attached;
    } else if (At + 1 < Entries.size() && !Entries[At + 1].starts_with('-')) {
        found.valueEntry = At + 1;
        found.value = Entries[At + 1];
    }
    return found;
}

} // namespace

Texts SplitLine(std::string_view Line) {
    Texts entries;
    std::string entry;
    bool inQuotes = false;
    // The blank at the end closes the last word.
    const std::string text = std::string(Line) + ' ';
    for (const char c : text) {
        if (IsSeparator(c) && !inQuotes) {
            if (entry.empty())
                continue;
            if (entry.front() == '"') {
                entry.erase(0, 1);
                // The last character goes only when it is the closing quote; anything typed after
                // that quote stays.
                if (EndsWithQuote(entry))
                    entry.pop_back();
            }
            entries.push_back(entry);
            entry.clear();
        } else {
            if (c == '"')
                inQuotes = !inQuotes;
            entry += c;
        }
    }
    // A word still open here is inside unbalanced quotes: it is dropped.
    return entries;
}

Found ClassifyEntries(const Texts& Entries) {
    Found found;
    bool groupOpen = false;
    std::string group;
    std::size_t groupBegins = 0;
    // Entry 0 is the program.
    for (std::size_t i = 1; i < Entries.size(); ++i) {
        const std::string& entry = Entries[i];
        if (!groupOpen && BeginsWithQuote(entry)) {
            if (entry.size() >= 2 && EndsWithQuote(entry)) {
                Classify(entry.substr(1, entry.size() - 2), {i, i}, found);
            } else {
                group = entry.substr(1);
                groupOpen = true;
                groupBegins = i;
            }
        } else if (groupOpen && EndsWithQuote(entry)) {
            group += ' ';
            group += entry.substr(0, entry.size() - 1);
            Classify(group, {groupBegins, i}, found);
            groupOpen = false;
        } else if (groupOpen) {
            group += ' ';
            group += entry;
        } else {
            Classify(entry, {i, i}, found);
        }
    }
    // A group that no entry closed yields nothing.
    return found;
}

std::optional<Event> MatchEntry(char Kind, const std::string& Name, const std::string& Item) {
    return Match(Kind, ReadText(Name), ReadText(Item));
}

Outcome Evaluate(const Texts& Entries, const Watching& Watch) {
    Found found = ClassifyEntries(Entries);
    Outcome outcome{Entries, std::move(found.params), std::move(found.switches), {}};
    const auto raise = [&outcome](std::size_t, Event E) { outcome.events.push_back(std::move(E)); };
    if (Watch.paramEvent)
        MatchAll('P', outcome.params, Watch.paramWatch, raise);
    if (Watch.switchEvent)
        MatchAll('S', outcome.switches, Watch.switchWatch, raise);
    return outcome;
}

Outcome ExecuteLine(std::string_view Line, const Watching& Watch) {
    return Evaluate(SplitLine(Line), Watch);
}

std::vector<ItemSpan> EventEntries(const Texts& Entries, const Watching& Watch) {
    const Found found = ClassifyEntries(Entries);
    std::vector<ItemSpan> spans;
    const auto of = [&spans](const std::vector<ItemSpan>& Items) {
        return [&spans, &Items](std::size_t Item, const Event&) { spans.push_back(Items[Item]); };
    };
    if (Watch.paramEvent)
        MatchAll('P', found.params, Watch.paramWatch, of(found.paramEntries));
    if (Watch.switchEvent)
        MatchAll('S', found.switches, Watch.switchWatch, of(found.switchEntries));
    return spans;
}

std::vector<FoundOption> MatchOptions(const Texts& Entries, const Texts& Names) {
    std::vector<FoundOption> found;
    for (std::size_t i = 1; i < Entries.size() && Entries[i] != "--"; ++i) {
        for (std::size_t n = 0; n < Names.size(); ++n) {
            if (std::optional<FoundOption> option = MatchOption(Entries, i, n, Names[n]))
                found.push_back(std::move(*option));
        }
    }
    return found;
}

} // namespace rules

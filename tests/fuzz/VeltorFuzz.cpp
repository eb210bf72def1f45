// SPDX-License-Identifier: MIT
// Holds the component against a plain statement of its rules (tests/model/RulesModel.h): for
// arbitrary bytes, every evaluation must leave the ParamString, the found lists and the events,
// in order and with their arguments, that the rules give. Each input is evaluated as a line, as
// stored entries, and as a view of one of the component's own entries, one after the other on the
// same component, so that nothing of an earlier evaluation may show in a later one; between them,
// the watch lists are edited in place, a name at a time; and, when asked, with a handler that
// throws half-way through and with handlers that misuse the component. Every handler of these
// evaluations asks where its item lies among the entries, which must be where the rules have it.
// The GNU options rule is held against the rules too, over the line's entries and the stored
// ones, in both locales, with the names of both watch lists as its option names. The engine
// beneath the component is held to the same rules on the same line: its matches in both scopes,
// lines it passes over unsplit (which must have no match), where each item lies, a callback that
// stops it, and lists made in one locale evaluated by a thread in the other.
//
// The input is laid out so that a seed file stays readable in an editor:
//   byte 0      options, in its low four bits; bit 4 chooses the locale: the digits and :;<=>?
//               give options 0 to 15 in C.UTF-8, the letters @A to O the same in C
//                 1  OnParamMatch stays unassigned
//                 2  OnSwitchMatch stays unassigned
//                 4  each watch list also gets the names found in the line (an item up to its first
//                    and up to its last separator, or the whole item), every name in swapped
//                    case and, where that differs, with one byte per character; then all of these
//                    once more, and an empty name; and so do the option names, from the names
//                    that the entries' options are written with
//                 8  two more evaluations: with a handler that throws half-way through, and with
//                    handlers that try to evaluate again and replace their watch lists
//   byte 1      the delimiter that ends each watched name, and that parts the stored entries
//   bytes 2, 3  how many ParamWatch and SwitchWatch names follow, modulo 16 (a digit is itself)
//   then        the names, each ended by the delimiter, and the line: all bytes that are left
#include <watcher/Engine.h>
#include <watcher/OptionWatch.h>
#include <watcher/Veltor.h>

#include "../Event.h"
#include "../model/RulesModel.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <clocale>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <locale.h>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using rules::Outcome;
using watcher::TStringList;
using watcher::TVeltor;

struct Input {
    const char* locale = "C.UTF-8";
    char delimiter = '|';
    rules::Watching watch;
    bool variants = false;
    bool throwing = false;
    std::string line;
};

Input Parse(const std::uint8_t* Data, std::size_t Size) {
    Input in;
    const std::string_view bytes(reinterpret_cast<const char*>(Data), Size);
    if (bytes.size() < 4) {
        in.line = bytes;
        return in;
    }
    const auto options = static_cast<unsigned char>(bytes[0]);
    in.watch.paramEvent = !(options & 1);
    in.watch.switchEvent = !(options & 2);
    in.variants = options & 4;
    in.throwing = options & 8;
    in.locale = (options & 16) ? "C.UTF-8" : "C";
    in.delimiter = bytes[1];
    const std::size_t counts[2] = {static_cast<unsigned char>(bytes[2]) % 16u,
                                   static_cast<unsigned char>(bytes[3]) % 16u};
    TStringList* lists[2] = {&in.watch.paramWatch, &in.watch.switchWatch};
    std::size_t pos = 4;
    for (int l = 0; l < 2; ++l) {
        for (std::size_t n = 0; n < counts[l]; ++n) {
            const std::size_t end = bytes.find(in.delimiter, pos);
            if (end == std::string_view::npos)
                break;
            lists[l]->emplace_back(bytes.substr(pos, end - pos));
            pos = end + 1;
        }
    }
    in.line = bytes.substr(pos);
    return in;
}

// The host picks the locale; the component and the rules read characters in whichever is set.
void UseLocale(const char* Locale) {
    static const char* current = nullptr;
    if (current && std::strcmp(current, Locale) == 0)
        return;
    if (!std::setlocale(LC_CTYPE, Locale)) {
        std::fprintf(stderr, "the %s locale is missing\n", Locale);
        std::abort();
    }
    current = Locale;
}

const char* OtherLocale(const char* Locale) {
    return std::strcmp(Locale, "C") == 0 ? "C.UTF-8" : "C";
}

// The locale of that name, made once, for `uselocale`.
locale_t ThreadLocale(const char* Locale) {
    static const locale_t plain = newlocale(LC_CTYPE_MASK, "C", nullptr);
    static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
    const locale_t chosen = std::strcmp(Locale, "C") == 0 ? plain : utf8;
    if (chosen == nullptr) {
        std::fprintf(stderr, "the %s locale is missing\n", Locale);
        std::abort();
    }
    return chosen;
}

// Calls `Each` with the bytes of every character of `Text` and, when they decode, its code.
template <typename Function> void ForEachCharacter(std::string_view Text, Function Each) {
    for (std::size_t pos = 0; pos < Text.size();) {
        std::mbstate_t state{};
        wchar_t wide = 0;
        const std::size_t length =
            std::mbrtowc(&wide, Text.data() + pos, Text.size() - pos, &state);
        if (length == static_cast<std::size_t>(-1) || length == static_cast<std::size_t>(-2) ||
            length == 0) {
            Each(Text.substr(pos, 1), std::optional<std::wint_t>());
            ++pos;
            continue;
        }
        // mbrtowc gives code points, which are never negative
        Each(Text.substr(pos, length), std::optional<std::wint_t>(static_cast<std::wint_t>(
                                           static_cast<std::uint32_t>(wide))));
        pos += length;
    }
}

// Every character that has another case turned into it; bytes that do not decode stay.
std::string SwapCase(std::string_view Text) {
    std::string out;
    ForEachCharacter(Text, [&out](std::string_view Bytes, std::optional<std::wint_t> Code) {
        if (!Code) {
            out += Bytes;
            return;
        }
        const std::wint_t swapped =
            std::iswupper(*Code) ? std::towlower(*Code) : std::towupper(*Code);
        char buffer[MB_LEN_MAX];
        std::mbstate_t state{};
        const std::size_t written = std::wcrtomb(buffer, static_cast<wchar_t>(swapped), &state);
        if (written == static_cast<std::size_t>(-1))
            out += Bytes;
        else
            out.append(buffer, written);
    });
    return out;
}

// Every character of a code below 256 written as that one byte, as Latin-1 spells it. In UTF-8
// such a byte above 0x7F does not decode, and must not pass for the character, in either case.
std::string OneBytePerCharacter(std::string_view Text) {
    std::string out;
    ForEachCharacter(Text, [&out](std::string_view Bytes, std::optional<std::wint_t> Code) {
        if (Code && *Code < 256)
            out += static_cast<char>(*Code);
        else
            out += Bytes;
    });
    return out;
}

// A few found items or options are enough to aim at; every name costs a comparison with each.
constexpr std::size_t kAimedAt = 8;

// The names a found item would match with a Reference: the item up to its first separator, and up
// to its last, a name that holds a separator itself.
TStringList NamesIn(const std::string& Item) {
    const std::size_t first = Item.find_first_of("=:");
    const std::size_t last = Item.find_last_of("=:");
    TStringList names{Item.substr(0, first)};
    if (last != first)
        names.push_back(Item.substr(0, last));
    return names;
}

// The names that the first few found items match.
TStringList ItemNames(const TStringList& Found) {
    TStringList names;
    for (std::size_t i = 0; i < Found.size() && i < kAimedAt; ++i) {
        const TStringList in = NamesIn(Found[i]);
        names.insert(names.end(), in.begin(), in.end());
    }
    return names;
}

// The names that the first few entries written as options have: after `--` up to the first `=`,
// and the first character after a single `-`.
TStringList OptionNamesIn(const TStringList& Entries) {
    TStringList names;
    for (std::size_t i = 1; i < Entries.size() && names.size() < kAimedAt; ++i) {
        const std::string& entry = Entries[i];
        if (entry.size() > 2 && entry.starts_with("--")) {
            names.push_back(entry.substr(2, entry.find('=', 2) - 2));
        } else if (entry.size() >= 2 && entry[0] == '-' && entry[1] != '-') {
            bool first = true;
            ForEachCharacter(std::string_view(entry).substr(1),
                             [&](std::string_view Bytes, std::optional<std::wint_t>) {
                                 if (first)
                                     names.emplace_back(Bytes);
                                 first = false;
                             });
        }
    }
    return names;
}

// Names aimed at what the line holds, so that matches happen whatever the given names: each in
// both cases, and spelled with one byte per character where that differs; then all of them twice,
// so that an item matches several names in an order that reads differently backwards.
void AddVariants(TStringList& Watch, const TStringList& Aimed) {
    TStringList names = Watch;
    names.insert(names.end(), Aimed.begin(), Aimed.end());
    const std::size_t count = names.size();
    for (std::size_t n = 0; n < count; ++n)
        names.push_back(SwapCase(names[n]));
    for (std::size_t n = 0; n < 2 * count; ++n) {
        std::string respelled = OneBytePerCharacter(names[n]);
        if (respelled != names[n])
            names.push_back(std::move(respelled));
    }
    const TStringList once = names;
    names.insert(names.end(), once.begin(), once.end());
    names.emplace_back();
    Watch = std::move(names);
}

// The line parted at every delimiter, as ParamString would hold it from stored settings: entries
// that the line splitter never gives, with blanks, tabs and quotes anywhere.
TStringList StoredEntries(std::string_view Line, char Delimiter) {
    TStringList entries;
    for (std::size_t pos = 0;;) {
        const std::size_t end = Line.find(Delimiter, pos);
        entries.emplace_back(Line.substr(pos, end - pos));
        if (end == std::string_view::npos)
            return entries;
        pos = end + 1;
    }
}

// Handlers that record every event in `Events` and, with it, where its item lies in `Spans`.
void Attach(TVeltor& Veltor, const rules::Watching& Watch, std::vector<Event>& Events,
            std::vector<ItemSpan>& Spans) {
    auto handler = [&Events, &Spans, &Veltor](char kind) {
        return [&Events, &Spans, &Veltor, kind](TVeltor* Sender, bool CaseMatch, std::string Name,
                                                std::string Reference) {
            if (Sender != &Veltor) {
                std::fprintf(stderr, "an event came with another component as its sender\n");
                std::abort();
            }
            Events.push_back({kind, CaseMatch, std::move(Name), std::move(Reference)});
            const watcher::TEntrySpan span = Veltor.MatchedEntries();
            Spans.push_back({span.first, span.last});
        };
    };
    Veltor.OnParamMatch = nullptr;
    Veltor.OnSwitchMatch = nullptr;
    if (Watch.paramEvent)
        Veltor.OnParamMatch = handler('P');
    if (Watch.switchEvent)
        Veltor.OnSwitchMatch = handler('S');
}

Outcome Collect(const TVeltor& Veltor, std::vector<Event> Events) {
    return {Veltor.ParamString, Veltor.FoundParams(), Veltor.FoundSwitches(), std::move(Events)};
}

// Texts as C string literals, so that a report can be pasted into a test.
void PrintText(const std::string& Text) {
    std::fputc('"', stderr);
    bool afterHex = false;
    for (const char c : Text) {
        const auto byte = static_cast<unsigned char>(c);
        // A hex escape would run on into a hex digit after it.
        if (afterHex && std::isxdigit(byte))
            std::fputs("\"\"", stderr);
        afterHex = byte < 0x20 || byte >= 0x7F;
        if (afterHex)
            std::fprintf(stderr, "\\x%02X", byte);
        else if (c == '"' || c == '\\')
            std::fprintf(stderr, "\\%c", c);
        else
            std::fputc(c, stderr);
    }
    std::fputc('"', stderr);
}

void PrintTexts(const char* Title, const TStringList& Texts) {
    std::fprintf(stderr, "  %s (%zu):", Title, Texts.size());
    for (const std::string& text : Texts) {
        std::fputc(' ', stderr);
        PrintText(text);
    }
    std::fputc('\n', stderr);
}

void PrintOutcome(const char* Title, const Outcome& O) {
    std::fprintf(stderr, "%s\n", Title);
    PrintTexts("ParamString", O.entries);
    PrintTexts("FoundParams", O.params);
    PrintTexts("FoundSwitches", O.switches);
    std::fprintf(stderr, "  events (%zu):\n", O.events.size());
    for (const Event& e : O.events) {
        std::fprintf(stderr, "    %c %s ", e.kind, e.caseMatch ? "True " : "False");
        PrintText(e.name);
        std::fputc(' ', stderr);
        PrintText(e.reference);
        std::fputc('\n', stderr);
    }
}

// Stops the run with both outcomes side by side when the component parts from the rules.
void Expect(const Outcome& Component, const Outcome& Rules, const std::string& Evaluation,
            const char* Locale, const rules::Watching& Watch) {
    if (Component == Rules)
        return;
    std::fprintf(stderr, "\nThe component parts from the rules: %s, locale %s\n",
                 Evaluation.c_str(), Locale);
    PrintTexts("ParamWatch", Watch.paramWatch);
    PrintTexts("SwitchWatch", Watch.switchWatch);
    std::fprintf(stderr, "  OnParamMatch %s, OnSwitchMatch %s\n",
                 Watch.paramEvent ? "assigned" : "unassigned",
                 Watch.switchEvent ? "assigned" : "unassigned");
    PrintOutcome("the component gave", Component);
    PrintOutcome("the rules give", Rules);
    std::abort();
}

void Expect(const Outcome& Component, const Outcome& Rules, const std::string& Evaluation,
            const Input& In) {
    Expect(Component, Rules, Evaluation, In.locale, In.watch);
}

void PrintSpans(const char* Title, const std::vector<ItemSpan>& Spans) {
    std::fprintf(stderr, "  %s (%zu):", Title, Spans.size());
    for (const ItemSpan& s : Spans)
        std::fprintf(stderr, " %zu-%zu", s.first, s.last);
    std::fputc('\n', stderr);
}

// Stops the run when the entries that handlers were told their items lie in are not those of the
// rules, which the rules find in `Entries` for `Watch` in the locale in force. `Entries` and the
// events are known to be the rules' already.
void ExpectSpans(const std::vector<ItemSpan>& Component, const TStringList& Entries,
                 const rules::Watching& Watch, const std::string& Evaluation, const char* Locale) {
    const std::vector<ItemSpan> rules = rules::EventEntries(Entries, Watch);
    if (Component == rules)
        return;
    std::fprintf(stderr, "\nMatchedEntries parts from the rules: %s, locale %s\n",
                 Evaluation.c_str(), Locale);
    PrintTexts("ParamString", Entries);
    PrintSpans("the component told the handlers", Component);
    PrintSpans("the rules give", rules);
    std::abort();
}

void PrintOptions(const char* Title, const std::vector<FoundOption>& Options) {
    std::fprintf(stderr, "%s (%zu):\n", Title, Options.size());
    for (const FoundOption& o : Options) {
        std::fprintf(stderr, "    name %zu %s entry %zu, value entry %td ", o.name,
                     o.caseMatch ? "True " : "False", o.entry,
                     static_cast<std::ptrdiff_t>(o.valueEntry));
        PrintText(o.value);
        std::fputc('\n', stderr);
    }
}

// Stops the run when the options rule parts from the rules' statement of it over `Entries`, or
// gives a value that is not a view into its entry.
void ExpectOptions(const TStringList& Entries, const TStringList& Names,
                   const std::string& Evaluation, const char* Locale) {
    std::vector<FoundOption> found;
    bool outside = false;
    watcher::MatchOptions(Entries, Names, [&](const watcher::OptionMatch& M) {
        found.push_back({M.name, M.caseMatch, M.entry, M.valueEntry, std::string(M.value)});
        if (M.valueEntry != watcher::kNoValue) {
            const std::string& entry = Entries.at(M.valueEntry);
            outside = outside || M.value.data() < entry.data() ||
                      M.value.data() + M.value.size() != entry.data() + entry.size();
        }
    });
    const std::vector<FoundOption> rules = rules::MatchOptions(Entries, Names);
    if (found == rules && !outside)
        return;
    std::fprintf(stderr, "\nThe options rule parts from the rules: %s, locale %s\n",
                 Evaluation.c_str(), Locale);
    if (outside)
        std::fprintf(stderr, "  a value is not a view into its entry\n");
    PrintTexts("option names", Names);
    PrintTexts("entries", Entries);
    PrintOptions("the component gave", found);
    PrintOptions("the rules give", rules);
    std::abort();
}

// The names of both watch lists as option names and, when asked, names aimed at the options that
// `Entries` hold.
TStringList OptionWatch(const Input& In, const TStringList& Entries, bool Aimed) {
    TStringList names = In.watch.paramWatch;
    names.insert(names.end(), In.watch.switchWatch.begin(), In.watch.switchWatch.end());
    if (Aimed)
        AddVariants(names, OptionNamesIn(Entries));
    return names;
}

// The options rule over the line's entries and the stored ones, in the input's locale and, set
// for this thread alone, in the other.
void CheckOptions(const Input& In, const TStringList& LineEntries, const TStringList& Stored) {
    const TStringList forLine = OptionWatch(In, LineEntries, In.variants);
    const TStringList forStored = OptionWatch(In, Stored, In.variants);
    ExpectOptions(LineEntries, forLine, "the line's entries", In.locale);
    ExpectOptions(Stored, forStored, "the stored entries", In.locale);
    const char* other = OtherLocale(In.locale);
    const locale_t global = uselocale(ThreadLocale(other));
    ExpectOptions(LineEntries, forLine, "the line's entries in the other locale, by uselocale",
                  other);
    uselocale(global);
}

// The first of the longest entries: the one most likely to hold blanks, tabs and quotes.
std::size_t LongestEntry(const TStringList& Entries) {
    return static_cast<std::size_t>(
        std::max_element(
            Entries.begin(), Entries.end(),
            [](const std::string& a, const std::string& b) { return a.size() < b.size(); }) -
        Entries.begin());
}

struct Thrown {};

// An error from a handler ends the walk at once and leaves what the classifier found; the
// component then evaluates as before.
void ThrowHalfWay(const Input& In, const Outcome& Expected) {
    if (Expected.events.empty())
        return;
    const std::size_t last = Expected.events.size() / 2;
    TVeltor t;
    t.ParamWatch = In.watch.paramWatch;
    t.SwitchWatch = In.watch.switchWatch;
    std::vector<Event> seen;
    std::vector<ItemSpan> spans;
    Attach(t, In.watch, seen, spans);
    auto throwAt = [&seen, last](auto handler) {
        return [&seen, last, handler](TVeltor* s, bool c, std::string n, std::string r) {
            handler(s, c, std::move(n), std::move(r));
            if (seen.size() == last + 1)
                throw Thrown{};
        };
    };
    if (t.OnParamMatch)
        t.OnParamMatch = throwAt(t.OnParamMatch);
    if (t.OnSwitchMatch)
        t.OnSwitchMatch = throwAt(t.OnSwitchMatch);
    bool thrown = false;
    try {
        t.Execute_LINE(In.line);
    } catch (const Thrown&) {
        thrown = true;
    }
    if (!thrown) {
        std::fprintf(stderr, "the handler's error did not reach the caller\n");
        std::abort();
    }
    Outcome prefix = Expected;
    prefix.events.resize(last + 1);
    Expect(Collect(t, std::move(seen)), prefix, "a handler throws at an event", In);

    seen.clear();
    Attach(t, In.watch, seen, spans);
    t.Execute_LINE(In.line);
    Expect(Collect(t, std::move(seen)), Expected, "the line after a handler threw", In);
}

// The first name of `Watch` that one of `Events` of `Kind` named, so that editing it changes what
// matches; or, where none matched, one picked by `Seed`.
std::size_t AimedAt(const TStringList& Watch, const std::vector<Event>& Events, char Kind,
                    std::size_t Seed) {
    for (const Event& e : Events) {
        const auto named = std::find(Watch.begin(), Watch.end(), e.name);
        if (e.kind == Kind && named != Watch.end())
            return static_cast<std::size_t>(named - Watch.begin());
    }
    return Seed % Watch.size();
}

// A program that keeps its watch lists may edit them in place between evaluations, and each edit
// counts from the next evaluation on, however little it changes: a byte of a name changed, the
// length kept; that name back, in its other case; then that name and the next swapped. Each list
// edits the name that its first event of `Before` named.
void EditWatchListsInPlace(TVeltor& V, const Input& In, const Outcome& Before,
                           std::vector<Event>& Events, std::vector<ItemSpan>& Spans) {
    const auto evaluate = [&](const char* Evaluation) {
        rules::Watching now = In.watch;
        now.paramWatch = V.ParamWatch;
        now.switchWatch = V.SwitchWatch;
        Events.clear();
        Spans.clear();
        V.Execute_LINE(In.line);
        Expect(Collect(V, std::move(Events)), rules::ExecuteLine(In.line, now), Evaluation,
               In.locale, now);
        ExpectSpans(Spans, V.ParamString, now, Evaluation, In.locale);
    };
    struct Aimed {
        TStringList& watch;
        std::size_t at;
    };
    std::vector<Aimed> aimed;
    for (const auto& [watch, kind] :
         {std::pair{&V.ParamWatch, 'P'}, std::pair{&V.SwitchWatch, 'S'}}) {
        if (!watch->empty())
            aimed.push_back({*watch, AimedAt(*watch, Before.events, kind, In.line.size())});
    }
    const auto flipAByte = [&In](std::string& Name) {
        if (!Name.empty())
            Name[In.line.size() % Name.size()] ^= 1;
    };

    for (const Aimed& a : aimed)
        flipAByte(a.watch[a.at]);
    evaluate("the line after a watched name changed in place, its length kept");

    for (const Aimed& a : aimed) {
        std::string& name = a.watch[a.at];
        flipAByte(name);
        const std::string other = SwapCase(name);
        if (other.size() == name.size())
            std::copy(other.begin(), other.end(), name.begin());
        else
            name = other;
    }
    evaluate("the line after a watched name was put back in place in its other case");

    for (const Aimed& a : aimed)
        std::swap(a.watch[a.at], a.watch[(a.at + 1) % a.watch.size()]);
    evaluate("the line after two watched names swapped places");
}

// Handlers that misuse the component that raised their event: each tries to start another
// evaluation of it, which is refused, and replaces its own watch list. The walk goes on with the
// names as they stood when it began, so the events are those of well-behaved handlers.
void Misbehave(const Input& In, const Outcome& Expected) {
    TVeltor m;
    m.ParamWatch = In.watch.paramWatch;
    m.SwitchWatch = In.watch.switchWatch;
    std::vector<Event> seen;
    std::vector<ItemSpan> spans;
    Attach(m, In.watch, seen, spans);
    bool accepted = false;
    auto misuse = [&accepted](auto handler, TStringList TVeltor::*Watch) {
        return [&accepted, handler, Watch](TVeltor* s, bool c, std::string n, std::string r) {
            handler(s, c, n, r);
            try {
                s->Execute_LINE("p " + n);
                accepted = true;
            } catch (const std::logic_error&) {
            }
            try {
                s->SettingsLoaded();
                accepted = true;
            } catch (const std::logic_error&) {
            }
            // Gives back its storage too, so that a walk still reading it would read freed memory.
            (s->*Watch).clear();
            (s->*Watch).shrink_to_fit();
            (s->*Watch).push_back(n + r);
        };
    };
    if (m.OnParamMatch)
        m.OnParamMatch = misuse(m.OnParamMatch, &TVeltor::ParamWatch);
    if (m.OnSwitchMatch)
        m.OnSwitchMatch = misuse(m.OnSwitchMatch, &TVeltor::SwitchWatch);
    m.Execute_LINE(In.line);
    if (accepted || m.useProgramParams) {
        std::fprintf(stderr, "a handler started another evaluation of its own component\n");
        std::abort();
    }
    Expect(Collect(m, std::move(seen)), Expected, "handlers that misuse the component", In);
}

// The engine's matches as the component's events, in the order they came.
std::vector<Event> EngineEvents(watcher::TWatchEvaluator& Evaluator, std::string_view Line,
                                watcher::TScope Scope, std::size_t StopAfter = SIZE_MAX) {
    std::vector<Event> events;
    const bool finished = Evaluator.Evaluate(
        Line,
        [&](const watcher::TMatch& m) {
            const bool single = m.firstEntry == m.lastEntry;
            const std::string_view covered = Line.substr(m.begin, m.end - m.begin);
            // An item of one entry is its stretch of the line, and its Reference a part of it.
            if (m.begin > m.end || m.end > Line.size() || m.firstEntry == 0 ||
                m.firstEntry > m.lastEntry ||
                (single &&
                 (m.reference.data() < covered.data() ||
                  m.reference.data() + m.reference.size() > covered.data() + covered.size()))) {
                std::fprintf(stderr, "the engine placed an item outside its line\n");
                std::abort();
            }
            const char kind = m.kind == watcher::TWatchKind::Param    ? 'P'
                              : m.kind == watcher::TWatchKind::Switch ? 'S'
                                                                      : 'O';
            events.push_back(
                {kind, m.caseMatch, std::string(m.nameText), std::string(m.reference)});
            return events.size() < StopAfter;
        },
        Scope);
    if (finished != (events.size() < StopAfter)) {
        std::fprintf(stderr, "the engine's evaluation did not say whether it was stopped\n");
        std::abort();
    }
    return events;
}

// The engine with the lists that the component's assigned handlers watch, and the option names of
// the options rule, on the line: each scope gives the rules' events; a line passed over has none; a
// callback that stops at half gets the first half; and a thread in the other locale gets the same,
// the lists read in theirs.
void EngineAgrees(const Input& In, Outcome Rules, const TStringList& OptionNames) {
    using watcher::TScope;
    const watcher::TWatchLists lists(In.watch.paramEvent ? In.watch.paramWatch : TStringList{},
                                     In.watch.switchEvent ? In.watch.switchWatch : TStringList{},
                                     OptionNames);
    // The options' matches come after the items', each as an event of kind 'O' with its value.
    for (const FoundOption& o : rules::MatchOptions(Rules.entries, OptionNames))
        Rules.events.push_back({'O', o.caseMatch, OptionNames[o.name], o.value});
    watcher::TWatchEvaluator evaluator(lists);
    const auto expect = [&](const std::vector<Event>& Events, const std::vector<Event>& Wanted,
                            const char* Evaluation) {
        Outcome engine = Rules;
        engine.events = Events;
        Outcome wanted = Rules;
        wanted.events = Wanted;
        Expect(engine, wanted, Evaluation, In);
    };
    expect(EngineEvents(evaluator, In.line, TScope::MatchesOnly), Rules.events,
           "the engine, matches only");
    if (evaluator.PassedOver() && !Rules.events.empty()) {
        std::fprintf(stderr, "the engine passed over a line that has matches\n");
        std::abort();
    }
    // Among lines without items, before it and after it, a line that has matches is not passed
    // over: the first line that may match is no later than it.
    if (!Rules.events.empty() && In.line.find('\n') == std::string::npos) {
        const std::string before = "prog\n\n";
        const std::string text = before + In.line + "\nprog";
        const std::size_t found = lists.FindPossibleMatch(text);
        if (found == std::string::npos || found > before.size() + In.line.size()) {
            std::fprintf(stderr, "the engine found a possible match at %zu, not in the line\n",
                         found);
            std::abort();
        }
    }
    expect(EngineEvents(evaluator, In.line, TScope::Entries), Rules.events,
           "the engine, with entries");
    if (evaluator.PassedOver() ||
        !std::equal(evaluator.Entries().begin(), evaluator.Entries().end(), Rules.entries.begin(),
                    Rules.entries.end())) {
        std::fprintf(stderr, "the engine's entries part from the rules'\n");
        std::abort();
    }
    expect(EngineEvents(evaluator, In.line, TScope::Items), Rules.events,
           "the engine, with found items");
    const auto same = [](const std::vector<std::string_view>& Views, const TStringList& Texts) {
        return std::equal(Views.begin(), Views.end(), Texts.begin(), Texts.end());
    };
    if (!same(evaluator.Entries(), Rules.entries) || !same(evaluator.FoundParams(), Rules.params) ||
        !same(evaluator.FoundSwitches(), Rules.switches)) {
        std::fprintf(stderr, "the engine's found items part from the rules'\n");
        std::abort();
    }
    if (!Rules.events.empty()) {
        const std::size_t half = (Rules.events.size() + 1) / 2;
        expect(EngineEvents(evaluator, In.line, TScope::MatchesOnly, half),
               std::vector<Event>(Rules.events.begin(), Rules.events.begin() + half),
               "the engine stopped by its callback at half");
    }
    const locale_t global = uselocale(ThreadLocale(OtherLocale(In.locale)));
    const std::vector<Event> inOther = EngineEvents(evaluator, In.line, TScope::MatchesOnly);
    uselocale(global);
    expect(inOther, Rules.events, "the engine's lists evaluated in the other locale");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    Input in = Parse(Data, Size);
    UseLocale(in.locale);

    const TStringList lineEntries = rules::SplitLine(in.line);
    const TStringList stored = StoredEntries(in.line, in.delimiter);
    CheckOptions(in, lineEntries, stored);

    if (in.variants) {
        const rules::Found found = rules::ClassifyEntries(lineEntries);
        AddVariants(in.watch.paramWatch, ItemNames(found.params));
        AddVariants(in.watch.switchWatch, ItemNames(found.switches));
    }
    TVeltor v;
    v.ParamWatch = in.watch.paramWatch;
    v.SwitchWatch = in.watch.switchWatch;
    std::vector<Event> events;
    std::vector<ItemSpan> spans;
    Attach(v, in.watch, events, spans);

    v.Execute_LINE(in.line);
    const Outcome line = rules::ExecuteLine(in.line, in.watch);
    Expect(Collect(v, std::move(events)), line, "the line", in);
    ExpectSpans(spans, v.ParamString, in.watch, "the line", in.locale);
    EngineAgrees(in, line, OptionWatch(in, lineEntries, in.variants));

    EditWatchListsInPlace(v, in, line, events, spans);

    // Watch lists changed between evaluations count from the next one on: here each is reversed,
    // which changes the order of an item's events.
    events.clear();
    spans.clear();
    rules::Watching reversed = in.watch;
    std::reverse(reversed.paramWatch.begin(), reversed.paramWatch.end());
    std::reverse(reversed.switchWatch.begin(), reversed.switchWatch.end());
    v.ParamWatch = reversed.paramWatch;
    v.SwitchWatch = reversed.switchWatch;
    v.ParamString = stored;
    v.useProgramParams = false;
    v.SettingsLoaded();
    Expect(Collect(v, std::move(events)), rules::Evaluate(stored, reversed),
           "stored entries, the line parted at the delimiter, watch lists reversed", in.locale,
           reversed);
    ExpectSpans(spans, stored, reversed, "stored entries, watch lists reversed", in.locale);
    v.ParamWatch = in.watch.paramWatch;
    v.SwitchWatch = in.watch.switchWatch;

    // The line viewed in the component's own entry, which splitting it replaces.
    events.clear();
    spans.clear();
    const std::size_t k = LongestEntry(v.ParamString);
    const std::string copy = v.ParamString[k];
    v.Execute_LINE(v.ParamString[k]);
    Expect(Collect(v, std::move(events)), rules::ExecuteLine(copy, in.watch),
           "the longest stored entry as a line, viewed in ParamString", in);
    ExpectSpans(spans, v.ParamString, in.watch, "the longest stored entry as a line", in.locale);

    // Each evaluation reads the locale in force as it starts, here the other one, set for this
    // thread alone.
    events.clear();
    spans.clear();
    const char* other = OtherLocale(in.locale);
    const locale_t global = uselocale(ThreadLocale(other));
    v.Execute_LINE(in.line);
    const Outcome inOther = rules::ExecuteLine(in.line, in.watch);
    uselocale(global);
    Expect(Collect(v, std::move(events)), inOther,
           "the line once more, in the other locale set by uselocale", other, in.watch);
    uselocale(ThreadLocale(other));
    ExpectSpans(spans, v.ParamString, in.watch, "the line in the other locale", other);
    uselocale(global);

    events.clear();
    spans.clear();
    v.Execute_LINE(in.line);
    Expect(Collect(v, std::move(events)), line, "the line once more", in);

    if (in.throwing) {
        ThrowHalfWay(in, line);
        Misbehave(in, line);
    }
    return 0;
}

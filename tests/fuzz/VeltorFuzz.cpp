// Feeds arbitrary bytes to the component as a line and two watch lists and checks what has to hold
// for every input, whatever the matching found: events name watched names and come from found
// items, References are whole characters after a separator, nothing exact is lost, and nothing
// depends on what ran before.
//
// The input is laid out so that a seed file stays readable in an editor:
//   byte 0      options, in its low four bits (the digits and :;<=>? give 0 to 15):
//                 1  OnParamMatch stays unassigned
//                 2  OnSwitchMatch stays unassigned
//                 4  each watch list also gets the names found in the line, every name once more
//                    in swapped case, a duplicate of every name and an empty name
//                 8  one more evaluation, with a handler that throws half-way through
//   byte 1      the delimiter that ends each watched name
//   bytes 2, 3  how many ParamWatch and SwitchWatch names follow, modulo 16 (a digit is itself)
//   then        the names, each ended by the delimiter, and the line: all bytes that are left
#include <watcher/Veltor.h>

#include "../EventLog.h"

#include <algorithm>
#include <climits>
#include <clocale>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <cwctype>
#include <string>
#include <string_view>
#include <vector>

namespace {

using watcher::TStringList;
using watcher::TVeltor;

constexpr std::size_t kMaxReference = 255;

[[noreturn]] void Violated(const char* what, int line) {
    std::fprintf(stderr, "property violated (line %d): %s\n", line, what);
    std::abort();
}
#define CHECK(condition)                                                                           \
    do {                                                                                           \
        if (!(condition))                                                                          \
            Violated(#condition, __LINE__);                                                        \
    } while (false)

struct Input {
    bool paramEvent = true;
    bool switchEvent = true;
    bool variants = false;
    bool throwing = false;
    TStringList paramWatch;
    TStringList switchWatch;
    std::string line;
};

Input Parse(const std::uint8_t* data, std::size_t size) {
    Input in;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (bytes.size() < 4) {
        in.line = bytes;
        return in;
    }
    const auto options = static_cast<unsigned char>(bytes[0]);
    in.paramEvent = !(options & 1);
    in.switchEvent = !(options & 2);
    in.variants = options & 4;
    in.throwing = options & 8;
    const char delimiter = bytes[1];
    const std::size_t counts[2] = {static_cast<unsigned char>(bytes[2]) % 16u,
                                   static_cast<unsigned char>(bytes[3]) % 16u};
    TStringList* lists[2] = {&in.paramWatch, &in.switchWatch};
    std::size_t pos = 4;
    for (int l = 0; l < 2; ++l) {
        for (std::size_t n = 0; n < counts[l]; ++n) {
            const std::size_t end = bytes.find(delimiter, pos);
            if (end == std::string_view::npos)
                break;
            lists[l]->emplace_back(bytes.substr(pos, end - pos));
            pos = end + 1;
        }
    }
    in.line = bytes.substr(pos);
    return in;
}

// The byte offsets at which the characters of `Text` end, read in the current locale: a sequence
// that does not decode is a character of one byte.
std::vector<std::size_t> CharacterEnds(std::string_view Text) {
    std::vector<std::size_t> ends;
    for (std::size_t pos = 0; pos < Text.size();) {
        std::mbstate_t state{};
        wchar_t wide = 0;
        std::size_t length = std::mbrtowc(&wide, Text.data() + pos, Text.size() - pos, &state);
        if (length == static_cast<std::size_t>(-1) || length == static_cast<std::size_t>(-2) ||
            length == 0)
            length = 1;
        pos += length;
        ends.push_back(pos);
    }
    return ends;
}

bool Decodes(std::string_view Text) {
    for (std::size_t pos = 0; pos < Text.size();) {
        std::mbstate_t state{};
        wchar_t wide = 0;
        const std::size_t length =
            std::mbrtowc(&wide, Text.data() + pos, Text.size() - pos, &state);
        if (length == static_cast<std::size_t>(-1) || length == static_cast<std::size_t>(-2))
            return false;
        pos += length == 0 ? 1 : length;
    }
    return true;
}

// Every character that has another case turned into it; bytes that do not decode stay.
std::string SwapCase(std::string_view Text) {
    std::string out;
    for (std::size_t pos = 0; pos < Text.size();) {
        std::mbstate_t state{};
        wchar_t wide = 0;
        const std::size_t length =
            std::mbrtowc(&wide, Text.data() + pos, Text.size() - pos, &state);
        if (length == static_cast<std::size_t>(-1) || length == static_cast<std::size_t>(-2) ||
            length == 0) {
            out += Text[pos++];
            continue;
        }
        // mbrtowc gives code points, which are never negative
        const auto c = static_cast<std::wint_t>(static_cast<std::uint32_t>(wide));
        const std::wint_t swapped = std::iswupper(c) ? std::towlower(c) : std::towupper(c);
        char buffer[MB_LEN_MAX];
        std::mbstate_t outState{};
        const std::size_t written = std::wcrtomb(buffer, static_cast<wchar_t>(swapped), &outState);
        if (written == static_cast<std::size_t>(-1))
            out.append(Text.substr(pos, length));
        else
            out.append(buffer, written);
        pos += length;
    }
    return out;
}

// What a watched name would be for a found item: the item up to its first separator.
std::string NameIn(const std::string& Item) {
    return Item.substr(0, Item.find_first_of("=:"));
}

void AddVariants(TStringList& Watch, const TStringList& Found) {
    // A few found items are enough to aim at; every name costs a comparison with every item.
    constexpr std::size_t kAimedAt = 8;
    TStringList names = Watch;
    for (std::size_t i = 0; i < Found.size() && i < kAimedAt; ++i)
        names.push_back(NameIn(Found[i]));
    const std::size_t count = names.size();
    for (std::size_t n = 0; n < count; ++n) {
        names.push_back(SwapCase(names[n]));
        names.push_back(names[n]);
    }
    names.emplace_back();
    Watch = std::move(names);
}

struct Result {
    TStringList entries, params, switches;
    std::vector<Event> events;
    bool operator==(const Result&) const = default;
};

void Attach(TVeltor& Veltor, const Input& In, std::vector<Event>& Events) {
    auto handler = [&Events](char kind) {
        return [&Events, kind](TVeltor*, bool CaseMatch, std::string Name, std::string Reference) {
            Events.push_back({kind, CaseMatch, std::move(Name), std::move(Reference)});
        };
    };
    Veltor.OnParamMatch = nullptr;
    Veltor.OnSwitchMatch = nullptr;
    if (In.paramEvent)
        Veltor.OnParamMatch = handler('P');
    if (In.switchEvent)
        Veltor.OnSwitchMatch = handler('S');
}

Result Collect(const TVeltor& Veltor, std::vector<Event> Events) {
    return {Veltor.ParamString, Veltor.FoundParams(), Veltor.FoundSwitches(), std::move(Events)};
}

// Could `Item` have given `E`? Only what any correct match has to satisfy is asked.
bool CouldGive(const std::string& Item, const Event& E) {
    if (E.reference.empty()) {
        // A whole-item match: the same text, or one that differs in case only.
        if (E.caseMatch)
            return Item == E.name;
        return Item != E.name && CharacterEnds(Item).size() == CharacterEnds(E.name).size();
    }
    // The Reference starts right after a separator and is made of whole characters of the rest
    // of the item; it runs to the end of the item unless it was cut at the longest it may be.
    for (std::size_t start = 1; start + E.reference.size() <= Item.size(); ++start) {
        if (Item[start - 1] != '=' && Item[start - 1] != ':')
            continue;
        if (Item.compare(start, E.reference.size(), E.reference) != 0)
            continue;
        if (E.caseMatch && (start != E.name.size() + 1 || !Item.starts_with(E.name)))
            continue;
        const std::vector<std::size_t> rest = CharacterEnds(std::string_view(Item).substr(start));
        const auto end = std::find(rest.begin(), rest.end(), E.reference.size());
        if (end == rest.end())
            continue;
        const auto characters = static_cast<std::size_t>(end - rest.begin()) + 1;
        const bool toTheEnd = start + E.reference.size() == Item.size();
        if (toTheEnd ? characters <= kMaxReference : characters == kMaxReference)
            return true;
    }
    return false;
}

// The exact-case pairs of found item and name: each has to give an exact event, and no other
// pair can.
std::size_t ExactPairs(const TStringList& Found, const TStringList& Watch) {
    std::size_t pairs = 0;
    for (const std::string& item : Found) {
        for (const std::string& name : Watch) {
            const bool withReference = item.size() > name.size() + 1 && item.starts_with(name) &&
                                       (item[name.size()] == '=' || item[name.size()] == ':');
            pairs += item == name || withReference;
        }
    }
    return pairs;
}

void CheckKind(const Result& R, char Kind, bool Assigned, const TStringList& Found,
               const TStringList& Watch) {
    std::size_t count = 0, exact = 0, item = 0;
    for (const Event& e : R.events) {
        if (e.kind != Kind)
            continue;
        ++count;
        exact += e.caseMatch;
        CHECK(std::find(Watch.begin(), Watch.end(), e.name) != Watch.end());
        if (!e.reference.empty()) {
            const std::size_t characters = CharacterEnds(e.reference).size();
            CHECK(characters >= 1 && characters <= kMaxReference);
        }
        // Events come in the order of the found items, so each is given by the item of the event
        // before it or by a later one.
        while (item < Found.size() && !CouldGive(Found[item], e))
            ++item;
        CHECK(item < Found.size() && "an event that no found item, in walk order, can give");
    }
    if (!Assigned) {
        CHECK(count == 0);
        return;
    }
    CHECK(count <= Found.size() * Watch.size());
    CHECK(exact == ExactPairs(Found, Watch));
}

void CheckResult(const Result& R, const Input& In, const TVeltor& V) {
    CHECK(R.params.size() + R.switches.size() + 1 <= std::max<std::size_t>(R.entries.size(), 1));
    CheckKind(R, 'P', In.paramEvent, R.params, V.ParamWatch);
    CheckKind(R, 'S', In.switchEvent, R.switches, V.SwitchWatch);
    const auto firstSwitch = std::find_if(R.events.begin(), R.events.end(),
                                          [](const Event& e) { return e.kind == 'S'; });
    CHECK(std::none_of(firstSwitch, R.events.end(), [](const Event& e) { return e.kind == 'P'; }));

    // Splitting happens only at blanks, tabs and quotes, and a Reference is cut between
    // characters, so text that decodes gives results that decode.
    if (Decodes(In.line)) {
        for (const TStringList* list : {&R.entries, &R.params, &R.switches})
            CHECK(std::all_of(list->begin(), list->end(), Decodes));
        CHECK(std::all_of(R.events.begin(), R.events.end(),
                          [](const Event& e) { return Decodes(e.reference); }));
    }
}

struct Thrown {};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (!std::setlocale(LC_CTYPE, "C.UTF-8")) {
        std::fprintf(stderr, "the C.UTF-8 locale is missing\n");
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    Input in = Parse(Data, Size);

    TVeltor v;
    v.ParamWatch = in.paramWatch;
    v.SwitchWatch = in.switchWatch;
    if (in.variants) {
        v.Execute_LINE(in.line);
        AddVariants(v.ParamWatch, v.FoundParams());
        AddVariants(v.SwitchWatch, v.FoundSwitches());
    }
    std::vector<Event> events;
    Attach(v, in, events);
    v.Execute_LINE(in.line);
    const Result first = Collect(v, std::move(events));
    CheckResult(first, in, v);

    // Nothing of an earlier evaluation reaches the next one.
    events.clear();
    v.Execute_LINE(in.line);
    CHECK(Collect(v, std::move(events)) == first);

    if (in.throwing && !first.events.empty()) {
        // An error from a handler ends the walk at once and leaves what the classifier found.
        const std::size_t last = first.events.size() / 2;
        TVeltor t;
        t.ParamWatch = v.ParamWatch;
        t.SwitchWatch = v.SwitchWatch;
        std::vector<Event> seen;
        Attach(t, in, seen);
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
            t.Execute_LINE(in.line);
        } catch (const Thrown&) {
            thrown = true;
        }
        CHECK(thrown);
        const std::vector<Event> prefix(first.events.begin(),
                                        first.events.begin() + static_cast<long>(last) + 1);
        CHECK(Collect(t, seen) == (Result{first.entries, first.params, first.switches, prefix}));

        // ... and the component evaluates as before afterwards.
        seen.clear();
        Attach(t, in, seen);
        t.Execute_LINE(in.line);
        CHECK(Collect(t, std::move(seen)) == first);
    }
    return 0;
}

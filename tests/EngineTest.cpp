// SPDX-License-Identifier: MIT
// The engine gives the component's matches, as views, with where each item lies; it passes over
// only lines that cannot match, and reads every line in the locale its lists were made in.
#include <watcher/Engine.h>

#include "Event.h"
#include "LocaleScope.h"
#include "cases/CaseInItsLocale.h"
#include "cases/RuleCases.h"

#include <gtest/gtest.h>

#include <locale.h>
#include <string>
#include <string_view>
#include <thread>
#include <tuple>
#include <vector>

using watcher::TMatch;
using watcher::TScope;
using watcher::TStringList;
using watcher::TWatchEvaluator;
using watcher::TWatchKind;
using watcher::TWatchLists;

namespace {

struct Seen {
    std::vector<Event> events;
    std::vector<TMatch> matches;
};

Seen EvaluateLine(TWatchEvaluator& Evaluator, std::string_view Line, TScope Scope) {
    Seen seen;
    Evaluator.Evaluate(
        Line,
        [&seen](const TMatch& m) {
            seen.events.push_back({m.kind == TWatchKind::Param ? 'P' : 'S', m.caseMatch,
                                   std::string(m.nameText), std::string(m.reference)});
            seen.matches.push_back(m);
        },
        Scope);
    return seen;
}

using rule_cases::LineCase;

class EngineLines : public CaseInItsLocale<LineCase> {};

// The cases of the component's rules, less the handlers left unassigned, which the engine does not
// have: a list that is not wanted is left empty.
TEST_P(EngineLines, GiveTheComponentsMatches) {
    const LineCase& c = GetParam();
    const TWatchLists lists(c.paramEvent ? c.paramWatch : TStringList{},
                            c.switchEvent ? c.switchWatch : TStringList{});
    TWatchEvaluator evaluator(lists);
    // With blanks after it, which change nothing, every item of the line has 16 bytes after its
    // start, and short names are matched by their bytes (ShortNames.h).
    for (const std::string& line : {c.line, c.line + std::string(16, ' ')})
        for (const TScope scope : {TScope::MatchesOnly, TScope::Entries, TScope::Items}) {
            const Seen seen = EvaluateLine(evaluator, line, scope);
            EXPECT_EQ(seen.events, c.events);
            const auto texts = [](const std::vector<std::string_view>& Views) {
                return TStringList(Views.begin(), Views.end());
            };
            if (scope != TScope::MatchesOnly) {
                EXPECT_FALSE(evaluator.PassedOver());
                EXPECT_EQ(texts(evaluator.Entries()), c.entries);
            }
            // The blanks after the line add no item.
            if (scope == TScope::Items) {
                EXPECT_EQ(texts(evaluator.FoundParams()), c.params);
                EXPECT_EQ(texts(evaluator.FoundSwitches()), c.switches);
            } else {
                EXPECT_TRUE(evaluator.FoundParams().empty());
                EXPECT_TRUE(evaluator.FoundSwitches().empty());
            }
            if (evaluator.PassedOver()) {
                EXPECT_TRUE(c.events.empty());
            }
            for (const TMatch& m : seen.matches) {
                const TStringList& names =
                    m.kind == TWatchKind::Param ? lists.Params() : lists.Switches();
                ASSERT_LT(m.name, names.size());
                EXPECT_EQ(m.nameText, names[m.name]);
                EXPECT_LE(m.firstEntry, m.lastEntry);
                EXPECT_GE(m.firstEntry, 1u);
                EXPECT_LE(m.begin, m.end);
                EXPECT_LE(m.end, c.line.size());
                EXPECT_EQ(line.substr(0, c.line.size()), c.line);
            }
        }
}

INSTANTIATE_TEST_SUITE_P(SampleLines, EngineLines, testing::ValuesIn(rule_cases::SampleLines()),
                         rule_cases::ByName());
INSTANTIATE_TEST_SUITE_P(HostileLines, EngineLines, testing::ValuesIn(rule_cases::HostileLines()),
                         rule_cases::ByName());

class EngineMatchModes : public CaseInItsLocale<rule_cases::MatchCase> {};

// Each rule case as the one item of a line, at its end and with room after it, so that both the
// look-up of short names and the reading a character at a time decide it.
TEST_P(EngineMatchModes, RaiseTheComponentsEvent) {
    const rule_cases::MatchCase& c = GetParam();
    TWatchEvaluator evaluator(TWatchLists({c.watched}, {}));
    const std::vector<Event> expected =
        c.event ? std::vector<Event>{*c.event} : std::vector<Event>{};
    for (const std::string& after : {std::string(), std::string(16, ' ')})
        EXPECT_EQ(EvaluateLine(evaluator, "p " + c.item + after, TScope::MatchesOnly).events,
                  expected);
}

// The cases whose item a line holds as one entry.
std::vector<rule_cases::MatchCase> OneEntryCases() {
    std::vector<rule_cases::MatchCase> cases;
    for (const rule_cases::MatchCase& c : rule_cases::MatchCases())
        if (!c.item.empty() && c.item.find_first_of(" \t\"") == std::string::npos)
            cases.push_back(c);
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Cases, EngineMatchModes, testing::ValuesIn(OneEntryCases()));

// Where each item lies: its entries and its bytes in the line, a switch without its `-`, a quoted
// item without its quotes, a group joined from entries over the blanks between them.
TEST(Engine, TellsWhereEachItemLies) {
    struct Case {
        std::string line;
        std::size_t firstEntry, lastEntry;
        std::string_view covered; // the line's bytes from begin to end
        std::string_view text;    // the item's text, where it differs
    };
    const std::vector<Case> cases = {
        {"p x Mode=1", 2, 2, "Mode=1", {}},
        {"p\t-Mode:a", 1, 1, "Mode:a", {}},
        {"p \"Mode=two words\"", 1, 1, "Mode=two words", {}},
        {"p x \"\"Mode=a  b\"\"", 2, 3, "Mode=a  b\"", "Mode=a b\""},
        {"p \"/Mode=two words\"", 1, 1, "Mode=two words", {}},
        {"p x \"\"-Mode=a  b\"\"", 2, 3, "Mode=a  b\"", "Mode=a b\""},
    };
    TWatchEvaluator evaluator(TWatchLists({"Mode"}, {"Mode"}));
    for (const Case& c : cases) {
        const Seen seen = EvaluateLine(evaluator, c.line, TScope::Entries);
        ASSERT_EQ(seen.matches.size(), 1u) << c.line;
        const TMatch& m = seen.matches[0];
        EXPECT_EQ(m.firstEntry, c.firstEntry) << c.line;
        EXPECT_EQ(m.lastEntry, c.lastEntry) << c.line;
        EXPECT_EQ(std::string_view(c.line).substr(m.begin, m.end - m.begin), c.covered) << c.line;
        const std::string_view text = c.text.empty() ? c.covered : c.text;
        EXPECT_EQ(m.reference, text.substr(5)) << c.line;
    }
    // Switches are matched after the parameters, each joined one with its own place.
    const std::string line = "p \"\"-Mode=a  b\"\" -Mode=c Mode=p \"\"/Mode=d   e\"\"";
    const Seen seen = EvaluateLine(evaluator, line, TScope::MatchesOnly);
    using Place = std::tuple<std::size_t, std::size_t, std::string_view>;
    std::vector<Place> places;
    for (const TMatch& m : seen.matches)
        places.emplace_back(m.firstEntry, m.lastEntry,
                            std::string_view(line).substr(m.begin, m.end - m.begin));
    const std::vector<Place> expected = {
        {4, 4, "Mode=p"}, {1, 2, "Mode=a  b\""}, {3, 3, "Mode=c"}, {5, 6, "Mode=d   e\""}};
    EXPECT_EQ(places, expected);
}

// A long line is sorted and matched a batch of entries at a time. Made of one stretch over and
// over, its matches are those of the stretch alone, moved on by the stretch's entries and bytes:
// every parameter's first, in order, then every switch's, each joined one with its own place,
// whichever batch holds it and wherever a group falls between two batches. A callback that stops
// the evaluation is heard at once.
TEST(Engine, MatchesALongLineAsItsParts) {
    const std::string stretch =
        " Mode=1 -Src x \"Order:2 3\" \"\"-Dst=a  b\"\" /log:q user \"\"mode:z  y\"\" -Src=w";
    TWatchEvaluator evaluator(TWatchLists({"Mode", "Order", "User"}, {"Src", "Dst", "Log"}));
    using Place = std::tuple<TWatchKind, std::size_t, bool, std::string, std::size_t, std::size_t,
                             std::size_t, std::size_t>;
    const auto places = [](const std::vector<TMatch>& Matches) {
        std::vector<Place> out;
        out.reserve(Matches.size());
        for (const TMatch& m : Matches)
            out.emplace_back(m.kind, m.name, m.caseMatch, std::string(m.reference), m.firstEntry,
                             m.lastEntry, m.begin, m.end);
        return out;
    };
    const std::vector<Place> once =
        places(EvaluateLine(evaluator, "p" + stretch, TScope::Entries).matches);
    const std::size_t entries = evaluator.Entries().size() - 1;
    ASSERT_EQ(entries, 11u);
    ASSERT_EQ(once.size(), 8u);

    constexpr std::size_t kTimes = 40; // 440 entries
    std::string line = "p";
    for (std::size_t i = 0; i < kTimes; ++i)
        line += stretch;
    std::vector<Place> expected;
    for (const TWatchKind kind : {TWatchKind::Param, TWatchKind::Switch})
        for (std::size_t i = 0; i < kTimes; ++i)
            for (Place place : once) {
                if (std::get<0>(place) != kind)
                    continue;
                std::get<4>(place) += i * entries;
                std::get<5>(place) += i * entries;
                std::get<6>(place) += i * stretch.size();
                std::get<7>(place) += i * stretch.size();
                expected.push_back(place);
            }
    for (const TScope scope : {TScope::MatchesOnly, TScope::Items})
        EXPECT_EQ(places(EvaluateLine(evaluator, line, scope).matches), expected);

    // From the last, so that each shortens what is expected.
    for (const std::size_t stopAfter : {expected.size() - 1, std::size_t{150}, std::size_t{65},
                                        std::size_t{63}, std::size_t{1}}) {
        std::vector<TMatch> seen;
        const bool finished = evaluator.Evaluate(line, [&](const TMatch& m) {
            seen.push_back(m);
            return seen.size() < stopAfter;
        });
        EXPECT_FALSE(finished);
        expected.resize(stopAfter);
        EXPECT_EQ(places(seen), expected) << stopAfter;
    }
}

// A head with a character outside ASCII is read a character at a time, short names or not, with
// room after the item or without.
TEST(Engine, UpperCasesCharactersOutsideAsciiInEveryHead) {
    const LocaleScope locale("C.UTF-8");
    ASSERT_TRUE(locale.ok());
    TWatchEvaluator evaluator(TWatchLists({"Src", "Id"}, {"Src"}));
    for (const std::string& after : {std::string(), std::string(20, ' ')}) {
        const Seen seen = EvaluateLine(evaluator,
                                       "p \xC5\xBFrc=1 \xC4\xB1"
                                       "d -\xC5\xBFRC" +
                                           after,
                                       TScope::MatchesOnly);
        EXPECT_EQ(seen.events,
                  (std::vector<Event>{
                      {'P', false, "Src", "1"}, {'P', false, "Id", ""}, {'S', false, "Src", ""}}));
    }
}

// GNU options are read from the line's entries by the options rule, after the items' matches,
// each with its entries and its bytes from the `-` to the end of its value.
TEST(Engine, ReadsOptionsAfterTheItems) {
    const std::string line = "cc -o out.o --output=x --COLOR auto -src -- --output";
    const TStringList options = {"output", "o", "Color", "src"};
    TWatchEvaluator evaluator(TWatchLists({}, {"Src"}, options));
    std::vector<std::string> seen;
    evaluator.Evaluate(line, [&](const TMatch& m) {
        seen.push_back(std::string(m.kind == TWatchKind::Option ? "O " : "S ") +
                       std::string(m.nameText) + (m.caseMatch ? " exact [" : " any [") +
                       std::string(m.reference) + "] " + std::to_string(m.firstEntry) + "-" +
                       std::to_string(m.lastEntry) + " " + line.substr(m.begin, m.end - m.begin));
    });
    EXPECT_EQ(seen, (std::vector<std::string>{
                        "S Src any [] 6-6 src",
                        "O o exact [out.o] 1-2 -o out.o",
                        "O output exact [x] 3-3 --output=x",
                        "O Color any [auto] 4-5 --COLOR auto",
                    }));
}

TEST(Engine, StopsWhereTheCallbackSays) {
    TWatchEvaluator evaluator(TWatchLists({"a", "A"}, {"a"}));
    std::vector<std::size_t> names;
    const bool finished = evaluator.Evaluate("p a A -a", [&names](const TMatch& m) {
        names.push_back(m.name);
        return names.size() < 3;
    });
    EXPECT_FALSE(finished);
    EXPECT_EQ(names, (std::vector<std::size_t>{0, 1, 0}));
    EXPECT_TRUE(evaluator.Evaluate("p a", [](const TMatch&) { return true; }));
}

// Lines passed over are those no item of which can begin as a name does with its first two
// characters; a line is split whenever one might, in any case of the name, and through characters
// outside ASCII that upper-case into ASCII where the locale has them do so.
TEST(Engine, PassesOverOnlyLinesThatCannotMatch) {
    struct Case {
        const char* locale;
        TStringList params, switches, options;
        std::string line;
        bool passedOver;
    };
    const std::vector<Case> cases = {
        {"C", {"Mode"}, {}, {}, "prog alpha beta", true},
        {"C", {"Mode"}, {}, {}, "Mode alpha", true}, // the program is no item
        {"C", {"Mode"}, {}, {}, "prog mode", false},
        {"C", {"Mode"}, {}, {}, "prog mo", false}, // the first two characters are enough
        {"C", {"Mode"}, {}, {}, "prog ma me m", true},
        {"C", {"Mode"}, {}, {}, "prog -x/mode x-mode", true}, // no item begins inside an entry
        {"C", {"Mode"}, {}, {}, "prog \"m", true},
        {"C", {"Mode"}, {}, {}, "prog \"MOde\"", false},
        {"C", {}, {"Src"}, {}, "prog x-src", true},
        {"C", {}, {"Src"}, {}, "prog /SRC", false},
        {"C", {}, {"Src"}, {}, "prog \"-sr", false},
        {"C", {"Mode"}, {"Src"}, {}, "prog xmode xsrc", true},
        {"C", {"M"}, {}, {}, "prog m", false}, // a name of one character, anything after it
        {"C", {"M"}, {}, {}, "prog \tmx", false},
        {"C", {}, {}, {"password"}, "prog --pa", false},
        {"C", {}, {}, {"password"}, "prog ---pa", true},
        {"C", {}, {}, {"p"}, "prog -pX", false},
        {"C", {""}, {}, {}, "prog alpha", false},     // the empty name needs no byte
        {"C", {" x"}, {}, {}, "prog \"\tx\"", false}, // nor one that a group's blank begins
        {"C", {}, {}, {}, "prog anything", true},
        {"C", {}, {}, {""}, "prog anything", true}, // an empty option name never matches
        {"C.UTF-8", {"Src"}, {}, {}, "prog \xC5\xBFrc", false}, // U+017F LATIN SMALL LETTER LONG S
        {"C.UTF-8", {"Is"}, {}, {}, "prog i\xC5\xBF", false},   // and as the second character
        {"C.UTF-8",
         {"Id"},
         {},
         {},
         "prog \xC4\xB1"
         "d",
         false}, // U+0131 LATIN SMALL LETTER DOTLESS I
        {"C.UTF-8", {"Src"}, {}, {}, "prog \xC3\xA9rc", true},
        {"C.UTF-8", {"\xC3\xA9t\xC3\xA9"}, {}, {}, "prog \xC3\x89T\xC3\x89", false},
        {"C.UTF-8", {"\xC3\xA9t\xC3\xA9"}, {}, {}, "prog \xC3\x80T\xC3\x89", false}, // any lead
        {"C.UTF-8", {"t\xC3\xA9"}, {}, {}, "prog T\xC3\x89", false},
        {"C.UTF-8", {"t\xC3\xA9"}, {}, {}, "prog TE", true},
    };
    for (const Case& c : cases) {
        const LocaleScope locale(c.locale);
        ASSERT_TRUE(locale.ok()) << c.locale;
        TWatchEvaluator evaluator(TWatchLists(c.params, c.switches, c.options));
        const Seen seen = EvaluateLine(evaluator, c.line, TScope::MatchesOnly);
        EXPECT_EQ(evaluator.PassedOver(), c.passedOver) << c.locale << ": " << c.line;
        // Options are read from the entries, so only they keep them.
        if (c.passedOver || c.options.empty()) {
            EXPECT_TRUE(evaluator.Entries().empty());
        }
        if (c.passedOver) {
            EXPECT_TRUE(seen.events.empty());
        }
    }
}

// Lists made in one locale read every line in it, in whatever locale the evaluating thread is.
TEST(Engine, ReadsLinesInTheLocaleItsListsWereMadeIn) {
    const std::string line = "prog \xC3\xA9t\xC3\xA9=1";
    std::vector<Event> utf8Events;
    TWatchLists utf8;
    {
        const LocaleScope locale("C.UTF-8");
        ASSERT_TRUE(locale.ok());
        utf8 = TWatchLists({"\xC3\x89T\xC3\x89"}, {});
    }
    TWatchLists plain({"\xC3\x89T\xC3\x89"}, {});
    const auto evaluateIn = [&line](const TWatchLists& Lists, const char* Thread) {
        std::vector<Event> events;
        std::thread([&] {
            const locale_t own = newlocale(LC_CTYPE_MASK, Thread, nullptr);
            ASSERT_NE(own, nullptr);
            uselocale(own);
            TWatchEvaluator evaluator(Lists);
            events = EvaluateLine(evaluator, line, TScope::Entries).events;
            uselocale(LC_GLOBAL_LOCALE);
            freelocale(own);
        }).join();
        return events;
    };
    const std::vector<Event> ignoringCase = {{'P', false, "\xC3\x89T\xC3\x89", "1"}};
    EXPECT_EQ(evaluateIn(utf8, "C"), ignoringCase);
    EXPECT_EQ(evaluateIn(utf8, "C.UTF-8"), ignoringCase);
    EXPECT_TRUE(evaluateIn(plain, "C.UTF-8").empty());
}

} // namespace

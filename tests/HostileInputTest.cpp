// SPDX-License-Identifier: MIT
// Inputs far from anything a person types: huge lines and lists, and handlers that fail or
// misbehave. Each still gives a definite result. Short hostile lines (quotes only, control
// characters, bytes that are not text) are rule cases, run with the others (cases/LineCases.cpp).
#include <watcher/Veltor.h>

#include "EventLog.h"
#include "LocaleScope.h"

#include <gtest/gtest.h>

#include <clocale>
#include <ostream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

using watcher::TStringList;
using watcher::TVeltor;

namespace {

std::string Repeat(const std::string& s, std::size_t n) {
    std::string out;
    out.reserve(s.size() * n);
    for (std::size_t i = 0; i < n; ++i)
        out += s;
    return out;
}

// Keeps runs of equal events as one entry and a count, so that a million events stay comparable.
struct EventRuns {
    std::vector<std::pair<Event, std::size_t>> runs;

    watcher::TParamMatch Handler(char kind) {
        return [this, kind](TVeltor*, bool CaseMatch, std::string Name, std::string Reference) {
            Event e{kind, CaseMatch, std::move(Name), std::move(Reference)};
            if (!runs.empty() && runs.back().first == e)
                ++runs.back().second;
            else
                runs.emplace_back(std::move(e), 1);
        };
    }
    void Attach(TVeltor& v) {
        v.OnParamMatch = Handler('P');
        v.OnSwitchMatch = Handler('S');
    }
};

using Runs = std::vector<std::pair<Event, std::size_t>>;

constexpr std::size_t kSixteenMiB = std::size_t{16} << 20;
constexpr std::size_t kMillion = 1'000'000;

// Huge texts are compared as one verdict, so that a failure does not print megabytes.
TEST(HugeLine, OneWordOfSixteenMiB) {
    const std::string word = "Mode=" + std::string(kSixteenMiB - 7, 'x');
    TVeltor v;
    v.ParamWatch = {"Mode"};
    EventLog log;
    log.Attach(v);
    v.Execute_LINE("p " + word);
    ASSERT_EQ(v.ParamString.size(), 2u);
    EXPECT_TRUE(v.ParamString[1] == word);
    ASSERT_EQ(v.FoundParams().size(), 1u);
    EXPECT_TRUE(v.FoundParams()[0] == word);
    EXPECT_EQ(log.events, (std::vector<Event>{{'P', true, "Mode", std::string(255, 'x')}}));
}

TEST(HugeLine, SixteenMiBInQuotesIsOneEntryWithItsBlanks) {
    const std::string inner = "-Src:" + Repeat("a \t", (kSixteenMiB - 10) / 3);
    TVeltor v;
    v.SwitchWatch = {"src"};
    EventLog log;
    log.Attach(v);
    v.Execute_LINE("p \"" + inner + "\"");
    ASSERT_EQ(v.ParamString.size(), 2u);
    EXPECT_TRUE(v.ParamString[1] == inner);
    ASSERT_EQ(v.FoundSwitches().size(), 1u);
    EXPECT_TRUE(v.FoundSwitches()[0] == inner.substr(1));
    EXPECT_EQ(log.events,
              (std::vector<Event>{{'S', false, "src", Repeat("a \t", 85)}})); // 255 characters
}

TEST(HugeLine, SixteenMiBOfQuotesOrOfAnOpenQuote) {
    TVeltor v;
    v.Execute_LINE(std::string(kSixteenMiB, '"'));
    ASSERT_EQ(v.ParamString.size(), 1u); // the program word only
    EXPECT_TRUE(v.ParamString[0] == std::string(kSixteenMiB - 2, '"'));

    v.Execute_LINE(std::string(kSixteenMiB + 1, '"'));
    EXPECT_TRUE(v.ParamString.empty());

    v.Execute_LINE("p Mode=1 \"" + std::string(kSixteenMiB, 'x'));
    EXPECT_EQ(v.ParamString, (TStringList{"p", "Mode=1"}));
    EXPECT_EQ(v.FoundParams(), (TStringList{"Mode=1"}));
}

TEST(HugeLine, SixteenMiBOfBlanksAndTabs) {
    TVeltor v;
    v.Execute_LINE(Repeat(" \t", kSixteenMiB / 2));
    EXPECT_TRUE(v.ParamString.empty());
    EXPECT_TRUE(v.FoundParams().empty() && v.FoundSwitches().empty());
}

TEST(HugeLine, MillionEntries) {
    TVeltor v;
    v.ParamWatch = {"Mode"};
    v.SwitchWatch = {"Log"};
    EventRuns runs;
    runs.Attach(v);
    v.Execute_LINE("p" + Repeat(" Mode=1 -Log", kMillion / 2));
    EXPECT_EQ(v.ParamString.size(), kMillion + 1);
    EXPECT_TRUE(v.FoundParams() == TStringList(kMillion / 2, "Mode=1"));
    EXPECT_TRUE(v.FoundSwitches() == TStringList(kMillion / 2, "Log"));
    EXPECT_EQ(runs.runs, (Runs{{{'P', true, "Mode", "1"}, kMillion / 2},
                               {{'S', true, "Log", ""}, kMillion / 2}}));
}

TEST(HugeLine, MillionEmptyItemsMatchTheEmptyName) {
    TVeltor v;
    v.ParamWatch = {"", "x"};
    EventRuns runs;
    runs.Attach(v);
    v.Execute_LINE("p" + Repeat(" \"\"", kMillion));
    EXPECT_TRUE(v.FoundParams() == TStringList(kMillion, ""));
    EXPECT_EQ(runs.runs, (Runs{{{'P', true, "", ""}, kMillion}}));
}

// One huge line must not keep its memory for the life of the component.
TEST(HugeLine, ItsRoomIsGivenBackWhenTheNextLineIsShort) {
    TVeltor v;
    // The long word comes first, so that the short line's texts are written where it was.
    std::string line = "p " + std::string(1 << 20, 'b');
    for (int i = 0; i < 2'000'000; ++i)
        line += " a";
    v.Execute_LINE(line);
    ASSERT_EQ(v.FoundParams().size(), 2'000'001u);
    v.Execute_LINE("p Mode=1 c");
    // about twice what the short line needs, above a small floor
    EXPECT_LE(v.ParamString.capacity(), 512u);
    EXPECT_LE(v.FoundParams().capacity(), 512u);
    for (const std::string& text : v.ParamString)
        EXPECT_LE(text.capacity(), 512u);
    for (const std::string& text : v.FoundParams())
        EXPECT_LE(text.capacity(), 512u);
    EXPECT_EQ(v.FoundParams(), (TStringList{"Mode=1", "c"}));
}

TEST(HugeLine, MillionEntriesInOneGroup) {
    TVeltor v;
    v.useProgramParams = false;
    v.ParamString = TStringList(kMillion, "b");
    v.ParamString.front() = "p";
    v.ParamString[1] = "\"-a";
    v.ParamString.back() = "c\"";
    v.SettingsLoaded();
    EXPECT_TRUE(v.FoundParams().empty());
    ASSERT_EQ(v.FoundSwitches().size(), 1u);
    EXPECT_TRUE(v.FoundSwitches()[0] == "a" + Repeat(" b", kMillion - 3) + " c");

    // the same group without its closing quote yields nothing
    v.ParamString.back() = "c";
    v.SettingsLoaded();
    EXPECT_TRUE(v.FoundParams().empty() && v.FoundSwitches().empty());
}

TEST(HugeWatchList, TenThousandNames) {
    TVeltor v;
    for (int n = 0; n < 10'000; ++n)
        v.ParamWatch.push_back("name" + std::to_string(n));
    EventLog log;
    log.Attach(v);
    v.Execute_LINE("p name9999=last NAME0 name5000:mid name10000 x");
    EXPECT_EQ(log.events, (std::vector<Event>{{'P', true, "name9999", "last"},
                                              {'P', false, "name0", ""},
                                              {'P', true, "name5000", "mid"}}));
}

TEST(HugeWatchList, TenThousandNamesThatDifferOnlyInCase) {
    TVeltor v;
    for (int n = 0; n < 10'000; ++n)
        v.SwitchWatch.push_back(n % 2 ? "MODE" : "Mode");
    EventRuns runs;
    runs.Attach(v);
    v.Execute_LINE("p /mode=1 -Mode");
    Runs expected;
    for (int n = 0; n < 10'000; ++n)
        expected.push_back({{'S', false, n % 2 ? "MODE" : "Mode", "1"}, 1});
    for (int n = 0; n < 10'000; ++n)
        expected.push_back({{'S', n % 2 == 0, n % 2 ? "MODE" : "Mode", ""}, 1});
    EXPECT_EQ(runs.runs, expected);
}

struct LongReference {
    std::string name;
    const char* locale;
    std::string character; // repeated 100,000 times
    std::string reference;
};

void PrintTo(const LongReference& c, std::ostream* os) {
    *os << c.name;
}

class ReferenceOfHundredThousandCharacters : public testing::TestWithParam<LongReference> {};

TEST_P(ReferenceOfHundredThousandCharacters, IsCutTo255) {
    const LocaleScope locale(GetParam().locale);
    ASSERT_TRUE(locale.ok());
    TVeltor v;
    v.ParamWatch = {"Mode"};
    EventLog log;
    log.Attach(v);
    v.Execute_LINE("p Mode:" + Repeat(GetParam().character, 100'000));
    EXPECT_EQ(log.events, (std::vector<Event>{{'P', true, "Mode", GetParam().reference}}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReferenceOfHundredThousandCharacters,
    testing::Values(LongReference{"Letters", "C", "r", std::string(255, 'r')},
                    // separators after the first belong to the Reference
                    LongReference{"Separators", "C", "=:", Repeat("=:", 127) + "="},
                    LongReference{"TwoByteCharacters", "C.UTF-8", "é", Repeat("é", 255)},
                    LongReference{"FourByteCharacters", "C.UTF-8", "😀", Repeat("😀", 255)},
                    LongReference{"UndecodableBytes", "C.UTF-8", "\xFF\xC3",
                                  Repeat("\xFF\xC3", 127) + "\xFF"}),
    [](const testing::TestParamInfo<LongReference>& Info) { return Info.param.name; });

TEST(HugeName, OfHundredThousandCharacters) {
    const std::string name(100'000, 'n');
    TVeltor v;
    v.ParamWatch = {name, "n"};
    EventLog log;
    log.Attach(v);
    v.Execute_LINE("p " + name + "=v " + std::string(100'000, 'N') + ":w " + name + "=");
    EXPECT_EQ(log.events, (std::vector<Event>{{'P', true, name, "v"}, {'P', false, name, "w"}}));
}

// A handler that throws, at each of the events of one line: the error reaches the caller as it
// was thrown, the events before it were raised, none after it, and the found lists stay complete.
class ThrowingHandler : public testing::TestWithParam<int> {};

TEST_P(ThrowingHandler, EndsTheEvaluationThere) {
    const int at = GetParam();
    TVeltor v;
    v.ParamWatch = {"Mode", "User"};
    v.SwitchWatch = {"Src", "Log"};
    std::vector<Event> all{{'P', true, "Mode", "1"},
                           {'P', false, "User", ""},
                           {'S', true, "Src", ""},
                           {'S', true, "Log", "x"}};
    EventLog log;
    auto thrower = [&log, at](char kind) {
        return [&log, at, handler = log.Handler(kind)](TVeltor* s, bool c, std::string n,
                                                       std::string r) {
            handler(s, c, std::move(n), std::move(r));
            if (static_cast<int>(log.events.size()) == at + 1)
                throw at; // of no exception class: the component may not rely on one
        };
    };
    v.OnParamMatch = thrower('P');
    v.OnSwitchMatch = thrower('S');
    const std::string line = "p Mode=1 -Src user -Log:x";
    try {
        v.Execute_LINE(line);
        ADD_FAILURE() << "nothing was thrown";
    } catch (int thrown) {
        EXPECT_EQ(thrown, at);
    }
    EXPECT_EQ(log.events, std::vector<Event>(all.begin(), all.begin() + at + 1));
    EXPECT_EQ(v.ParamString, (TStringList{"p", "Mode=1", "-Src", "user", "-Log:x"}));
    EXPECT_EQ(v.FoundParams(), (TStringList{"Mode=1", "user"}));
    EXPECT_EQ(v.FoundSwitches(), (TStringList{"Src", "Log:x"}));

    // the failed evaluation does not count as still running
    log.events.clear();
    log.Attach(v);
    v.Execute_LINE(line);
    EXPECT_EQ(log.events, all);
}

INSTANTIATE_TEST_SUITE_P(AtEachEvent, ThrowingHandler, testing::Range(0, 4));

// Uses of the component that its rules warn about, beyond re-entry and handlers that change lists.
TEST(HostileUse, LineThatIsAViewOfTheComponentsOwnLists) {
    TVeltor v;
    v.ParamWatch = {"b"};
    EventLog log;
    log.Attach(v);
    v.Execute_LINE("\"p b c\" \"a b\"");
    v.Execute_LINE(v.ParamString[0]); // the entry is replaced while it is read
    EXPECT_EQ(v.ParamString, (TStringList{"p", "b", "c"}));
    v.Execute_LINE(v.FoundParams()[0]); // the found list is cleared while it is read
    EXPECT_EQ(v.ParamString, (TStringList{"b"}));
    EXPECT_TRUE(v.FoundParams().empty());
    EXPECT_EQ(log.events, (std::vector<Event>{{'P', true, "b", ""}}));
}

TEST(HostileUse, HandlerThatGrowsTheWatchListDoesNotMakeTheWalkLonger) {
    TVeltor v;
    v.ParamWatch = {"a"};
    int calls = 0;
    v.OnParamMatch = [&calls](TVeltor* Sender, bool, const std::string&, const std::string&) {
        ++calls;
        Sender->ParamWatch.insert(Sender->ParamWatch.end(), 1000, "a");
    };
    v.Execute_LINE("p a a");
    EXPECT_EQ(calls, 2);
}

TEST(HostileUse, HandlerMayEvaluateAnotherComponentButNotBeReenteredThroughIt) {
    TVeltor outer, inner;
    outer.ParamWatch = {"go"};
    inner.ParamWatch = {"x"};
    EventLog innerLog;
    inner.OnParamMatch = innerLog.Handler('P');
    bool refused = false;
    inner.OnSwitchMatch = [&](TVeltor*, bool, const std::string&, const std::string&) {
        try {
            outer.Execute_LINE("q");
        } catch (const std::logic_error&) {
            refused = true;
        }
    };
    inner.SwitchWatch = {"back"};
    outer.OnParamMatch = [&](TVeltor*, bool, const std::string&, const std::string& Reference) {
        inner.Execute_LINE("q x=" + Reference + " -back");
    };
    outer.Execute_LINE("p go=1 go:2");
    EXPECT_EQ(innerLog.events, (std::vector<Event>{{'P', true, "x", "1"}, {'P', true, "x", "2"}}));
    EXPECT_TRUE(refused);
    EXPECT_EQ(outer.ParamString, (TStringList{"p", "go=1", "go:2"}));
    EXPECT_EQ(inner.FoundParams(), (TStringList{"x=2"}));
}

} // namespace

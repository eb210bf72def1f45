// SPDX-License-Identifier: MIT
#include <watcher/Veltor.h>

#include "EventLog.h"
#include "WindowWatchLists.h"
#include "cases/CaseInItsLocale.h"
#include "cases/RuleCases.h"

#include <gtest/gtest.h>

#include <clocale>
#include <locale.h>
#include <memory>
#include <stdexcept>
#include <string>

using watcher::TComponent;
using watcher::TStringList;
using watcher::TVeltor;

namespace {

// The watch lists of the demonstration window.
void WatchLikeTheWindow(TVeltor& v) {
    v.ParamWatch = window::kParamWatch;
    v.SwitchWatch = window::kSwitchWatch;
}

using rule_cases::LineCase;

class LineRules : public CaseInItsLocale<LineCase> {};

TEST_P(LineRules, GiveTheirOutcome) {
    const LineCase& c = GetParam();
    TVeltor v;
    v.ParamWatch = c.paramWatch;
    v.SwitchWatch = c.switchWatch;
    EventLog log;
    log.Attach(v);
    if (!c.paramEvent)
        v.OnParamMatch = nullptr;
    if (!c.switchEvent)
        v.OnSwitchMatch = nullptr;
    v.Execute_LINE(c.line);
    EXPECT_EQ(v.ParamString, c.entries);
    EXPECT_EQ(v.FoundParams(), c.params);
    EXPECT_EQ(v.FoundSwitches(), c.switches);
    EXPECT_EQ(log.events, c.events);
    EXPECT_FALSE(log.otherSender);
}

INSTANTIATE_TEST_SUITE_P(SampleLines, LineRules, testing::ValuesIn(rule_cases::SampleLines()),
                         rule_cases::ByName());
INSTANTIATE_TEST_SUITE_P(HostileLines, LineRules, testing::ValuesIn(rule_cases::HostileLines()),
                         rule_cases::ByName());

TEST(TVeltor, StartsEmptyAndEvaluatesNothing) {
    TVeltor v;
    EXPECT_TRUE(v.useProgramParams);
    EXPECT_FALSE(v.OnParamMatch);
    EXPECT_FALSE(v.OnSwitchMatch);
    EXPECT_TRUE(v.ParamWatch.empty() && v.SwitchWatch.empty() && v.ParamString.empty());
    EXPECT_TRUE(v.FoundParams().empty() && v.FoundSwitches().empty());
}

TEST(TVeltor, ExecuteLineTurnsOffProgramParamsAndForgetsEarlierResults) {
    TVeltor v;
    v.ParamWatch = {"a"};
    EventLog log;
    log.Attach(v);
    v.Execute_LINE("p a -s \"x y\"");
    EXPECT_FALSE(v.useProgramParams);
    v.Execute_LINE("q b");
    EXPECT_FALSE(v.useProgramParams);
    EXPECT_EQ(v.ParamString, (TStringList{"q", "b"}));
    EXPECT_EQ(v.FoundParams(), (TStringList{"b"}));
    EXPECT_TRUE(v.FoundSwitches().empty());
    EXPECT_EQ(log.events, (std::vector<Event>{{'P', true, "a", ""}}));
}

TEST(TVeltor, LeavesTheCallersTextAlone) {
    TVeltor v;
    const std::string line = "\"prog name\" \"x y\"";
    v.Execute_LINE(line);
    EXPECT_EQ(line, "\"prog name\" \"x y\"");
    EXPECT_EQ(v.ParamString, (TStringList{"prog name", "x y"}));
}

TEST(TVeltor, StoredParamStringIsEvaluatedWhenProgramParamsAreOff) {
    TVeltor v;
    WatchLikeTheWindow(v);
    EventLog log;
    log.Attach(v);
    v.ParamString = {"\"C:\\Program Files\\demo.exe\"", "Mode=Quest", "\"/Src:A", "B\""};
    v.useProgramParams = false;
    v.SettingsLoaded();
    EXPECT_EQ(v.FoundParams(), (TStringList{"Mode=Quest"}));
    EXPECT_EQ(v.FoundSwitches(), (TStringList{"Src:A B"}));
    EXPECT_EQ(log.events,
              (std::vector<Event>{{'P', true, "Mode", "Quest"}, {'S', true, "Src", "A B"}}));
}

TEST(TComponent, OwnerReleasesWhatItOwnsAndLosesWhatIsDestroyedFirst) {
    auto owner = std::make_unique<TComponent>();
    auto* first = new TVeltor(owner.get());
    auto* second = new TVeltor(owner.get());
    auto* grandchild = new TComponent(second);
    EXPECT_EQ(first->Owner(), owner.get());
    EXPECT_EQ(owner->Components(), (std::vector<TComponent*>{first, second}));
    EXPECT_EQ(second->Components(), (std::vector<TComponent*>{grandchild}));
    delete first;
    EXPECT_EQ(owner->Components(), (std::vector<TComponent*>{second}));
    owner.reset(); // releases second and its grandchild; the leak checks of the sanitizer build see
}

// A handler may only read the component that raised its event.
class Misuse : public testing::Test {
protected:
    void SetUp() override {
        WatchLikeTheWindow(v);
        log.Attach(v);
    }
    TVeltor v;
    EventLog log;
    const std::string line = "p Mode=1 User=2 -Src -Log";
};

TEST_F(Misuse, ReentryIsRefusedAndTheEvaluationGoesOn) {
    int refused = 0;
    v.OnParamMatch = [&](TVeltor* Sender, bool, std::string, std::string) {
        try {
            Sender->Execute_LINE("other line");
        } catch (const std::logic_error&) {
            ++refused;
        }
        try {
            Sender->SettingsLoaded();
        } catch (const std::logic_error&) {
            ++refused;
        }
    };
    v.Execute_LINE(line);
    EXPECT_EQ(refused, 4);
    EXPECT_EQ(v.ParamString, (TStringList{"p", "Mode=1", "User=2", "-Src", "-Log"}));
    EXPECT_EQ(v.FoundParams(), (TStringList{"Mode=1", "User=2"}));
    EXPECT_EQ(log.events.size(), 2u); // both switches
}

TEST_F(Misuse, ErrorFromAHandlerEndsTheEvaluationAndLeavesTheComponentUsable) {
    v.OnParamMatch = [](TVeltor*, bool, std::string, std::string) {
        throw std::runtime_error("handler failed");
    };
    EXPECT_THROW(v.Execute_LINE(line), std::runtime_error);
    EXPECT_TRUE(log.events.empty()); // the switch walk never ran
    EXPECT_EQ(v.FoundParams(), (TStringList{"Mode=1", "User=2"}));
    EXPECT_EQ(v.FoundSwitches(), (TStringList{"Src", "Log"}));

    v.OnParamMatch = [&](TVeltor* Sender, bool, std::string, std::string) {
        Sender->Execute_LINE("again");
    };
    EXPECT_THROW(v.Execute_LINE(line), std::logic_error);
    v.OnParamMatch = nullptr;
    v.Execute_LINE(line);
    EXPECT_EQ(log.events, (std::vector<Event>{{'S', true, "Src", ""}, {'S', true, "Log", ""}}));
}

TEST_F(Misuse, HandlerThatChangesTheListsCannotBreakTheWalk) {
    std::vector<std::string> names;
    v.OnParamMatch = [&](TVeltor* Sender, bool, std::string Name, std::string) {
        names.push_back(Name);
        Sender->ParamWatch.clear();
        Sender->ParamWatch.shrink_to_fit();
        Sender->ParamString = {};
        Sender->OnParamMatch = nullptr; // the running walk keeps the handler it started with
    };
    v.OnSwitchMatch = [&](TVeltor* Sender, bool, std::string Name, std::string) {
        names.push_back(Name);
        Sender->SwitchWatch = {std::string(1000, 'x')};
    };
    v.Execute_LINE("p Mode=1 User=2 Mode=3 -Src -Log");
    // matches were taken against the names as the walk found them
    EXPECT_EQ(names, (std::vector<std::string>{"Mode", "User", "Mode", "Src", "Log"}));
}

// The component keeps what it prepares from the watch lists and the locale between evaluations;
// whatever changes in between is seen by the next evaluation.
class LaterEvaluation : public testing::Test {
protected:
    void SetUp() override { log.Attach(v); }
    void TearDown() override {
        uselocale(LC_GLOBAL_LOCALE);
        std::setlocale(LC_CTYPE, saved.c_str());
    }
    std::vector<Event> Evaluate(const std::string& Line) {
        log.events.clear();
        v.Execute_LINE(Line);
        return log.events;
    }
    TVeltor v;
    EventLog log;
    std::string saved = std::setlocale(LC_CTYPE, nullptr);
};

TEST_F(LaterEvaluation, SeesWatchNamesChangedInPlace) {
    v.ParamWatch = {"Mode", "User"};
    EXPECT_EQ(Evaluate("p mode=1 user"),
              (std::vector<Event>{{'P', false, "Mode", "1"}, {'P', false, "User", ""}}));
    v.ParamWatch[0] = "mode"; // same size, same upper case
    v.ParamWatch[1] = "Usex";
    EXPECT_EQ(Evaluate("p mode=1 user"), (std::vector<Event>{{'P', true, "mode", "1"}}));
    v.ParamWatch.push_back("USER");
    EXPECT_EQ(Evaluate("p mode=1 user"),
              (std::vector<Event>{{'P', true, "mode", "1"}, {'P', false, "USER", ""}}));
}

TEST_F(LaterEvaluation, SeesALocaleSetBySetlocale) {
    v.ParamWatch = {"é"};
    ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
    EXPECT_EQ(Evaluate("p É=1"), (std::vector<Event>{{'P', false, "é", "1"}}));
    ASSERT_NE(std::setlocale(LC_CTYPE, "C"), nullptr);
    EXPECT_TRUE(Evaluate("p É=1").empty()); // bytes above 0x7F stand for themselves
    ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
    EXPECT_EQ(Evaluate("p É=1"), (std::vector<Event>{{'P', false, "é", "1"}}));
}

// The locale is read once per evaluation for both lists; a list left unmatched while the locale
// changed sees the change when it is matched again. A list kept prepared in the C locale would
// miss the match in UTF-8.
TEST_F(LaterEvaluation, SeesALocaleChangedWhileAListWasNotMatched) {
    v.ParamWatch = {"é"};
    v.SwitchWatch = {"é"};
    const struct {
        const char* locale;
        bool params;
        bool switches;
        std::vector<Event> events;
    } steps[] = {
        {"C", true, true, {}},
        {"C.UTF-8", false, true, {{'S', false, "é", ""}}},
        {"C", false, true, {}},
        {"C.UTF-8", true, false, {{'P', false, "é", "1"}}},
        {"C.UTF-8", true, true, {{'P', false, "é", "1"}, {'S', false, "é", ""}}},
    };
    for (const auto& step : steps) {
        ASSERT_NE(std::setlocale(LC_CTYPE, step.locale), nullptr) << step.locale;
        v.OnParamMatch = step.params ? log.Handler('P') : nullptr;
        v.OnSwitchMatch = step.switches ? log.Handler('S') : nullptr;
        EXPECT_EQ(Evaluate("p É=1 -É"), step.events)
            << step.locale << " params " << step.params << " switches " << step.switches;
    }
}

TEST_F(LaterEvaluation, SeesALocaleSetForTheThreadByUselocale) {
    v.ParamWatch = {"é"};
    ASSERT_NE(std::setlocale(LC_CTYPE, "C"), nullptr);
    EXPECT_TRUE(Evaluate("p É").empty());
    const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
    ASSERT_NE(utf8, nullptr);
    uselocale(utf8);
    EXPECT_EQ(Evaluate("p É"), (std::vector<Event>{{'P', false, "é", ""}}));
    uselocale(LC_GLOBAL_LOCALE);
    EXPECT_TRUE(Evaluate("p É").empty());
    freelocale(utf8);
}

TEST_F(LaterEvaluation, SeesWhatAHandlerChangedButTheRunningEvaluationDoesNot) {
    v.ParamWatch = {"Mode"};
    v.SwitchWatch = {"Src"};
    std::vector<Event> later;
    v.OnParamMatch = [&](TVeltor* Sender, bool, std::string, std::string) {
        Sender->SwitchWatch = {"Log"};
        Sender->OnSwitchMatch = [&later](TVeltor*, bool CaseMatch, std::string Name,
                                         std::string Reference) {
            later.push_back({'S', CaseMatch, Name, Reference});
        };
    };
    EXPECT_EQ(Evaluate("p Mode -Src -Log"), (std::vector<Event>{{'S', true, "Src", ""}}));
    EXPECT_TRUE(later.empty());
    v.OnParamMatch = nullptr;
    v.Execute_LINE("p Mode -Src -Log");
    EXPECT_EQ(later, (std::vector<Event>{{'S', true, "Log", ""}}));
}

} // namespace

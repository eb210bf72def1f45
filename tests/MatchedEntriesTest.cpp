// SPDX-License-Identifier: MIT
#include <watcher/Veltor.h>

#include "EventLog.h"
#include "cases/RuleCases.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using watcher::TEntrySpan;
using watcher::TStringList;
using watcher::TVeltor;

namespace {

ItemSpan Copied(TEntrySpan Span) {
    return {Span.first, Span.last};
}

// Each event with the entries its handler was told its item came from.
struct SpanLog {
    std::vector<Event> events;
    std::vector<ItemSpan> spans;

    void Attach(TVeltor& V) {
        const auto handler = [this](char Kind) {
            return [this, Kind](TVeltor* Sender, bool CaseMatch, std::string Name,
                                std::string Reference) {
                events.push_back({Kind, CaseMatch, std::move(Name), std::move(Reference)});
                spans.push_back(Copied(Sender->MatchedEntries()));
            };
        };
        V.OnParamMatch = handler('P');
        V.OnSwitchMatch = handler('S');
    }
};

// Every found item of the classifying table is watched for by its own text, which it matches
// exactly: its events come one item after the other, so the spans they are told, with repeats
// next to each other taken as one, are the items' spans in order.
class MatchedEntriesOfEachItem : public testing::TestWithParam<rule_cases::ClassifyCase> {};

std::vector<ItemSpan> ItemsOf(char Kind, const SpanLog& Log) {
    std::vector<ItemSpan> items;
    for (std::size_t e = 0; e < Log.events.size(); ++e) {
        if (Log.events[e].kind == Kind && (items.empty() || items.back() != Log.spans[e]))
            items.push_back(Log.spans[e]);
    }
    return items;
}

TEST_P(MatchedEntriesOfEachItem, AreWhereTheItemLies) {
    const rule_cases::ClassifyCase& c = GetParam();
    TVeltor v;
    v.useProgramParams = false;
    v.ParamString = {"-program"};
    v.ParamString.insert(v.ParamString.end(), c.entries.begin(), c.entries.end());
    v.ParamWatch = c.params;
    v.SwitchWatch = c.switches;
    SpanLog log;
    log.Attach(v);
    v.SettingsLoaded();
    EXPECT_EQ(ItemsOf('P', log), c.paramEntries);
    EXPECT_EQ(ItemsOf('S', log), c.switchEntries);
}

INSTANTIATE_TEST_SUITE_P(EntryClassifier, MatchedEntriesOfEachItem,
                         testing::ValuesIn(rule_cases::ClassifyCases()), rule_cases::ByName());

TEST(MatchedEntries, OfALineAndOfEachMatchOfAnItem) {
    TVeltor v;
    v.ParamWatch = {"Password", "password", "Mode"};
    v.SwitchWatch = {"Src", "Log"};
    SpanLog log;
    log.Attach(v);
    v.Execute_LINE("backup -Log \"Password=two words\" Mode=1 x /src:a -log");
    EXPECT_EQ(log.events, (std::vector<Event>{{'P', true, "Password", "two words"},
                                              {'P', false, "password", "two words"},
                                              {'P', true, "Mode", "1"},
                                              {'S', true, "Log", ""},
                                              {'S', false, "Src", "a"},
                                              {'S', false, "Log", ""}}));
    EXPECT_EQ(log.spans, (std::vector<ItemSpan>{{2, 2}, {2, 2}, {3, 3}, {1, 1}, {5, 5}, {6, 6}}));
}

// A handler that asks only now and then, or twice, is told the same as one that always asks.
TEST(MatchedEntries, AskedForSomeEventsOnlyOrTwice) {
    TVeltor v;
    v.useProgramParams = false;
    v.ParamString = {"p", "\"a=1", "b\"", "a=2", "\"-a:c", "d\"", "a=3", "-a"};
    v.ParamWatch = {"a"};
    v.SwitchWatch = {"a"};
    std::vector<ItemSpan> spans;
    int events = 0;
    const auto handler = [&](TVeltor* Sender, bool, std::string, std::string) {
        if (++events % 2 == 1) {
            spans.push_back(Copied(Sender->MatchedEntries()));
            spans.push_back(Copied(Sender->MatchedEntries()));
        }
    };
    v.OnParamMatch = handler;
    v.OnSwitchMatch = handler;
    v.SettingsLoaded();
    EXPECT_EQ(events, 5);
    EXPECT_EQ(spans, (std::vector<ItemSpan>{{1, 2}, {1, 2}, {6, 6}, {6, 6}, {7, 7}, {7, 7}}));
}

TEST(MatchedEntries, AreRefusedOutsideAHandler) {
    TVeltor v;
    EXPECT_THROW(v.MatchedEntries(), std::logic_error);
    v.ParamWatch = {"a"};
    TVeltor other;
    other.ParamWatch = {"b"};
    bool refusedToTheOther = false;
    v.OnParamMatch = [&](TVeltor*, bool, std::string, std::string) {
        // Another component evaluating from this handler is asked from outside its own handlers.
        other.OnParamMatch = [](TVeltor*, bool, std::string, std::string) {};
        other.Execute_LINE("p c");
        try {
            other.MatchedEntries();
        } catch (const std::logic_error&) {
            refusedToTheOther = true;
        }
    };
    v.Execute_LINE("p a");
    EXPECT_TRUE(refusedToTheOther);
    EXPECT_THROW(v.MatchedEntries(), std::logic_error);

    v.OnParamMatch = [](TVeltor*, bool, std::string, std::string) {
        throw std::runtime_error("handler failed");
    };
    EXPECT_THROW(v.Execute_LINE("p a"), std::runtime_error);
    EXPECT_THROW(v.MatchedEntries(), std::logic_error);
}

TEST(MatchedEntries, RefusedWhenAHandlerTookTheItemOutOfParamString) {
    TVeltor v;
    v.ParamWatch = {"a"};
    int refused = 0;
    v.OnParamMatch = [&refused](TVeltor* Sender, bool, std::string, std::string) {
        Sender->ParamString.resize(1);
        try {
            Sender->MatchedEntries();
        } catch (const std::logic_error&) {
            ++refused;
        }
    };
    v.Execute_LINE("p x a A");
    EXPECT_EQ(refused, 2);
}

} // namespace

// SPDX-License-Identifier: MIT
#include "MatchOnce.h"

#include "EventLog.h"
#include "cases/CaseInItsLocale.h"
#include "cases/RuleCases.h"

#include <gtest/gtest.h>

#include <string>

using watcher::TStringList;

namespace {

using rule_cases::MatchCase;

class MatchModeRules : public CaseInItsLocale<MatchCase> {};

TEST_P(MatchModeRules, RaisesEvent) {
    const MatchCase& c = GetParam();
    EventLog log;
    MatchOnce({c.item}, {c.watched}, log.Handler('P'));
    EXPECT_EQ(log.events, c.event ? std::vector<Event>{*c.event} : std::vector<Event>{});
}

INSTANTIATE_TEST_SUITE_P(Cases, MatchModeRules, testing::ValuesIn(rule_cases::MatchCases()));

TEST(MatchWatch, EachWatchedNameMatchesOnItsOwn) {
    EventLog log;
    MatchOnce({"to=D"}, {"TO", "To", "x"}, log.Handler('P'));
    EXPECT_EQ(log.events, (std::vector<Event>{{'P', false, "TO", "D"}, {'P', false, "To", "D"}}));
}

TEST(MatchWatch, WalksFoundItemsThenNames) {
    EventLog log;
    MatchOnce({"Mode=Asc", "b", "mode=Quest", "Mode=Asc"}, {"b", "Mode", "Mode"}, log.Handler('P'));
    EXPECT_EQ(log.events, (std::vector<Event>{{'P', true, "Mode", "Asc"},
                                              {'P', true, "Mode", "Asc"},
                                              {'P', true, "b", ""},
                                              {'P', false, "Mode", "Quest"},
                                              {'P', false, "Mode", "Quest"},
                                              {'P', true, "Mode", "Asc"},
                                              {'P', true, "Mode", "Asc"}}));
}

// An item's names are found by different stretches of it (the whole item, the head before each
// separator); their events still come in watch-list order.
TEST(MatchWatch, NamesFoundByDifferentStretchesKeepWatchListOrder) {
    EventLog log;
    MatchOnce({"a=b=c", "x:y"}, {"a=b", "X", "x:y", "A", "a=B", "A"}, log.Handler('P'));
    EXPECT_EQ(log.events, (std::vector<Event>{{'P', true, "a=b", "c"},
                                              {'P', false, "A", "b=c"},
                                              {'P', false, "a=B", "c"},
                                              {'P', false, "A", "b=c"},
                                              {'P', false, "X", "y"},
                                              {'P', true, "x:y", ""}}));
}

TEST(MatchWatch, KeepsNoCopyOfAHugeItem) {
    // An item that several names may match is matched on a copy while their handlers run.
    watcher::PreparedWatch prepared;
    prepared.Prepare({"Mode", "MODE"});
    watcher::WalkRoom room;
    EventLog log;
    watcher::MatchWatch(nullptr, {"Mode=" + std::string(1 << 20, 'x')}, prepared, room,
                        log.Handler('P'));
    EXPECT_EQ(log.events.size(), 2u);
    EXPECT_LE(room.itemCopy.capacity(), 4096u);
}

TEST(MatchWatch, EmptyListsRaiseNothing) {
    EventLog log;
    MatchOnce({"Mode"}, {}, log.Handler('P'));
    MatchOnce({}, {"Mode"}, log.Handler('P'));
    EXPECT_TRUE(log.events.empty());
}

TEST(MatchWatch, EmptyNameMatchesOnlyEmptyItemOrASeparatorWithReference) {
    EventLog log;
    MatchOnce({"", "=", "=x", ":y", "z"}, {""}, log.Handler('P'));
    EXPECT_EQ(log.events, (std::vector<Event>{
                              {'P', true, "", ""}, {'P', true, "", "x"}, {'P', true, "", "y"}}));
}

} // namespace

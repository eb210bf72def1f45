// SPDX-License-Identifier: MIT
#include "MatchOnce.h"

#include "EventLog.h"
#include "cases/CaseInItsLocale.h"
#include "cases/RuleCases.h"

#include <gtest/gtest.h>

#include <cstdint>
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

// Two stretches of one item whose 64-bit hashes are the same, as the index hashes them: "K" and
// "K=JDFP...", found once by a search for a string that FNV-1a brings back to the hash of "K"
// (a collision search meeting in the middle, forward from "K=" and backward from "K"). Each name
// is found by the stretch of its own length, once.
TEST(MatchWatch, StretchesWhoseHashesCollideGiveEachNameOnce) {
    const std::string shorter = "K";
    const std::string longer = "K=JDFPBECNENDHCJGGGLEBCMBADIPMKICG";
    const auto hash = [](const std::string& Text) {
        std::uint64_t h = watcher::PreparedWatch::Key::kFnvOffsetBasis;
        for (const char c : Text)
            h = watcher::PreparedWatch::Key::Mix(h, static_cast<unsigned char>(c));
        return h;
    };
    ASSERT_EQ(hash(shorter), hash(longer));
    EventLog log;
    MatchOnce({longer}, {shorter, longer}, log.Handler('P'));
    EXPECT_EQ(log.events, (std::vector<Event>{{'P', true, shorter, longer.substr(2)},
                                              {'P', true, longer, ""}}));
}

// Reading an item's head ends where no longer name can follow; what the rule looks at must still
// be read: names that begin alike or hold separators, names longer than the places tested as an
// item is read, and characters whose codes share their lowest bits with a separator's ('}' and
// '=') or with the mark of a byte that is no character of its own ('?').
struct ReadingCase {
    std::string label;
    TStringList names;
    std::string item;
    std::vector<Event> events;
};

void PrintTo(const ReadingCase& c, std::ostream* os) {
    *os << c.label;
}

class ReadingAsFarAsTheRuleLooks : public testing::TestWithParam<ReadingCase> {};

TEST_P(ReadingAsFarAsTheRuleLooks, RaisesEvents) {
    EventLog log;
    MatchOnce({GetParam().item}, GetParam().names, log.Handler('P'));
    EXPECT_EQ(log.events, GetParam().events) << "found item: [" << GetParam().item << "]";
}

const std::string k64(64, 'a');

INSTANTIATE_TEST_SUITE_P(
    Cases, ReadingAsFarAsTheRuleLooks,
    testing::Values(
        ReadingCase{"NamesThatBeginAlike",
                    {"Mode", "Modest", "to", "top"},
                    "modest=1",
                    {{'P', false, "Modest", "1"}}},
        ReadingCase{"ANameThatIsAnotherWithASeparator",
                    {"ab=c", "ab"},
                    "ab=c=d",
                    {{'P', true, "ab=c", "d"}, {'P', true, "ab", "c=d"}}},
        ReadingCase{"SeparatorsAtTwoPlaces", {"a:b=c"}, "A:B=C=d", {{'P', false, "a:b=c", "d"}}},
        ReadingCase{
            "ACharacterThatSharesTheBitsOfEquals", {"a}b"}, "A}B:x", {{'P', false, "a}b", "x"}}},
        ReadingCase{"ACharacterThatSharesTheBitsOfAByteOfSeveral",
                    {"x?y"},
                    "X?Y=1",
                    {{'P', false, "x?y", "1"}}},
        ReadingCase{"ANameLongerThanThePlacesTested",
                    {k64 + "bcdef"},
                    k64 + "BCDEF=z",
                    {{'P', false, k64 + "bcdef", "z"}}},
        ReadingCase{"ANameThatDiffersPastThePlacesTested", {k64 + "bcdef"}, k64 + "bcdeX=z", {}},
        ReadingCase{"ASeparatorThatNoNameHasThere", {"Mode"}, "Mod=e", {}},
        ReadingCase{"ACharacterOfSeveralBytesInTheMiddle",
                    {"naïve"},
                    "naïve:x",
                    {{'P', true, "naïve", "x"}}}));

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

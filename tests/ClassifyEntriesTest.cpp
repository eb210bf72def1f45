// SPDX-License-Identifier: MIT
#include "ClassifyEntries.h"

#include <gtest/gtest.h>

#include <string>

using watcher::TStringList;

namespace {

struct ClassifyCase {
    std::string name;
    TStringList entries; // after the program entry
    TStringList params;
    TStringList switches;
};

class ClassifyRules : public testing::TestWithParam<ClassifyCase> {};

TEST_P(ClassifyRules, SortsItems) {
    TStringList entries{"program.exe"};
    entries.insert(entries.end(), GetParam().entries.begin(), GetParam().entries.end());
    TStringList params, switches;
    watcher::ClassifyEntries(entries, params, switches);
    EXPECT_EQ(params, GetParam().params);
    EXPECT_EQ(switches, GetParam().switches);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ClassifyRules,
    testing::Values(
        ClassifyCase{"PrefixMakesASwitch",
                     {"Mode=Quest", "/Src:As.Pas", "-Log", "Quest"},
                     {"Mode=Quest", "Quest"},
                     {"Src:As.Pas", "Log"}},
        ClassifyCase{"GroupJoinsWithBlanks", {"\"DO", "IT", "ALL\""}, {"DO IT ALL"}, {}},
        ClassifyCase{"EnclosedEntryIsOneItem",
                     {"\"DO IT ALL\"", "Mode=Quest"},
                     {"DO IT ALL", "Mode=Quest"},
                     {}},
        ClassifyCase{"LoneQuoteClosesWithABlank", {"\"a", "\"", "b"}, {"a ", "b"}, {}},
        ClassifyCase{"GroupStartingWithPrefixIsASwitch", {"\"-x", "y\""}, {}, {"x y"}},
        ClassifyCase{"OnlyTheFirstCharacterIsAPrefix", {"", "-", "/", "--x"}, {""}, {"", "", "-x"}},
        ClassifyCase{"UnclosedGroupIsDropped", {"a", "-b", "\"c", "d"}, {"a"}, {"b"}},
        ClassifyCase{"NothingAfterTheProgram", {}, {}, {}},
        ClassifyCase{"QuoteInsideAGroupStays", {"\"a", "\"b\""}, {"a \"b"}, {}},
        ClassifyCase{"TrailingQuoteOutsideAGroupStays", {"a\""}, {"a\""}, {}},
        ClassifyCase{"LoneQuoteOpensAGroup", {"\"", "b\""}, {" b"}, {}},
        ClassifyCase{"EmptyEntryInAGroupAddsABlank", {"\"a", "", "b\""}, {"a  b"}, {}},
        ClassifyCase{"EnclosedEmptyIsAnEmptyParameter", {"\"\""}, {""}, {}}),
    [](const testing::TestParamInfo<ClassifyCase>& info) { return info.param.name; });

TEST(ClassifyEntries, NeverClassifiesTheProgramEntryAndReplacesEarlierItems) {
    // A program entry that were classified would add a switch, or open a group swallowing "item".
    for (const std::string program : {"-program", "/only", "\"x", "\"", "plain"}) {
        TStringList params{"earlier"}, switches{"earlier", "too"};
        watcher::ClassifyEntries({program, "item"}, params, switches);
        EXPECT_EQ(params, TStringList{"item"}) << "program entry: [" << program << "]";
        EXPECT_TRUE(switches.empty()) << "program entry: [" << program << "]";
    }
}

} // namespace

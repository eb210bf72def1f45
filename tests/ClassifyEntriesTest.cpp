// SPDX-License-Identifier: MIT
#include "ClassifyEntries.h"

#include "cases/RuleCases.h"

#include <gtest/gtest.h>

#include <string>

using watcher::TStringList;

namespace {

using rule_cases::ClassifyCase;

class ClassifyRules : public testing::TestWithParam<ClassifyCase> {};

TEST_P(ClassifyRules, SortsItems) {
    TStringList entries{"program.exe"};
    entries.insert(entries.end(), GetParam().entries.begin(), GetParam().entries.end());
    TStringList params, switches;
    watcher::ClassifyEntries(entries, params, switches);
    EXPECT_EQ(params, GetParam().params);
    EXPECT_EQ(switches, GetParam().switches);
}

INSTANTIATE_TEST_SUITE_P(Cases, ClassifyRules, testing::ValuesIn(rule_cases::ClassifyCases()),
                         rule_cases::ByName());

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

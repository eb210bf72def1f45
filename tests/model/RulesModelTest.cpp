// SPDX-License-Identifier: MIT
// The plain statement of the rules that the fuzzer holds the component against is checked here on
// its own, against the cases the rules single out, the very tables the component's tests run: a
// fault in it would otherwise pass for the component's.
#include "RulesModel.h"

#include "../cases/CaseInItsLocale.h"
#include "../cases/RuleCases.h"

#include <gtest/gtest.h>

namespace {

using rule_cases::ClassifyCase;
using rule_cases::LineCase;
using rule_cases::MatchCase;
using rule_cases::OptionCase;
using rule_cases::SplitCase;

class ModelSplits : public testing::TestWithParam<SplitCase> {};

TEST_P(ModelSplits, LineIntoEntries) {
    EXPECT_EQ(rules::SplitLine(GetParam().line), GetParam().entries);
}

INSTANTIATE_TEST_SUITE_P(LineSplitter, ModelSplits, testing::ValuesIn(rule_cases::SplitCases()));

class ModelClassifies : public testing::TestWithParam<ClassifyCase> {};

TEST_P(ModelClassifies, EntriesIntoItems) {
    rules::Texts entries{"-program"};
    entries.insert(entries.end(), GetParam().entries.begin(), GetParam().entries.end());
    const rules::Found found = rules::ClassifyEntries(entries);
    EXPECT_EQ(found.params, GetParam().params);
    EXPECT_EQ(found.switches, GetParam().switches);
    EXPECT_EQ(found.paramEntries, GetParam().paramEntries);
    EXPECT_EQ(found.switchEntries, GetParam().switchEntries);
}

INSTANTIATE_TEST_SUITE_P(EntryClassifier, ModelClassifies,
                         testing::ValuesIn(rule_cases::ClassifyCases()), rule_cases::ByName());

class ModelMatches : public CaseInItsLocale<MatchCase> {};

TEST_P(ModelMatches, PairGivesEvent) {
    const MatchCase& c = GetParam();
    EXPECT_EQ(rules::MatchEntry('P', c.watched, c.item), c.event);
}

INSTANTIATE_TEST_SUITE_P(WatchMatching, ModelMatches, testing::ValuesIn(rule_cases::MatchCases()));

class ModelOptions : public CaseInItsLocale<OptionCase> {};

TEST_P(ModelOptions, EntriesGiveOptions) {
    EXPECT_EQ(rules::MatchOptions(GetParam().entries, GetParam().watched), GetParam().found);
}

INSTANTIATE_TEST_SUITE_P(GnuOptions, ModelOptions, testing::ValuesIn(rule_cases::OptionCases()),
                         rule_cases::ByName());

class ModelEvaluates : public CaseInItsLocale<LineCase> {};

TEST_P(ModelEvaluates, Line) {
    const LineCase& c = GetParam();
    const rules::Watching watch{c.paramWatch, c.switchWatch, c.paramEvent, c.switchEvent};
    EXPECT_EQ(rules::ExecuteLine(c.line, watch),
              (rules::Outcome{c.entries, c.params, c.switches, c.events}));
}

INSTANTIATE_TEST_SUITE_P(SampleLines, ModelEvaluates, testing::ValuesIn(rule_cases::SampleLines()),
                         rule_cases::ByName());
INSTANTIATE_TEST_SUITE_P(HostileLines, ModelEvaluates,
                         testing::ValuesIn(rule_cases::HostileLines()), rule_cases::ByName());

} // namespace

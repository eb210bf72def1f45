// SPDX-License-Identifier: MIT
#include "SplitLine.h"

#include "cases/RuleCases.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

using watcher::TStringList;

namespace {

using rule_cases::SplitCase;

class SplitLineRules : public testing::TestWithParam<SplitCase> {};

// Texts left over from before, long and short, are written over in place.
TStringList LeftOver() {
    return {"left over from before", "l", "", "left over", "left over from before and before"};
}

TEST_P(SplitLineRules, GivesEntries) {
    TStringList entries = LeftOver();
    watcher::SplitLine(GetParam().line, entries);
    EXPECT_EQ(entries, GetParam().entries) << "line: [" << GetParam().line << "]";
}

INSTANTIATE_TEST_SUITE_P(Cases, SplitLineRules, testing::ValuesIn(rule_cases::SplitCases()));

// Short words are copied in pieces of fixed size where the line goes on far enough; a line that
// ends soon after a word's start must still be read only up to its end (AddressSanitizer sees a
// byte beyond it, since the line fills its buffer exactly).
TEST(SplitLine, ReadsNothingPastTheLine) {
    for (std::size_t length = 1; length <= 20; ++length) {
        for (const std::string& last :
             {std::string(length, 'w'), '"' + std::string(length, 'q') + '"'}) {
            const std::string text = "p " + last;
            const auto buffer = std::make_unique<char[]>(text.size());
            std::copy(text.begin(), text.end(), buffer.get());
            TStringList entries = LeftOver();
            watcher::SplitLine({buffer.get(), text.size()}, entries);
            const std::string word = last.front() == '"' ? last.substr(1, length) : last;
            EXPECT_EQ(entries, (TStringList{"p", word})) << "line: [" << text << "]";
        }
    }
}

TEST(SplitLine, AcceptsAViewOfTheListItReplaces) {
    TStringList entries{"one two \"three four\""};
    watcher::SplitLine(entries[0], entries);
    EXPECT_EQ(entries, (TStringList{"one", "two", "three four"}));
}

} // namespace

namespace {

// Lines are scanned in blocks; words and quoted stretches that cross from one block into the next
// must come out whole, whatever the offset.
TEST(SplitLine, WordsAndQuotesCrossBlocks) {
    for (const std::string& word :
         {std::string("ab\"c d\"e"), std::string("\"x \t y\""), std::string(70, 'w'),
          std::string("\"") + std::string(130, ' ') + "\""}) {
        std::string line;
        for (int i = 0; i < 50; ++i)
            line += word + (i % 3 == 0 ? " \t " : " ");
        TStringList entries;
        watcher::SplitLine(line, entries);
        TStringList expected(50, word.front() == '"' ? word.substr(1, word.size() - 2) : word);
        EXPECT_EQ(entries, expected) << "word: [" << word << "]";
    }
}

} // namespace

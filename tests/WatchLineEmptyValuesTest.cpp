// SPDX-License-Identifier: MIT
// How watch-line's words are prepared for CLI11, so that `--name=` gives the empty value.
#include "EmptyValues.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Words = std::vector<std::string>;

TEST(WatchLineEmptyValues, OnlyALongOptionEndingInItsOnlyEqualsSignIsSplit) {
    const struct {
        Words given, kept;
    } cases[] = {
        {{"--params="}, {"--params", ""}},
        {{"--params=", "--switches=", "p"}, {"--params", "", "--switches", "", "p"}},
        {{"--params=a"}, {"--params=a"}},
        // a value that itself holds `=` or ends in one is the value
        {{"--params=a="}, {"--params=a="}},
        {{"--p=="}, {"--p=="}},
        // too short for a long option's name, and short options are left to CLI11
        {{"--="}, {"--="}},
        {{"-m="}, {"-m="}},
        // after --, every word is a line
        {{"--", "--params="}, {"--", "--params="}},
        {{"--params=", "--", "--switches="}, {"--params", "", "--", "--switches="}},
        {{"p --params="}, {"p --params="}},
        {{}, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EmptyValuesKept(c.given), c.kept) << (c.given.empty() ? "" : c.given[0]);
}

} // namespace

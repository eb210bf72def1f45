// SPDX-License-Identifier: MIT
#include "RuleCases.h"

namespace rule_cases {

std::vector<ClassifyCase> ClassifyCases() {
    return {
        {"PrefixMakesASwitch",
         {"Mode=Quest", "/Src:As.Pas", "-Log", "Quest"},
         {"Mode=Quest", "Quest"},
         {"Src:As.Pas", "Log"}},
        {"GroupJoinsWithBlanks", {"\"DO", "IT", "ALL\""}, {"DO IT ALL"}, {}},
        {"EnclosedEntryIsOneItem",
         {"\"DO IT ALL\"", "Mode=Quest"},
         {"DO IT ALL", "Mode=Quest"},
         {}},
        {"EnclosedArgumentIsOneItem", {"\"a b\""}, {"a b"}, {}},
        {"LoneQuoteClosesWithABlank", {"\"a", "\"", "b"}, {"a ", "b"}, {}},
        {"GroupStartingWithPrefixIsASwitch", {"\"-x", "y\""}, {}, {"x y"}},
        {"OnlyTheFirstCharacterIsAPrefix", {"", "-", "/", "--x"}, {""}, {"", "", "-x"}},
        {"UnclosedGroupIsDropped", {"a", "-b", "\"c", "d"}, {"a"}, {"b"}},
        {"NothingAfterTheProgram", {}, {}, {}},
        {"QuoteInsideAGroupStays", {"\"a", "\"b\""}, {"a \"b"}, {}},
        {"TrailingQuoteOutsideAGroupStays", {"a\""}, {"a\""}, {}},
        {"LoneQuoteOpensAGroup", {"\"", "b\""}, {" b"}, {}},
        {"EmptyEntryInAGroupAddsABlank", {"\"a", "", "b\""}, {"a  b"}, {}},
        {"EnclosedEmptyIsAnEmptyParameter", {"\"\""}, {""}, {}},
    };
}

} // namespace rule_cases

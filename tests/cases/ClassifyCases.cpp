// SPDX-License-Identifier: MIT
#include "RuleCases.h"

namespace rule_cases {

std::vector<ClassifyCase> ClassifyCases() {
    return {
        {"PrefixMakesASwitch",
         {"Mode=Quest", "/Src:As.Pas", "-Log", "Quest"},
         {"Mode=Quest", "Quest"},
         {"Src:As.Pas", "Log"},
         {{1, 1}, {4, 4}},
         {{2, 2}, {3, 3}}},
        {"GroupJoinsWithBlanks", {"\"DO", "IT", "ALL\""}, {"DO IT ALL"}, {}, {{1, 3}}, {}},
        {"EnclosedEntryIsOneItem",
         {"\"DO IT ALL\"", "Mode=Quest"},
         {"DO IT ALL", "Mode=Quest"},
         {},
         {{1, 1}, {2, 2}},
         {}},
        {"EnclosedArgumentIsOneItem", {"\"a b\""}, {"a b"}, {}, {{1, 1}}, {}},
        {"LoneQuoteClosesWithABlank", {"\"a", "\"", "b"}, {"a ", "b"}, {}, {{1, 2}, {3, 3}}, {}},
        {"GroupStartingWithPrefixIsASwitch", {"\"-x", "y\""}, {}, {"x y"}, {}, {{1, 2}}},
        {"OnlyTheFirstCharacterIsAPrefix",
         {"", "-", "/", "--x"},
         {""},
         {"", "", "-x"},
         {{1, 1}},
         {{2, 2}, {3, 3}, {4, 4}}},
        {"UnclosedGroupIsDropped", {"a", "-b", "\"c", "d"}, {"a"}, {"b"}, {{1, 1}}, {{2, 2}}},
        {"NothingAfterTheProgram", {}, {}, {}, {}, {}},
        {"QuoteInsideAGroupStays", {"\"a", "\"b\""}, {"a \"b"}, {}, {{1, 2}}, {}},
        {"TrailingQuoteOutsideAGroupStays", {"a\""}, {"a\""}, {}, {{1, 1}}, {}},
        {"LoneQuoteOpensAGroup", {"\"", "b\""}, {" b"}, {}, {{1, 2}}, {}},
        {"EmptyEntryInAGroupAddsABlank", {"\"a", "", "b\""}, {"a  b"}, {}, {{1, 3}}, {}},
        {"EnclosedEmptyIsAnEmptyParameter", {"\"\""}, {""}, {}, {{1, 1}}, {}},
        {"EnclosedMarkIsAnEmptySwitch",
         {"\"-\"", "\"/x y\""},
         {},
         {"", "x y"},
         {},
         {{1, 1}, {2, 2}}},
        {"ItemsAfterAGroup",
         {"\"-a", "b\"", "c", "\"d e\"", "/f"},
         {"c", "d e"},
         {"a b", "f"},
         {{3, 3}, {4, 4}},
         {{1, 2}, {5, 5}}},
    };
}

} // namespace rule_cases

// SPDX-License-Identifier: MIT
#include "RuleCases.h"

namespace rule_cases {

namespace {

std::string Repeat(const std::string& Text, std::size_t Times) {
    std::string out;
    for (std::size_t i = 0; i < Times; ++i)
        out += Text;
    return out;
}

const std::string k300(300, 'x');

} // namespace

std::vector<MatchCase> MatchCases() {
    return {
        {"Mode", "Mode", Exact("Mode", "")},
        {"Mode", "mode", Ignoring("Mode", "")},
        {"Mode", "Mode=Quest", Exact("Mode", "Quest")},
        {"Mode", "MODE=Quest", Ignoring("Mode", "Quest")},
        {"Mode", "Mode:Binary", Exact("Mode", "Binary")},
        {"Mode", "mode:a", Ignoring("Mode", "a")},
        // the separator is the character right after the name; later ones are the Reference's
        {"Mode", "Mode:Asc=1", Exact("Mode", "Asc=1")},
        {"Mode", "Mode=Asc:1", Exact("Mode", "Asc:1")},
        {"Mode", "Mode==", Exact("Mode", "=")},
        // a separator needs a Reference after it
        {"Mode", "Mode=", std::nullopt},
        {"Mode", "Mode:", std::nullopt},
        {"Mode", "Modern=Quest", std::nullopt},
        {"Mode", "ModeQuest", std::nullopt},
        {"Mode", "M", std::nullopt},
        {"Mode", "", std::nullopt},
        {"Mode", "Mode=" + k300, Exact("Mode", k300.substr(0, 255))},
        {"Mode", "Mode=" + k300.substr(0, 255), Exact("Mode", k300.substr(0, 255))},
        {"from", R"(From:C:\LIB\WYV\JAP.EXE)", Ignoring("from", R"(C:\LIB\WYV\JAP.EXE)")},
        {"", "", Exact("", "")},
        {"", "=x", Exact("", "x")},
        // A name of one character, and the first two bytes of an item in either case.
        {"X", "X", Exact("X", "")},
        {"X", "x:1", Ignoring("X", "1")},
        {"X", "X=", std::nullopt},
        {"X", "Xy", std::nullopt},
        {"x9", "X9=a", Ignoring("x9", "a")},
        {"Mode", "mODE", Ignoring("Mode", "")},
        {"Mode", "Mx", std::nullopt},
        // Characters are those of the locale: several bytes may be one, and a byte that does not
        // decode is one that equals only itself.
        {"é", "É", Ignoring("é", ""), "C.UTF-8"},
        {"ärger", "ÄRGER=Σ", Ignoring("ärger", "Σ"), "C.UTF-8"},
        {"ıd", "ID=5", Ignoring("ıd", "5"), "C.UTF-8"},
        {"Ms", "M\xC5\xBF=1", Ignoring("Ms", "1"), "C.UTF-8"}, // U+017F upper-cases to S
        {"ID", "ıd=", std::nullopt, "C.UTF-8"},
        {"Mode", "Mode=" + Repeat("é", 300), Exact("Mode", Repeat("é", 255)), "C.UTF-8"},
        {"mode", "Mode=" + std::string(300, '\xff'), Ignoring("mode", std::string(255, '\xff')),
         "C.UTF-8"},
        {"\xE9", "\xC3\xA9", std::nullopt, "C.UTF-8"},
        {"a\xC3", "A\xC3=\xE2\x82", Ignoring("a\xC3", "\xE2\x82"), "C.UTF-8"},
        {"é", "É", std::nullopt, "C"},
        {"mode", "MODE=x", Ignoring("mode", "x"), "C"},
        {"Mode", "Mode=" + Repeat("é", 300), Exact("Mode", Repeat("é", 300).substr(0, 255)), "C"},
    };
}

} // namespace rule_cases

// SPDX-License-Identifier: MIT
#include "RuleCases.h"

#include "WindowWatchLists.h"

namespace rule_cases {

namespace {

using namespace std::string_literals;

const std::string kQuotes1000(1000, '"');

// Every control character but the tab, the one that separates.
std::string ControlCharacters() {
    std::string text;
    for (int c = 0; c < 0x20; ++c) {
        if (c != '\t')
            text += static_cast<char>(c);
    }
    return text + '\x7f';
}

const std::string k254(254, 'a');

} // namespace

std::vector<LineCase> SampleLines() {
    const Texts& params = window::kParamWatch;
    const Texts& switches = window::kSwitchWatch;
    return {
        {"Empty", "", params, switches, {}, {}, {}, {}},
        // the first word is the program and is never classified
        {"OnlyTheProgram", "Mode=Quest", params, switches, {"Mode=Quest"}, {}, {}, {}},
        {"SampleLine1",
         R"(FIRST.EXE From:C:\LIB\WYV\JAP.EXE TO:C:\Lib\WYX\TEST.EXE Mode:Binary Password:MOXI)",
         params,
         switches,
         {"FIRST.EXE", R"(From:C:\LIB\WYV\JAP.EXE)", R"(TO:C:\Lib\WYX\TEST.EXE)", "Mode:Binary",
          "Password:MOXI"},
         {R"(From:C:\LIB\WYV\JAP.EXE)", R"(TO:C:\Lib\WYX\TEST.EXE)", "Mode:Binary",
          "Password:MOXI"},
         {},
         {Ignoring("from", R"(C:\LIB\WYV\JAP.EXE)"), Exact("TO", R"(C:\Lib\WYX\TEST.EXE)"),
          Exact("Mode", "Binary"), Exact("Password", "MOXI")}},
        {"SampleLine2",
         R"(Second.EXE LST SRC Mode=Quest DO IT ALL "DO IT ALL"  Password=Pravo)",
         params,
         switches,
         {"Second.EXE", "LST", "SRC", "Mode=Quest", "DO", "IT", "ALL", "DO IT ALL",
          "Password=Pravo"},
         {"LST", "SRC", "Mode=Quest", "DO", "IT", "ALL", "DO IT ALL", "Password=Pravo"},
         {},
         {Exact("Mode", "Quest"), Exact("Password", "Pravo")}},
        {"SampleLine3",
         R"(Second.EXE /LST -SRC Mode=Quest DO IT ALL "DO IT ALL"  Password=Pravo)",
         params,
         switches,
         {"Second.EXE", "/LST", "-SRC", "Mode=Quest", "DO", "IT", "ALL", "DO IT ALL",
          "Password=Pravo"},
         {"Mode=Quest", "DO", "IT", "ALL", "DO IT ALL", "Password=Pravo"},
         {"LST", "SRC"},
         {Exact("Mode", "Quest"), Exact("Password", "Pravo"), {'S', false, "Src", ""}}},
        {"SampleLine4",
         R"(KAPP1.Exe Mode=Asc Order=Ascending User=DUX Password=DUX Message:QUIRL Original=FALSE from:C:\ TO:D:\ /Src:As.Pas -Dst:As1.Pas -Log:Z.Log)",
         params,
         switches,
         {"KAPP1.Exe", "Mode=Asc", "Order=Ascending", "User=DUX", "Password=DUX", "Message:QUIRL",
          "Original=FALSE", R"(from:C:\)", R"(TO:D:\)", "/Src:As.Pas", "-Dst:As1.Pas",
          "-Log:Z.Log"},
         {"Mode=Asc", "Order=Ascending", "User=DUX", "Password=DUX", "Message:QUIRL",
          "Original=FALSE", R"(from:C:\)", R"(TO:D:\)"},
         {"Src:As.Pas", "Dst:As1.Pas", "Log:Z.Log"},
         {Exact("Mode", "Asc"),
          Exact("Order", "Ascending"),
          Exact("User", "DUX"),
          Exact("Password", "DUX"),
          Exact("Message", "QUIRL"),
          Exact("Original", "FALSE"),
          Exact("from", R"(C:\)"),
          Exact("TO", R"(D:\)"),
          {'S', true, "Src", "As.Pas"},
          {'S', true, "Dst", "As1.Pas"},
          {'S', true, "Log", "Z.Log"}}},
        // every name matches on its own, and every item: items first, names within each
        {"EachNameMatchesOnItsOwn",
         "p to=D",
         {"TO", "To"},
         {},
         {"p", "to=D"},
         {"to=D"},
         {},
         {Ignoring("TO", "D"), Ignoring("To", "D")}},
        {"EachItemMatchesOnItsOwn",
         "p Mode=Asc mode=Quest",
         {"Mode"},
         {},
         {"p", "Mode=Asc", "mode=Quest"},
         {"Mode=Asc", "mode=Quest"},
         {},
         {Exact("Mode", "Asc"), Ignoring("Mode", "Quest")}},
        // an unassigned event skips its walk
        {"OnlySwitchEventAssigned",
         "p Mode=1 -Src:2",
         params,
         switches,
         {"p", "Mode=1", "-Src:2"},
         {"Mode=1"},
         {"Src:2"},
         {{'S', true, "Src", "2"}},
         "C",
         false},
        {"OnlyParamEventAssigned",
         "p Mode=1 -Src:2",
         params,
         switches,
         {"p", "Mode=1", "-Src:2"},
         {"Mode=1"},
         {"Src:2"},
         {Exact("Mode", "1")},
         "C",
         true,
         false},
        {"NothingWatched", "p Mode -Src", {}, {}, {"p", "Mode", "-Src"}, {"Mode"}, {"Src"}, {}},
    };
}

std::vector<LineCase> HostileLines() {
    return {
        // Quotes only. Without a program word, a lone balanced word is the program, and nothing
        // is classified.
        {"LoneQuote", "\"", {}, {}, {}, {}, {}, {}},
        {"PairWithoutProgram", "\"\"\"\"", {}, {}, {"\"\""}, {}, {}, {}},
        {"Pair", "p \"\"", {}, {}, {"p", ""}, {""}, {}, {}},
        {"Three", "p \"\"\"", {}, {}, {"p"}, {}, {}, {}},
        {"Four", "p \"\"\"\"", {}, {}, {"p", "\"\""}, {""}, {}, {}},
        {"Six", "p \"\"\"\"\"\"", {}, {}, {"p", "\"\"\"\""}, {"\"\""}, {}, {}},
        {"Thousand",
         "p " + kQuotes1000,
         {},
         {},
         {"p", kQuotes1000.substr(2)},
         {kQuotes1000.substr(4)},
         {},
         {}},
        {"ThousandAndOne", "p " + kQuotes1000 + "\"", {}, {}, {"p"}, {}, {}, {}},
        {"QuotedBlankThenALoneQuote", "p \" \" \"", {}, {}, {"p", " "}, {" "}, {}, {}},
        {"QuotedBlanks", "p \" \" \" \"", {}, {}, {"p", " ", " "}, {" ", " "}, {}, {}},
        // empty items are found, and an empty watched name matches each of them
        {"EmptyPairs",
         "p \"\" \"\" \"\"",
         {""},
         {},
         {"p", "", "", ""},
         {"", "", ""},
         {},
         {{'P', true, "", ""}, {'P', true, "", ""}, {'P', true, "", ""}}},
        {"BlankBetweenTriples", "p \"\"\" \"\"\"", {}, {}, {"p", "\"\" \"\""}, {"\" \""}, {}, {}},
        // an odd run keeps the quotes open, so the rest of the line goes with it
        {"OddRunSwallowsTheRest", "p \"\" \"\"\" \"\"", {}, {}, {"p", ""}, {""}, {}, {}},
        // Control characters: every one but the tab is text.
        {"AsAReference",
         "p Mode=" + ControlCharacters(),
         {"Mode"},
         {},
         {"p", "Mode=" + ControlCharacters()},
         {"Mode=" + ControlCharacters()},
         {},
         {{'P', true, "Mode", ControlCharacters()}}},
        // NUL ends nothing: it is a character of names and items like any other
        {"InNamesAndItems",
         "p A\0B:x \r\n -\0 \0"s,
         {"a\0b"s, "\r\n"},
         {"\0"s},
         {"p", "A\0B:x"s, "\r\n", "-\0"s, "\0"s},
         {"A\0B:x"s, "\r\n", "\0"s},
         {"\0"s},
         {{'P', false, "a\0b"s, "x"}, {'P', true, "\r\n", ""}, {'S', true, "\0"s, ""}}},
        // a line break inside a line separates nothing: the rest of it belongs to the Reference
        {"LineBreaksDoNotSeparate",
         "p Mode=1\nUser=2\r\n-Src",
         {"Mode", "User"},
         {"Src"},
         {"p", "Mode=1\nUser=2\r\n-Src"},
         {"Mode=1\nUser=2\r\n-Src"},
         {},
         {{'P', true, "Mode", "1\nUser=2\r\n-Src"}}},
        {"InsideQuotes",
         "p \"a\nb\tc\" \"-\x01 \x02\"",
         {},
         {},
         {"p", "a\nb\tc", "-\x01 \x02"},
         {"a\nb\tc"},
         {"\x01 \x02"},
         {}},
        // Bytes that are not UTF-8 text.
        {"TruncatedSequenceAtTheEnd",
         "p mode:a\xE2\x82",
         {"Mode"},
         {},
         {"p", "mode:a\xE2\x82"},
         {"mode:a\xE2\x82"},
         {},
         {{'P', false, "Mode", "a\xE2\x82"}},
         "C.UTF-8"},
        // a lead byte whose sequence breaks off is a character of its own, and the cut follows it
        {"LoneLeadByteIsThe255thCharacter",
         "p Mode=" + k254 +
             "\xE2\x82"
             "b",
         {"Mode"},
         {},
         {"p", "Mode=" + k254 +
                   "\xE2\x82"
                   "b"},
         {"Mode=" + k254 +
          "\xE2\x82"
          "b"},
         {},
         {{'P', true, "Mode", k254 + "\xE2"}},
         "C.UTF-8"},
        {"WholeSequenceIsThe255thCharacter",
         "p Mode=" + k254 + "€b",
         {"Mode"},
         {},
         {"p", "Mode=" + k254 + "€b"},
         {"Mode=" + k254 + "€b"},
         {},
         {{'P', true, "Mode", k254 + "€"}},
         "C.UTF-8"},
        // only the blank and the tab separate, not a no-break space in either encoding
        {"NoBreakSpaceDoesNotSeparate",
         "p a\xC2\xA0"
         "b \xA0",
         {},
         {},
         {"p",
          "a\xC2\xA0"
          "b",
          "\xA0"},
         {"a\xC2\xA0"
          "b",
          "\xA0"},
         {},
         {},
         "C.UTF-8"},
        // an overlong encoding of the slash is not a slash
        {"OverlongSlashIsNoSwitch",
         "p \xC0\xAFSrc",
         {},
         {"Src"},
         {"p", "\xC0\xAFSrc"},
         {"\xC0\xAFSrc"},
         {},
         {},
         "C.UTF-8"},
        // bytes that do not decode stand for themselves, also when case is ignored around them
        {"UndecodableByteInTheName",
         "p MODE\xFF:x MODE\xFE:y",
         {"Mode\xFF"},
         {},
         {"p", "MODE\xFF:x", "MODE\xFE:y"},
         {"MODE\xFF:x", "MODE\xFE:y"},
         {},
         {{'P', false, "Mode\xFF", "x"}},
         "C.UTF-8"},
    };
}

} // namespace rule_cases

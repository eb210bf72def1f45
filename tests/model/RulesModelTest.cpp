// SPDX-License-Identifier: MIT
// The plain statement of the rules that the fuzzer holds the component against is checked here on
// its own, against the cases the rules single out: a fault in it would otherwise pass for the
// component's.
#include "RulesModel.h"

#include "../LocaleScope.h"

#include <gtest/gtest.h>

#include <clocale>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

using rules::Texts;
using namespace std::string_literals;

namespace {

std::string Repeat(const std::string& Text, std::size_t Times) {
    std::string out;
    for (std::size_t i = 0; i < Times; ++i)
        out += Text;
    return out;
}

struct SplitCase {
    std::string line;
    Texts entries;
};

void PrintTo(const SplitCase& c, std::ostream* os) {
    *os << "[" << c.line << "]";
}

class ModelSplits : public testing::TestWithParam<SplitCase> {};

TEST_P(ModelSplits, LineIntoEntries) {
    EXPECT_EQ(rules::SplitLine(GetParam().line), GetParam().entries);
}

INSTANTIATE_TEST_SUITE_P(
    LineSplitter, ModelSplits,
    testing::Values(
        SplitCase{R"(Second.EXE LST SRC Mode=Quest DO IT ALL "DO IT ALL"  Password=Pravo)",
                  {"Second.EXE", "LST", "SRC", "Mode=Quest", "DO", "IT", "ALL", "DO IT ALL",
                   "Password=Pravo"}},
        SplitCase{"a\tb \t\t c", {"a", "b", "c"}}, SplitCase{" \t a b \t", {"a", "b"}},
        SplitCase{"", {}}, SplitCase{" \t \t", {}}, SplitCase{"p\ra\nb\0c"s, {"p\ra\nb\0c"s}},
        SplitCase{R"(p x="a b"c)", {"p", R"(x="a b"c)"}},
        // only a closing quote is taken off the end; what was typed after it stays
        SplitCase{R"(p "ab"cd)", {"p", R"(ab"cd)"}}, SplitCase{R"(p "" q)", {"p", "", "q"}},
        SplitCase{R"(p a "b c)", {"p", "a"}}, SplitCase{R"(p a b"c d)", {"p", "a"}},
        SplitCase{R"(p ""q"")", {"p", R"("q")"}}, SplitCase{R"(p ""q)", {"p", R"("q)"}}));

struct ClassifyCase {
    Texts entries; // after the program entry
    Texts params;
    Texts switches;
};

void PrintTo(const ClassifyCase& c, std::ostream* os) {
    for (const std::string& entry : c.entries)
        *os << "[" << entry << "]";
}

class ModelClassifies : public testing::TestWithParam<ClassifyCase> {};

TEST_P(ModelClassifies, EntriesIntoItems) {
    Texts entries{"-program"};
    entries.insert(entries.end(), GetParam().entries.begin(), GetParam().entries.end());
    const rules::Found found = rules::ClassifyEntries(entries);
    EXPECT_EQ(found.params, GetParam().params);
    EXPECT_EQ(found.switches, GetParam().switches);
}

INSTANTIATE_TEST_SUITE_P(
    EntryClassifier, ModelClassifies,
    testing::Values(ClassifyCase{{"Mode=Quest", "/Src:As.Pas", "-Log", "Quest"},
                                 {"Mode=Quest", "Quest"},
                                 {"Src:As.Pas", "Log"}},
                    ClassifyCase{{"\"DO", "IT", "ALL\""}, {"DO IT ALL"}, {}},
                    ClassifyCase{{"\"DO IT ALL\"", "Mode=Quest"}, {"DO IT ALL", "Mode=Quest"}, {}},
                    ClassifyCase{{"\"a", "\"", "b"}, {"a ", "b"}, {}},
                    ClassifyCase{{"\"-x", "y\""}, {}, {"x y"}},
                    ClassifyCase{{"", "-", "/", "--x"}, {""}, {"", "", "-x"}},
                    ClassifyCase{{"a", "-b", "\"c", "d"}, {"a"}, {"b"}}, ClassifyCase{{}, {}, {}},
                    ClassifyCase{{"\"a b\""}, {"a b"}, {}},
                    ClassifyCase{{"\"a", "\"b\""}, {"a \"b"}, {}},
                    ClassifyCase{{"a\""}, {"a\""}, {}}, ClassifyCase{{"\"", "b\""}, {" b"}, {}},
                    ClassifyCase{{"\"a", "", "b\""}, {"a  b"}, {}}));

struct MatchCase {
    std::string name;
    std::string item;
    std::optional<Event> event;
    const char* locale = "C";
};

void PrintTo(const MatchCase& c, std::ostream* os) {
    *os << c.locale << ": [" << c.name << "] and [" << c.item << "]";
}

class ModelMatches : public testing::TestWithParam<MatchCase> {};

TEST_P(ModelMatches, PairGivesEvent) {
    const MatchCase& c = GetParam();
    const LocaleScope locale(c.locale);
    ASSERT_TRUE(locale.ok()) << c.locale;
    EXPECT_EQ(rules::MatchEntry('P', c.name, c.item), c.event);
}

const std::string k300(300, 'x');

Event Exact(const std::string& Name, const std::string& Reference) {
    return {'P', true, Name, Reference};
}
Event Ignoring(const std::string& Name, const std::string& Reference) {
    return {'P', false, Name, Reference};
}

INSTANTIATE_TEST_SUITE_P(
    WatchMatching, ModelMatches,
    testing::Values(
        MatchCase{"Mode", "Mode", Exact("Mode", "")},
        MatchCase{"Mode", "mode", Ignoring("Mode", "")},
        MatchCase{"Mode", "Mode=Quest", Exact("Mode", "Quest")},
        MatchCase{"Mode", "MODE=Quest", Ignoring("Mode", "Quest")},
        MatchCase{"Mode", "Mode:Binary", Exact("Mode", "Binary")},
        MatchCase{"Mode", "Mode:Asc=1", Exact("Mode", "Asc=1")},
        MatchCase{"Mode", "Mode=Asc:1", Exact("Mode", "Asc:1")},
        MatchCase{"Mode", "Mode=", std::nullopt}, MatchCase{"Mode", "Modern=Quest", std::nullopt},
        MatchCase{"Mode", "ModeQuest", std::nullopt}, MatchCase{"Mode", "M", std::nullopt},
        MatchCase{"Mode", "Mode=" + k300, Exact("Mode", k300.substr(0, 255))},
        MatchCase{"from", R"(From:C:\LIB\WYV\JAP.EXE)", Ignoring("from", R"(C:\LIB\WYV\JAP.EXE)")},
        MatchCase{"", "", Exact("", "")}, MatchCase{"", "=x", Exact("", "x")}));

// Characters are those of the locale: several bytes may be one, and a byte that does not decode
// is one that equals only itself.
INSTANTIATE_TEST_SUITE_P(
    Locales, ModelMatches,
    testing::Values(MatchCase{"é", "É", Ignoring("é", ""), "C.UTF-8"},
                    MatchCase{"ärger", "ÄRGER=Σ", Ignoring("ärger", "Σ"), "C.UTF-8"},
                    MatchCase{"ıd", "ID=5", Ignoring("ıd", "5"), "C.UTF-8"},
                    MatchCase{"ID", "ıd=", std::nullopt, "C.UTF-8"},
                    MatchCase{"Mode", "Mode=" + Repeat("é", 300), Exact("Mode", Repeat("é", 255)),
                              "C.UTF-8"},
                    MatchCase{"mode", "Mode=" + std::string(300, '\xff'),
                              Ignoring("mode", std::string(255, '\xff')), "C.UTF-8"},
                    MatchCase{"\xE9", "\xC3\xA9", std::nullopt, "C.UTF-8"},
                    MatchCase{"a\xC3", "A\xC3=\xE2\x82", Ignoring("a\xC3", "\xE2\x82"), "C.UTF-8"},
                    MatchCase{"é", "É", std::nullopt, "C"},
                    MatchCase{"mode", "MODE=x", Ignoring("mode", "x"), "C"},
                    MatchCase{"Mode", "Mode=" + Repeat("é", 300),
                              Exact("Mode", Repeat("é", 300).substr(0, 255)), "C"}));

// The window's watch lists.
rules::Watching Window() {
    return {{"Mode", "Order", "User", "Password", "Message", "Original", "from", "TO"},
            {"Src", "Dst", "Log"}};
}

struct LineCase {
    std::string line;
    rules::Watching watch;
    rules::Outcome outcome;
};

void PrintTo(const LineCase& c, std::ostream* os) {
    *os << "[" << c.line << "]";
}

class ModelEvaluates : public testing::TestWithParam<LineCase> {};

TEST_P(ModelEvaluates, Line) {
    EXPECT_EQ(rules::ExecuteLine(GetParam().line, GetParam().watch), GetParam().outcome);
}

rules::Watching OnlySwitchEvents() {
    rules::Watching watch = Window();
    watch.paramEvent = false;
    return watch;
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ModelEvaluates,
    testing::Values(
        LineCase{"", Window(), {}}, LineCase{"Mode=Quest", Window(), {{"Mode=Quest"}, {}, {}, {}}},
        LineCase{
            R"(FIRST.EXE From:C:\LIB\WYV\JAP.EXE TO:C:\Lib\WYX\TEST.EXE Mode:Binary Password:MOXI)",
            Window(),
            {{"FIRST.EXE", R"(From:C:\LIB\WYV\JAP.EXE)", R"(TO:C:\Lib\WYX\TEST.EXE)", "Mode:Binary",
              "Password:MOXI"},
             {R"(From:C:\LIB\WYV\JAP.EXE)", R"(TO:C:\Lib\WYX\TEST.EXE)", "Mode:Binary",
              "Password:MOXI"},
             {},
             {Ignoring("from", R"(C:\LIB\WYV\JAP.EXE)"), Exact("TO", R"(C:\Lib\WYX\TEST.EXE)"),
              Exact("Mode", "Binary"), Exact("Password", "MOXI")}}},
        LineCase{R"(Second.EXE /LST -SRC Mode=Quest DO IT ALL "DO IT ALL"  Password=Pravo)",
                 Window(),
                 {{"Second.EXE", "/LST", "-SRC", "Mode=Quest", "DO", "IT", "ALL", "DO IT ALL",
                   "Password=Pravo"},
                  {"Mode=Quest", "DO", "IT", "ALL", "DO IT ALL", "Password=Pravo"},
                  {"LST", "SRC"},
                  {Exact("Mode", "Quest"), Exact("Password", "Pravo"), {'S', false, "Src", ""}}}},
        LineCase{
            R"(KAPP1.Exe Mode=Asc Order=Ascending User=DUX Password=DUX Message:QUIRL Original=FALSE from:C:\ TO:D:\ /Src:As.Pas -Dst:As1.Pas -Log:Z.Log)",
            Window(),
            {{"KAPP1.Exe", "Mode=Asc", "Order=Ascending", "User=DUX", "Password=DUX",
              "Message:QUIRL", "Original=FALSE", R"(from:C:\)", R"(TO:D:\)", "/Src:As.Pas",
              "-Dst:As1.Pas", "-Log:Z.Log"},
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
              {'S', true, "Log", "Z.Log"}}}},
        // every name matches on its own, and every item: items first, names within each
        LineCase{"p to=D",
                 {{"TO", "To"}, {}},
                 {{"p", "to=D"}, {"to=D"}, {}, {Ignoring("TO", "D"), Ignoring("To", "D")}}},
        LineCase{"p Mode=Asc mode=Quest",
                 {{"Mode"}, {}},
                 {{"p", "Mode=Asc", "mode=Quest"},
                  {"Mode=Asc", "mode=Quest"},
                  {},
                  {Exact("Mode", "Asc"), Ignoring("Mode", "Quest")}}},
        LineCase{"p Mode=1 -Src:2",
                 OnlySwitchEvents(),
                 {{"p", "Mode=1", "-Src:2"}, {"Mode=1"}, {"Src:2"}, {{'S', true, "Src", "2"}}}},
        LineCase{"p Mode -Src", {}, {{"p", "Mode", "-Src"}, {"Mode"}, {"Src"}, {}}}));

} // namespace

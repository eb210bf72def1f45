// SPDX-License-Identifier: MIT
// watch-line keeps grep's habits: options take exactly the values they say, -q, -c and -m, and
// --exact counting only matches with exact case in every output.
#include "WatchLineRun.h"
#include "WindowWatchLists.h"

namespace {

Strings Names(const json& Rows) {
    Strings names;
    for (const json& row : Rows)
        names.push_back(row["name"]);
    return names;
}

TEST(WatchLineHabits, AnEmptyValueWatchesNoneAndNamingOneListEmptiesTheOther) {
    const Strings& windowParams = window::kParamWatch;
    const Strings& windowSwitches = window::kSwitchWatch;
    const struct {
        Strings arguments;
        Strings lines, params, switches;
    } cases[] = {
        {{"p -Log"}, {"p -Log"}, windowParams, windowSwitches},
        // `--params=` is the empty value, never the next word
        {{"--params=", "--switches", "Log", "p -Log"}, {"p -Log"}, {}, {"Log"}},
        {{"--params", "", "--switches=", "p"}, {"p"}, {}, {}},
        {{"--params=", "--", "--switches"}, {"--switches"}, {}, {}},
        {{"--params", "User", "p"}, {"p"}, {"User"}, {}},
        {{"--switches=Log", "p"}, {"p"}, {}, {"Log"}},
        {{"--switches=", "p"}, {"p"}, {}, {}},
        // after --, a word that looks like an empty option is a line
        {{"--", "--params="}, {"--params="}, windowParams, windowSwitches},
    };
    for (const auto& c : cases) {
        const ProcessResult run = RunProcess(kWatchLine, [&] {
            Strings arguments{"--json"};
            arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
            return arguments;
        }());
        EXPECT_EQ(run.err, "") << c.arguments[0];
        const json records = Records(run.out);
        Strings lines;
        for (const json& record : records)
            lines.push_back(record["line"]);
        EXPECT_EQ(lines, c.lines) << c.arguments[0];
        ASSERT_FALSE(records.empty()) << c.arguments[0];
        EXPECT_EQ(Names(records[0]["paramWatch"]), c.params) << c.arguments[0];
        EXPECT_EQ(Names(records[0]["switchWatch"]), c.switches) << c.arguments[0];
    }
    const ProcessResult emptyFile = RunProcess(kWatchLine, {"--file=", "p Mode=1"});
    EXPECT_EQ(emptyFile.exitCode, 2);
    EXPECT_EQ(emptyFile.err, "watch-line: : No such file or directory\n");
}

TEST(WatchLineHabits, QuietPrintsNothingAndEndsAtTheFirstMatch) {
    const std::string matching = WriteFile("quiet-matching.txt", "p nothing\np Mode=1\n");
    const struct {
        Strings arguments;
        int exitCode;
        std::string err;
    } cases[] = {
        {{"-q", "p Mode=1"}, 0, ""},
        {{"--quiet", "p nothing"}, 1, ""},
        // it ends at the match: the file after it is never opened
        {{"-q", "-f", matching, "-f", "/nonexistent"}, 0, ""},
        // trouble before the match is reported, and the match still makes it 0, as with grep
        {{"-q", "-f", "/nonexistent", "-f", matching},
         0,
         "watch-line: /nonexistent: No such file or directory\n"},
        {{"-q", "-o", "p Mode=1"}, 0, ""},
        {{"-q", "--json", "p Mode=1"}, 0, ""},
        {{"-q", "-c", "p Mode=1"}, 0, ""},
    };
    for (const auto& c : cases) {
        const ProcessResult run = RunProcess(kWatchLine, c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.arguments[1];
        EXPECT_EQ(run.out, "") << c.arguments[1];
        EXPECT_EQ(run.err, c.err) << c.arguments[1];
    }
    // standard input is not read on after the match
    const std::string endless(1 << 20, '\n');
    const ProcessResult early = RunUntilReaderLeaves(kWatchLine, {"-q"}, "p Mode=1\n" + endless, 1,
                                                     {}, std::chrono::seconds(20));
    EXPECT_TRUE(early.ended);
    EXPECT_EQ(early.exitCode, 0);
}

TEST(WatchLineHabits, CountPrintsHowManyCommandLinesMatchedPerSourceWhenThereAreSeveral) {
    const std::string first = WriteFile("count-first.txt", "p Mode=1 Mode=2\np\np -Src\n");
    const std::string second = WriteFile("count-second.txt", "p\n");
    const struct {
        Strings arguments;
        std::string input;
        std::string out;
        int exitCode;
    } cases[] = {
        // a command line counts once, however many names it matched
        {{"-c", "-f", first}, "", "2\n", 0},
        {{"--count", "p", "p Mode=1", "p"}, "", "1\n", 0},
        {{"-c", "-f", second}, "", "0\n", 1},
        {{"-c"}, "p Mode=1\np\n", "1\n", 0},
        {{"-c", "-f", first, "-f", second, "-f", "-"},
         "p -Log\n",
         first + ":2\n" + second + ":0\n-:1\n",
         0},
        {{"-c", "-f", second, "p Mode=1"}, "", "arg:1\n" + second + ":0\n", 0},
        {{"-c", "-m", "1", "-f", first}, "", "1\n", 0},
        {{"-c", "--exact", "p MODE=1", "p Mode=1"}, "", "1\n", 0},
    };
    for (const auto& c : cases) {
        const ProcessResult run = RunProcess(kWatchLine, c.arguments, c.input);
        EXPECT_EQ(run.out, c.out) << c.arguments.back();
        EXPECT_EQ(run.exitCode, c.exitCode) << c.arguments.back();
        EXPECT_EQ(run.err, "");
    }
    const ProcessResult missing = RunProcess(kWatchLine, {"-c", "-f", "/nonexistent", "-f", first});
    EXPECT_EQ(missing.out, "/nonexistent:0\n" + first + ":2\n");
    EXPECT_EQ(missing.exitCode, 2);
}

TEST(WatchLineHabits, MaxCountStopsAfterThatManyCommandLinesThatMatched) {
    const Strings lines{"p Mode=1", "p", "p Mode=2 Mode=3", "p Mode=4"};
    const struct {
        Strings options;
        Strings shown;
        int exitCode;
    } cases[] = {
        {{"-m", "1"}, {"p Mode=1"}, 0},
        {{"--max-count", "2"}, {"p Mode=1", "p", "p Mode=2 Mode=3"}, 0},
        {{"-m2"}, {"p Mode=1", "p", "p Mode=2 Mode=3"}, 0},
        {{"--max-count=9"}, lines, 0},
        // none is read, as with grep
        {{"-m", "0"}, {}, 1},
    };
    for (const auto& c : cases) {
        Strings arguments = c.options;
        arguments.push_back("--json");
        arguments.insert(arguments.end(), lines.begin(), lines.end());
        const ProcessResult run = RunProcess(kWatchLine, arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.options[0];
        Strings shown;
        for (const json& record : Records(run.out))
            shown.push_back(record["line"]);
        EXPECT_EQ(shown, c.shown) << c.options[0];
    }
    // every match of the last command line is printed
    const ProcessResult matches =
        RunProcess(kWatchLine, {"-o", "-m1", "p Mode=2 Mode=3", "p Mode=4"});
    EXPECT_EQ(matches.out, "arg:1\tparam\tMode\texact\t2\narg:1\tparam\tMode\texact\t3\n");
    for (const char* bad : {"-1", "x", "", "1x"}) {
        const ProcessResult run = RunProcess(kWatchLine, {"-m", bad, "p"});
        EXPECT_EQ(run.exitCode, 2) << bad;
        EXPECT_EQ(run.err, std::string("watch-line: --max-count: '") + bad +
                               "' is not a count\nTry 'watch-line --help' for more information.\n");
    }
}

TEST(WatchLineHabits, ExactCountsOnlyMatchesWithExactCaseEverywhere) {
    const std::string line = "p MODE=x mode Mode=y -src";
    const ProcessResult matches =
        RunProcess(kWatchLine, {"--exact", "-o", "--params", "Mode", "--switches", "Src", line});
    EXPECT_EQ(matches.out, "arg:1\tparam\tMode\texact\ty\n");
    EXPECT_EQ(matches.exitCode, 0);

    const json records = RunJson({"--exact", "--params", "Mode", "--switches", "Src", line});
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0]["paramWatch"], Rows({{"Mode", "True", "y"}}));
    // a list whose names matched only with case ignored shows as one that matched nothing
    EXPECT_EQ(records[0]["switchWatch"], Rows({{"Src", nullptr, ""}}));

    const ProcessResult table = RunProcess(
        kWatchLine, {"--exact", "--params", "Mode,Order", "--switches", "", "p MODE=x Order=1"});
    EXPECT_NE(table.out.find("param   Mode     NO\nparam   Order    True   1\n"), std::string::npos)
        << table.out;

    for (const Strings& arguments :
         {Strings{"--exact", "p MODE=x -src"}, Strings{"--exact", "-q", "p mode"},
          Strings{"--exact", "-o", "p mode"}}) {
        const ProcessResult run = RunProcess(kWatchLine, arguments);
        EXPECT_EQ(run.exitCode, 1) << arguments[1];
    }
}

} // namespace

// SPDX-License-Identifier: MIT
// watch-line keeps grep's habits: options take exactly the values they say, -q, -c and -m, and
// --exact counting only matches with exact case in every output.
#include "WatchLineRun.h"
#include "WindowWatchLists.h"

#include <algorithm>
#include <array>
#include <sstream>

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
        // given again, the last one counts, as with grep
        {{"-m5", "-m1"}, {"p Mode=1"}, 0},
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

// Where each record of a run's output came from: its first field, or in JSON its source's key and
// number, and for the table its `where` row.
Strings Origins(const Strings& Format, const std::string& Out) {
    Strings origins;
    std::istringstream lines(Out);
    if (Format.empty()) {
        for (std::string line; std::getline(lines, line);)
            if (line.starts_with("where     "))
                origins.push_back(line.substr(10));
        return origins;
    }
    if (Format[0] == "--json") {
        for (const json& record : Records(Out))
            origins.push_back(
                record.contains("argument") ? "arg:" + std::to_string(record["argument"].get<int>())
                : record.contains("file")   ? record["file"].get<std::string>() + ":" +
                                                std::to_string(record["line_number"].get<int>())
                                          : "pid:" + std::to_string(record["pid"].get<int>()));
        return origins;
    }
    for (std::string line; std::getline(lines, line);)
        origins.push_back(line.substr(0, line.find('\t')));
    return origins;
}

TEST(WatchLineHabits, OnlyCommandLinesThatMatchedArePrintedButEveryArgument) {
    const std::string file = WriteFile("matched-only.txt", "p nothing\np Mode=1\np\n");
    IdleChild matching({"Mode=2"});
    IdleChild other({"nothing"});
    const std::string matchingPid = "pid:" + std::to_string(matching.Pid());
    const std::string otherPid = "pid:" + std::to_string(other.Pid());
    const Strings sources{"p",     "p Mode=0",
                          "-f",    file,
                          "-f",    "-",
                          "--pid", std::to_string(other.Pid()),
                          "--pid", std::to_string(matching.Pid())};
    const std::string input = "p -Src\np none\n";
    const struct {
        Strings format;
        Strings all;
        Strings matched;
    } cases[] = {
        // a line given as an argument is shown whole either way
        {{},
         {"arg:1", "arg:2", file + ":1", file + ":2", file + ":3", "-:1", "-:2", otherPid,
          matchingPid},
         {"arg:1", "arg:2", file + ":2", "-:1", matchingPid}},
        {{"--json"},
         {"arg:1", "arg:2", file + ":1", file + ":2", file + ":3", "-:1", "-:2", otherPid,
          matchingPid},
         {"arg:1", "arg:2", file + ":2", "-:1", matchingPid}},
        // the matches are only of what matched, whatever else is asked
        {{"-o"}, {}, {"arg:2", file + ":2", "-:1", matchingPid}},
    };
    for (const auto& c : cases)
        for (const bool allLines : {false, true}) {
            if (allLines && c.all.empty())
                continue;
            Strings arguments = c.format;
            if (allLines)
                arguments.push_back("--all-lines");
            arguments.insert(arguments.end(), sources.begin(), sources.end());
            const ProcessResult run = RunProcess(kWatchLine, arguments, input);
            const std::string shown = c.format.empty() ? "table" : c.format[0];
            EXPECT_EQ(run.exitCode, 0) << shown << run.err;
            EXPECT_EQ(Origins(c.format, run.out), allLines ? c.all : c.matched)
                << shown << (allLines ? " --all-lines" : "");
        }
    // from a file where nothing matched, nothing is printed
    const ProcessResult none = RunProcess(kWatchLine, {"--json"}, "p\np nothing\n");
    EXPECT_EQ(none.exitCode, 1);
    EXPECT_EQ(none.out, "");
}

TEST(WatchLineHabits, ALineFromAFileThatMatchedIsShownAsTheSameLineGivenAsAnArgument) {
    // A line from a file is first only looked at for a match, and passed over unsplit where none
    // can be; one given as an argument is always evaluated whole. Both must find the same.
    const Strings lines{
        "p nothing here",
        "p Mode=1 -src:x",
        "p \"Mode=two words\" /Log",
        "p -\xc5\xbfrc mode", // U+017F upper-cases to S
        "p --password=S3CRET -pS3CRET",
        "p --password S3CRET -- --password",
        "p \"quoted group\" \"-Src:a b\"",
        "p Zo\xc3\xab -l -",
        "p Password:admin=S3CRET",
    };
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    const std::string file = WriteFile("same-as-argument.txt", text);
    const Strings watched[] = {
        {},
        {"--options", "password,p", "--redact", "password,Password"},
        {"--params", "Password,Password:admin", "--redact", "Password", "--exact"},
    };
    for (const Strings& options : watched) {
        Strings fromFile = options;
        fromFile.insert(fromFile.end(), {"-f", file});
        json shown = json::array();
        for (const std::string& line : lines) {
            Strings fromArgument = options;
            fromArgument.push_back(line);
            fromArgument.insert(fromArgument.begin(), "--json");
            json record = Records(RunProcess(kWatchLine, fromArgument).out).at(0);
            const bool matched = std::ranges::any_of(
                std::array{"paramWatch", "switchWatch", "optionWatch"}, [&](const char* List) {
                    return std::ranges::any_of(
                        record[List], [](const json& Row) { return Row["matched"] == true; });
                });
            if (!matched)
                continue;
            record.erase("argument");
            shown.push_back(record);
        }
        json records = RunJson(fromFile, {}, shown.empty() ? 1 : 0);
        for (json& record : records) {
            record.erase("file");
            record.erase("line_number");
        }
        EXPECT_EQ(records, shown) << fmt::format("{}", fmt::join(options, " "));
    }
}

TEST(WatchLineHabits, ListsOfNamesComeFromFilesOneNameALine) {
    const std::string params = WriteFile("params.txt", "Mode\r\n\nUser,Name\n");
    const std::string switches = WriteFile("switches.txt", "--password\n/Src\nLog");
    const struct {
        Strings arguments;
        Strings params, switches;
    } cases[] = {
        {{"--params", "@" + params}, {"Mode", "User,Name"}, {}},
        {{"--params=Order", "--params", "@" + params}, {"Order", "Mode", "User,Name"}, {}},
        {{"--switches", "@" + switches}, {}, {"-password", "Src", "Log"}},
        {{"--switches", "@" + switches, "--redact", "@" + switches},
         {},
         {"-password", "Src", "Log"}},
    };
    for (const auto& c : cases) {
        Strings arguments = c.arguments;
        arguments.push_back("p");
        const json records = RunJson(arguments, {}, 1);
        ASSERT_EQ(records.size(), 1u) << c.arguments[1];
        EXPECT_EQ(Names(records[0]["paramWatch"]), c.params) << c.arguments[1];
        EXPECT_EQ(Names(records[0]["switchWatch"]), c.switches) << c.arguments[1];
    }
    for (const std::string option : {"--params", "--switches", "--redact", "--options"}) {
        const ProcessResult run = RunProcess(kWatchLine, {option, "@/nonexistent", "p"});
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.err, "watch-line: " + option +
                               ": '/nonexistent': No such file or directory\nTry 'watch-line "
                               "--help' for more information.\n");
    }
}

TEST(WatchLineHabits, ASwitchsNameMayBeWrittenWithItsOwnMark) {
    const struct {
        std::string switches;
        std::string line;
        std::string out;
    } cases[] = {
        {"--switches=--password", "mysql --password=Hunter2",
         "arg:1\tswitch\t-password\texact\tHunter2\n"},
        {"--switches=-password", "mysql --password=Hunter2", ""},
        {"--switches=-password", "mysql -password:x", "arg:1\tswitch\tpassword\texact\tx\n"},
        {"--switches=/Src,-Log", "p /Src:a -log",
         "arg:1\tswitch\tSrc\texact\ta\n"
         "arg:1\tswitch\tLog\tignore-case\t\n"},
        // one mark only: the second is the name's
        {"--switches=//x", "p -/x=1", "arg:1\tswitch\t/x\texact\t1\n"},
    };
    for (const auto& c : cases) {
        const ProcessResult run = RunProcess(kWatchLine, {"-o", c.switches, c.line});
        EXPECT_EQ(run.out, c.out) << c.switches << " " << c.line;
        EXPECT_EQ(run.exitCode, c.out.empty() ? 1 : 0) << c.switches;
    }
    // the names to redact are written as those to watch
    const ProcessResult redacted = RunProcess(
        kWatchLine, {"-o", "--switches=--password", "--redact=--password", "p --password=S3"});
    EXPECT_EQ(redacted.out, "arg:1\tswitch\t-password\texact\t***\n");
    EXPECT_EQ(redacted.err, "");
}

} // namespace

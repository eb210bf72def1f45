// SPDX-License-Identifier: MIT
#include "WatchLineRun.h"
#include "WindowWatchLists.h"

#include <watcher/Version.h>

#include <fmt/format.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <csignal>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <pwd.h>

namespace {

TEST(WatchLineTable, ShowsTheWindowsResults) {
    const ProcessResult run = RunProcess(
        kWatchLine,
        {R"(FIRST.EXE From:C:\LIB\WYV\JAP.EXE TO:C:\Lib\WYX\TEST.EXE Mode:Binary Password:MOXI)"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out,
              R"(where     arg:1
line      [FIRST.EXE From:C:\LIB\WYV\JAP.EXE TO:C:\Lib\WYX\TEST.EXE Mode:Binary Password:MOXI]
entries   [FIRST.EXE]
          [From:C:\LIB\WYV\JAP.EXE]
          [TO:C:\Lib\WYX\TEST.EXE]
          [Mode:Binary]
          [Password:MOXI]
params    [From:C:\LIB\WYV\JAP.EXE]
          [TO:C:\Lib\WYX\TEST.EXE]
          [Mode:Binary]
          [Password:MOXI]
switches  -

list    watched   mode   reference
param   Mode      True   Binary
param   Order     NO
param   User      NO
param   Password  True   MOXI
param   Message   NO
param   Original  NO
param   from      False  C:\LIB\WYV\JAP.EXE
param   TO        True   C:\Lib\WYX\TEST.EXE
switch  Src
switch  Dst
switch  Log
)");
}

TEST(WatchLineTable, ColumnsLineUpForWideAndCombiningCharacters) {
    // 名前 takes four columns in two characters; e with a combining acute takes one in two.
    const ProcessResult run = RunProcess(kWatchLine, {"--params", "名前,e\u0301,Mode", "--switches",
                                                      "", "p 名前=1 e\u0301:2 Mode=3"});
    EXPECT_EQ(run.exitCode, 0);
    const std::string rows = run.out.substr(run.out.find("\nlist"));
    EXPECT_EQ(rows, "\n"
                    "list    watched  mode   reference\n"
                    "param   名前     True   1\n"
                    "param   e\u0301        True   2\n"
                    "param   Mode     True   3\n");
}

TEST(WatchLineTable, ShowsTextsThatATerminalWouldNotAsEscapedQuotes) {
    const struct {
        std::string entry, shown;
    } cases[] = {
        {"plain", "[plain]"},
        {R"(C:\dir)", R"([C:\dir])"},
        {"Zoë", "[Zoë]"},
        {"\"\"\"x\"", R"(["\"\"x"])"},
        {"\"a\tb\"", R"(["a\tb"])"},
        {"bell\x07", R"(["bell\x07"])"},
        {"esc\x1b[31m", R"(["esc\x1b[31m"])"},
        {"bad\xff", R"(["bad\xff"])"},
    };
    for (const auto& c : cases) {
        const ProcessResult run = RunProcess(kWatchLine, {"p " + c.entry});
        const std::size_t entry = run.out.find('\n', run.out.find("entries")) + 1;
        EXPECT_EQ(run.out.substr(entry, run.out.find('\n', entry) - entry), "          " + c.shown)
            << c.entry;
    }
}

TEST(WatchLineJson, RecordsTellWhereEachLineCameFromAndHowEachNameMatched) {
    const std::string file = WriteFile("where.txt", "p Mode=1 -LOG\n");
    const json records =
        RunJson({"--params", "Mode,User", "--switches", "Log", "-f", file, "p user:x"});
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0]["argument"], 1);
    EXPECT_EQ(records[0]["line"], "p user:x");
    EXPECT_EQ(records[0]["paramWatch"], Rows({{"Mode", "NO", ""}, {"User", "False", "x"}}));
    // no name of the list matched, so the window leaves the modes empty
    EXPECT_EQ(records[0]["switchWatch"], Rows({{"Log", nullptr, ""}}));
    EXPECT_EQ(records[1]["file"], file);
    EXPECT_EQ(records[1]["line_number"], 1);
    EXPECT_EQ(records[1]["entries"], json({"p", "Mode=1", "-LOG"}));
    EXPECT_EQ(records[1]["params"], json({"Mode=1"}));
    EXPECT_EQ(records[1]["switches"], json({"LOG"}));
    EXPECT_EQ(records[1]["paramWatch"], Rows({{"Mode", "True", "1"}, {"User", "NO", ""}}));
    EXPECT_EQ(records[1]["switchWatch"], Rows({{"Log", "False", ""}}));
}

TEST(WatchLineJson, NamesThatDifferOnlyInCaseShareTheirRowsAsInTheWindow) {
    const json records = RunJson({"--params", "a,A", "--switches", "x"}, "p a=1 -X:2\n");
    ASSERT_EQ(records.size(), 1u);
    // the later event, for A, shows in both
    EXPECT_EQ(records[0]["paramWatch"], Rows({{"a", "False", "1"}, {"A", "False", "1"}}));
    EXPECT_EQ(records[0]["switchWatch"], Rows({{"x", "False", "2"}}));
}

TEST(WatchLineJson, EachLineShowsOnlyItsOwnMatches) {
    // each line's matches are undone for the next, however its rows were found
    const json records =
        RunJson({"--all-lines", "--params", "a,A,b", "--switches", "x", "--options", "o"},
                "p a=1 -x --o=2\np b=3\np\n");
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[1]["paramWatch"],
              Rows({{"a", "NO", ""}, {"A", "NO", ""}, {"b", "True", "3"}}));
    EXPECT_EQ(records[1]["switchWatch"], Rows({{"x", nullptr, ""}}));
    EXPECT_EQ(records[1]["optionWatch"], Rows({{"o", nullptr, ""}}));
    EXPECT_EQ(records[2]["paramWatch"],
              Rows({{"a", nullptr, ""}, {"A", nullptr, ""}, {"b", nullptr, ""}}));
}

TEST(WatchLineJson, StringsKeepEveryCharacterAndReplaceBytesThatAreNotUtf8) {
    const struct {
        std::string item, parsed;
    } cases[] = {
        {R"(back\slash)", R"(back\slash)"},
        {"\"quote\"\"inside\"", "quote\"\"inside"},
        {"\"tab\there\"", "tab\there"},
        {"cr\rlf\nesc\x1b", "cr\rlf\nesc\x1b"},
        {"Größe=äöü€😀", "Größe=äöü€😀"},
        {"lone\xff", "lone\xef\xbf\xbd"},
        {"cut\xe2\x82", "cut\xef\xbf\xbd\xef\xbf\xbd"},
        {"overlong\xc0\xaf", "overlong\xef\xbf\xbd\xef\xbf\xbd"},
        {"surrogate\xed\xa0\x80", "surrogate\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},
    };
    for (const auto& c : cases) {
        const json records = RunJson({"--", "p " + c.item}, {}, 1);
        ASSERT_EQ(records.size(), 1u) << c.item;
        EXPECT_EQ(records[0]["params"], json({c.parsed})) << c.item;
    }
    // a NUL byte, which no argument can hold, arrives in a line of standard input
    const std::string nul = "p nul" + std::string(1, '\0') + "x\n";
    EXPECT_EQ(RunJson({"--all-lines"}, nul, 1)[0]["params"],
              json({"nul" + std::string(1, '\0') + "x"}));
    // the watched names, whose rows are made JSON once for all lines, are escaped as any text
    EXPECT_EQ(
        RunJson({"--params", "back\\slash,\"q\",tab\there,lone\xff", "p"}, {}, 1)[0]["paramWatch"],
        Rows({{"back\\slash", nullptr, ""},
              {"\"q\"", nullptr, ""},
              {"tab\there", nullptr, ""},
              {"lone\xef\xbf\xbd", nullptr, ""}}));
}

TEST(WatchLineOutput, TextsLongerThanAnOutputBlockComeOutWhole) {
    // Characters of one to four bytes and tabs at every offset, so that pieces end everywhere;
    // one argument can hold at most 128 KiB.
    std::string item;
    std::string escaped;
    while (item.size() < 100000)
        for (const std::string_view piece : {"a", "é", "€", "😀", "\t", "\xff"}) {
            item += piece;
            escaped += piece == "\t" ? "\\t" : piece == "\xff" ? "\\xff" : std::string(piece);
        }
    const std::string line = "p \"" + item + "\"";
    const ProcessResult table = RunProcess(kWatchLine, {"--", line});
    EXPECT_NE(table.out.find("\nparams    [\"" + escaped + "\"]\n"), std::string::npos);
    const ProcessResult json = RunProcess(kWatchLine, {"--json", "--", line});
    std::string replaced = item;
    for (std::size_t at; (at = replaced.find('\xff')) != std::string::npos;)
        replaced.replace(at, 1, "\xef\xbf\xbd");
    EXPECT_EQ(Records(json.out)[0]["params"], nlohmann::json({replaced}));
}

TEST(WatchLineMatches, PrintsOneLinePerEventWithWhereItWasFound) {
    const std::string file = WriteFile("matches.txt", "p nothing\np \"-src:a\tb\" MODE=x mode\n");
    const ProcessResult run =
        RunProcess(kWatchLine, {"--matches", "p Mode=1", "-f", file, "-f", "-"}, "p /Log\n");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "arg:1\tparam\tMode\texact\t1\n" +               //
                           file + ":2\tparam\tMode\tignore-case\tx\n" + //
                           file + ":2\tparam\tMode\tignore-case\t\n" +  //
                           file +
                           ":2\tswitch\tSrc\tignore-case\t\"a\\tb\"\n"
                           "-:1\tswitch\tLog\texact\t\n");
}

TEST(WatchLineInput, ArgumentsAreCommandLinesAndOptionsTakeOneValueEach) {
    const struct {
        Strings arguments;
        Strings lines;
        json paramWatch;
        int exitCode;
    } cases[] = {
        {{"--params", "Mode", "prog Mode=1"}, {"prog Mode=1"}, Rows({{"Mode", "True", "1"}}), 0},
        {{"--params=Mode", "a", "b"}, {"a", "b"}, Rows({{"Mode", nullptr, ""}}), 1},
        {{"--params", "a,b", "--params", "c", "p c"},
         {"p c"},
         Rows({{"a", "NO", ""}, {"b", "NO", ""}, {"c", "True", ""}}),
         0},
        {{"--params", "", "p Mode=1"}, {"p Mode=1"}, json::array(), 1},
        // a file name is a command line unless -f says it is a file
        {{"/etc/hostname"}, {"/etc/hostname"}, nullptr, 1},
        {{"--", "-p --Mode"}, {"-p --Mode"}, nullptr, 1},
    };
    for (const auto& c : cases) {
        const json records = RunJson(c.arguments, "not read\n", c.exitCode);
        Strings lines;
        for (const json& record : records)
            lines.push_back(record["line"]);
        EXPECT_EQ(lines, c.lines) << c.arguments[0];
        if (!c.paramWatch.is_null() && !records.empty()) {
            EXPECT_EQ(records[0]["paramWatch"], c.paramWatch) << c.arguments[0];
        }
    }
}

TEST(WatchLineInput, ReadsFilesAndStandardInputLineByLine) {
    const std::string first = WriteFile("first.txt", "p Mode=1\r\np Mode=2\rx\r\n\np Mode=3\r");
    const std::string second = WriteFile("second.txt", "p Mode=4");
    const struct {
        Strings arguments;
        std::string input;
        Strings lines;
        int exitCode;
    } cases[] = {
        // the CR of a CR LF ending goes; any other CR is text, the last line's too
        {{"-f", first}, "", {"p Mode=1", "p Mode=2\rx", "", "p Mode=3\r"}, 0},
        {{"--file", second, "-f", "-"}, "p Mode=5\r\n", {"p Mode=4", "p Mode=5"}, 0},
        {{}, "a\nb\r\n", {"a", "b"}, 1},
        {{"-f", "-", "-f", second}, "a", {"a", "p Mode=4"}, 0},
        // a lone - among the lines is standard input, read once after the other lines
        {{"p Mode=6", "-", "q Mode=7"}, "p Mode=8\n", {"p Mode=6", "q Mode=7", "p Mode=8"}, 0},
        {{"-f", "-", "--", "-"}, "p Mode=9\n", {"p Mode=9"}, 0},
    };
    for (const auto& c : cases) {
        Strings arguments = c.arguments;
        arguments.insert(arguments.begin(), "--all-lines");
        const json records = RunJson(arguments, c.input, c.exitCode);
        Strings lines;
        for (const json& record : records)
            lines.push_back(record["line"]);
        EXPECT_EQ(lines, c.lines) << c.input;
    }
    const json fromStandardInput = RunJson({"--all-lines", "-f", "-"}, "p\np\n", 1);
    ASSERT_EQ(fromStandardInput.size(), 2u);
    EXPECT_EQ(fromStandardInput[1]["file"], "-");
    EXPECT_EQ(fromStandardInput[1]["line_number"], 2);
}

// Lines that cannot match are passed over a buffer at a time, and the lines that can are still
// found with their numbers: in the first line, next to where a read ends, before a CR LF ending
// and on a last line without a line feed, from a file and through a pipe, whose reads are short.
TEST(WatchLineInput, LinesPassedOverKeepTheNumbersOfThoseFound) {
    std::string text;
    std::string wanted;
    const std::size_t lines = 30000;
    for (std::size_t n = 1; n <= lines; ++n) {
        const bool match = n == 1 || n % 997 == 0 || n == 6553 || n == lines;
        text += match ? fmt::format("p -x MODE={}", n) : fmt::format("p -m nothing x-Mode {}", n);
        text += n == 6553 ? "\r\n" : n == lines ? "" : "\n";
        if (match)
            wanted += fmt::format("{{0}}:{}\tparam\tMode\tignore-case\t{}\n", n, n);
    }
    const std::string file = WriteFile("passed-over.txt", text);
    for (const bool standardInput : {false, true}) {
        const ProcessResult run =
            RunProcess(kWatchLine, {"-o", "--params", "Mode", "-f", standardInput ? "-" : file},
                       standardInput ? text : "");
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.out, fmt::format(fmt::runtime(wanted), standardInput ? "-" : file));
        EXPECT_EQ(run.err, "");
    }
    // A bound below the buffer's size still finds each line too long among them.
    const std::string longLines =
        WriteFile("long-passed-over.txt", "p a\np " + std::string(200, 'x') + "\np b\np Mode=1\n");
    const ProcessResult bounded =
        RunProcess(kWatchLine, {"-c", "--params", "Mode", "--max-line", "100", "-f", longLines});
    EXPECT_EQ(bounded.exitCode, 2);
    EXPECT_EQ(bounded.out, "1\n");
    EXPECT_EQ(bounded.err, fmt::format("watch-line: {}:2: a command line of 202 bytes, longer than "
                                       "the 100 of --max-line, skipped\n",
                                       longLines));
}

TEST(WatchLineInput, EachLinesResultComesOutBeforeTheNextLineIsIn) {
    StartedProcess started = StartProcess(kWatchLine, {"--matches"});
    ASSERT_GT(started.pid, 0);
    const std::string line = "p Mode=1\n";
    ASSERT_EQ(write(started.in, line.data(), line.size()), static_cast<ssize_t>(line.size()));
    std::string out;
    pollfd output{started.out, POLLIN, 0};
    char buffer[256];
    while (out.find('\n') == std::string::npos && poll(&output, 1, 10000) > 0) {
        const ssize_t n = read(started.out, buffer, sizeof buffer);
        if (n <= 0)
            break;
        out.append(buffer, static_cast<std::size_t>(n));
    }
    EXPECT_EQ(out, "-:1\tparam\tMode\texact\t1\n");
    EXPECT_EQ(CollectOutput(started, {}).exitCode, 0);
}

TEST(WatchLineExit, StatusSaysWhetherAnythingMatchedOrWentWrong) {
    const std::string matching = WriteFile("matching.txt", "p Mode=1\n");
    const struct {
        Strings arguments;
        int exitCode;
        std::string err;
    } cases[] = {
        {{"p Mode=1"}, 0, ""},
        {{"p -Src"}, 0, ""},
        {{"p nothing"}, 1, ""},
        {{"--params", "", "--switches", "", "p Mode=1 -Src"}, 1, ""},
        {{"p Mode=1", "p nothing"}, 0, ""},
        // trouble wins over a match, and the rest is still read
        {{"-f", "/nonexistent/file", "-f", matching},
         2,
         "watch-line: /nonexistent/file: No such file or directory\n"},
        {{"-f", "/"}, 2, "watch-line: /: Is a directory\n"},
    };
    for (const auto& c : cases) {
        const ProcessResult run = RunProcess(kWatchLine, c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.arguments.back();
        EXPECT_EQ(run.err, c.err);
    }
    const ProcessResult rest = RunProcess(kWatchLine, {"-o", "-f", "/nonexistent", "-f", matching});
    EXPECT_EQ(rest.out, matching + ":1\tparam\tMode\texact\t1\n");
}

TEST(WatchLineExit, UsageErrorsGetOneLineAndAPointerToHelp) {
    const struct {
        Strings arguments;
        std::string message;
    } cases[] = {
        {{"--bogus"}, "unknown option '--bogus'"},
        // a line given without -- before it is taken for options, whose values may be secrets
        {{"mysql", "--password=Hunter2"}, "unknown option '--password'"},
        {{"mysql", "-pHunter2"}, "unknown option '-p'"},
        {{"-x", "line"}, "unknown option '-x'"},
        {{"--bogus", "--bad"}, "unknown option '--bogus'"},
        // what a terminal would not show as it is comes escaped
        {{"--bo\x1b[2Jgus"}, "unknown option \"--bo\\x1b[2Jgus\""},
        {{"--pid", "1\u202e"}, "--pid: \"1\\u202e\" is not a process ID"},
        {{"--params"}, "--params needs a value"},
        {{"-m"}, "--max-count needs a value"},
        {{"--json=x", "p"}, "--json takes no value"},
        {{"--follow=no"}, "--follow takes no value"},
        {{"--params", "a,,b"}, "--params: an empty name in 'a,,b'; names are set apart by commas"},
        {{"--switches", ",x"}, "--switches: an empty name in ',x'; names are set apart by commas"},
        {{"--switches", "Src,/"}, "--switches: '/' is a mark without a name"},
        {{"--pid", "abc"}, "--pid: 'abc' is not a process ID"},
        {{"--pid", "0"}, "--pid: '0' is not a process ID"},
        {{"--pid", "1", "--all-processes"}, "--pid and --all-processes cannot be used together"},
        {{"--json", "--matches"}, "--json and --matches cannot be used together"},
        {{"-c", "--json", "p"}, "--json and --count cannot be used together"},
        {{"--all-lines", "-o", "p"}, "--matches and --all-lines cannot be used together"},
        {{"--follow", "p Mode=1"}, "a LINE and --follow cannot be used together"},
        {{"--follow", "-f", "-"}, "--file and --follow cannot be used together"},
        {{"--interval", "100", "p"}, "--interval works only with --follow"},
        {{"--color", "yes", "p"}, "--color: 'yes' is not auto, always or never"},
        {{"--color"}, "--color needs a value"},
        // help and version only for a command line that is right
        {{"--version", "--bogus"}, "unknown option '--bogus'"},
        {{"--bogus", "--version"}, "unknown option '--bogus'"},
        {{"--help", "--pid", "x"}, "--pid: 'x' is not a process ID"},
        {{"--follow", "--interval", "0"},
         "--interval: '0' is not a number of milliseconds from 1 to 3600000"},
        {{"--via", "bpf", "p"}, "--via works only with --follow"},
        {{"--follow", "--via", "connector"}, "--via: 'connector' is not bpf, events or scan"},
        {{"--follow", "--via", "events", "--interval", "100"},
         "--interval and --via events cannot be used together"},
    };
    for (const auto& c : cases) {
        const ProcessResult run = RunProcess(kWatchLine, c.arguments);
        EXPECT_EQ(run.exitCode, 2) << c.arguments[0];
        EXPECT_EQ(run.err,
                  "watch-line: " + c.message + "\nTry 'watch-line --help' for more information.\n");
        EXPECT_EQ(run.out, "");
    }
}

TEST(WatchLineExit, VersionAndHelpGoToStandardOutput) {
    for (const Strings& arguments : {Strings{"--version"}, Strings{"--version", "-o", "p"}}) {
        const ProcessResult version = RunProcess(kWatchLine, arguments);
        EXPECT_EQ(version.exitCode, 0);
        EXPECT_EQ(version.out, std::string("watch-line ") + WATCHER_VERSION_STRING + "\n");
    }

    const ProcessResult help = RunProcess(kWatchLine, {"--help"});
    EXPECT_EQ(help.exitCode, 0);
    // the window's watch lists, which watch-line watches for unless told otherwise
    const std::string params = fmt::format("parameters  {}\n", fmt::join(window::kParamWatch, ","));
    const std::string switches =
        fmt::format("switches    {}\n", fmt::join(window::kSwitchWatch, ","));
    for (const std::string& shown : {std::string("Usage: watch-line [OPTIONS] [LINE...]"), params,
                                     switches, std::string("--json"), std::string("--matches"),
                                     std::string("Examples:\n  watch-line '")})
        EXPECT_NE(help.out.find(shown), std::string::npos) << shown;
}

TEST(WatchLineOutput, AWriteErrorStopsItWithOneLine) {
    for (const Strings& arguments : {Strings{"p Mode=1"}, Strings{"--json", "p Mode=1"},
                                     Strings{"-o", "p Mode=1"}, Strings{"--help"}}) {
        const ProcessResult run = RunProcess(kWatchLine, arguments, {}, {"/dev/full"});
        EXPECT_EQ(run.exitCode, 2) << arguments[0];
        EXPECT_EQ(run.err, "watch-line: write error: No space left on device\n");
    }
}

TEST(WatchLineOutput, AReaderThatLeavesEndsItQuietly) {
    std::string input;
    for (int i = 0; i < 1000; ++i)
        input += "prog Mode=Quest -Src:A.pas Password=MOXI\n";
    for (const bool ignored : {false, true}) {
        const ProcessResult run = RunUntilReaderLeaves(kWatchLine, {"--json"}, input, 4096,
                                                       {{}, ignored}, std::chrono::seconds(20));
        EXPECT_TRUE(run.ended) << "SIGPIPE ignored: " << ignored;
        EXPECT_EQ(run.exitCode, ignored ? 2 : 128 + SIGPIPE);
        EXPECT_EQ(run.err, "");
    }
}

TEST(WatchLineProcesses, ArgumentsAreSeenAsTheProgramSeesItsOwn) {
    const auto before = std::chrono::system_clock::now();
    IdleChild child(kArguments);
    ASSERT_GT(child.Pid(), 0);
    const json records = RunJson({"--pid", std::to_string(child.Pid())});
    const auto after = std::chrono::system_clock::now();
    ASSERT_EQ(records.size(), 1u);
    const json& record = records[0];
    EXPECT_EQ(record["pid"], child.Pid());
    EXPECT_EQ(record["entries"], json(kEntries));
    EXPECT_EQ(record["params"], json(Strings(kArguments.begin(), kArguments.end() - 1)));
    EXPECT_EQ(record["switches"], json({"Src:x y"}));
    EXPECT_EQ(record["paramWatch"][0], Rows({{"Mode", "True", "a b"}})[0]);
    ExpectProcessFields(record, before, after);
}

TEST(WatchLineProcesses, AProcessThatWroteATitleOverItsArgumentsIsReadAsItsTitle) {
    const std::string title = "backup Mode=full -Src:/home";
    IdleChild child({title}, kTitledChild);
    const json records = RunJson({"--pid", std::to_string(child.Pid())});
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0]["line"], title);
    EXPECT_EQ(records[0]["entries"], json({"backup", "Mode=full", "-Src:/home"}));
    EXPECT_EQ(records[0]["exe"], kTitledChild.string());
    EXPECT_EQ(records[0]["paramWatch"][0], Rows({{"Mode", "True", "full"}})[0]);
}

TEST(WatchLineProcesses, AnotherUsersProcessIsReadWithoutItsExecutable) {
    if (getuid() != 0 || std::string_view(SETPRIV).empty())
        GTEST_SKIP() << "reading a process as another user takes root and setpriv";
    IdleChild child({"Mode=1"});
    const ProcessResult run =
        RunProcess(SETPRIV, {"--reuid=65534", "--regid=65534", "--clear-groups",
                             kWatchLine.string(), "--json", "--pid", std::to_string(child.Pid())});
    EXPECT_EQ(run.err, "");
    const json records = Records(run.out);
    ASSERT_EQ(records.size(), 1u);
    // Its executable may not be read: the program is the word it was started by.
    EXPECT_EQ(records[0]["exe"], nullptr);
    EXPECT_EQ(records[0]["entries"], json({kIdleChild.filename().string(), "Mode=1"}));
    EXPECT_EQ(records[0]["uid"], 0);
    EXPECT_EQ(records[0]["user"], "root");
}

TEST(WatchLineProcesses, EveryRunningProcessIsFoundByItsPidButItself) {
    IdleChild first(kArguments);
    IdleChild second({"Mode=second"});
    // its own command line holds a watched switch
    StartedProcess started = StartProcess(
        kWatchLine, {"--json", "--all-lines", "--all-processes", "--switches=--all-processes"});
    const ProcessResult run = CollectOutput(started, {});
    // processes that end meanwhile, or that cannot be read, are left out without a word; another
    // test's watch-line may match
    EXPECT_NE(run.exitCode, 2);
    EXPECT_EQ(run.err, "");
    const json records = Records(run.out);
    EXPECT_EQ(RecordOf(records, first.Pid())["entries"], json(kEntries));
    EXPECT_EQ(RecordOf(records, second.Pid())["entries"],
              json({kIdleChild.string(), "Mode=second"}));
    for (const json& record : records)
        EXPECT_FALSE(record["entries"].empty()) << record["pid"];
    EXPECT_TRUE(RecordOf(records, started.pid).is_null());
}

TEST(WatchLineProcesses, BytesThatAreNotUtf8ShowEscapedInMatches) {
    IdleChild child({"Mode=\xff\xfe", "-Src:\xc3"});
    const ProcessResult run = RunProcess(kWatchLine, {"-o", "--pid", std::to_string(child.Pid())});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const std::string where = "pid:" + std::to_string(child.Pid());
    EXPECT_EQ(MatchFields(run.out), where + "\tparam\tMode\texact\t\"\\xff\\xfe\"\n" + where +
                                        "\tswitch\tSrc\texact\t\"\\xc3\"\n");
}

TEST(WatchLineProcesses, ANamedProcessThatCannotBeReadIsReportedAndSkipped) {
    IdleChild alive({"Mode=1"});
    IdleChild ended({"Mode=2"});
    const pid_t endedPid = ended.Pid();
    ended.End();
    const ProcessResult run = RunProcess(kWatchLine, {"-o", "--pid", std::to_string(endedPid),
                                                      "--pid", std::to_string(alive.Pid())});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.err, "watch-line: pid " + std::to_string(endedPid) + ": no such process\n");
    EXPECT_EQ(MatchFields(run.out),
              "pid:" + std::to_string(alive.Pid()) + "\tparam\tMode\texact\t1\n");
}

// A kernel thread: it has no arguments, and the kernel marks it with PF_KTHREAD in its flags.
pid_t AKernelThread() {
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::ifstream stat(entry.path() / "stat");
        std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        const std::size_t afterName = text.rfind(')');
        if (afterName == std::string::npos)
            continue;
        std::istringstream fields(text.substr(afterName + 2));
        std::string field;
        unsigned long flags = 0;
        // state, ppid, pgrp, session, tty_nr, tpgid, then flags
        for (int i = 0; i < 6; ++i)
            fields >> field;
        fields >> flags;
        if (flags & 0x00200000)
            return std::stoi(name);
    }
    return -1;
}

TEST(WatchLineProcesses, KernelThreadsAreSkipped) {
    const pid_t thread = AKernelThread();
    if (thread < 0)
        GTEST_SKIP() << "no kernel thread is visible here";
    const ProcessResult named = RunProcess(kWatchLine, {"--pid", std::to_string(thread)});
    EXPECT_EQ(named.exitCode, 2);
    EXPECT_EQ(named.err,
              "watch-line: pid " + std::to_string(thread) + ": no arguments: a kernel thread\n");
    EXPECT_EQ(named.out, "");
    const ProcessResult all = RunProcess(kWatchLine, {"--json", "--all-processes"});
    EXPECT_EQ(all.err, "");
    EXPECT_TRUE(RecordOf(Records(all.out), thread).is_null());
}

} // namespace

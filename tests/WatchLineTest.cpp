#include "RunProcess.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

using nlohmann::json;

namespace {

const std::filesystem::path kWatchLine = WATCH_LINE;

json RunJson(const std::vector<std::string>& Arguments, const std::string& Input = {}) {
    const ProcessResult run = RunProcess(kWatchLine, Arguments, Input);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    json lines = json::array();
    std::size_t start = 0;
    for (std::size_t end; (end = run.out.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(json::parse(run.out.substr(start, end - start)));
    return lines;
}

json Rows(std::vector<std::tuple<std::string, json, std::string>> Rows) {
    json list = json::array();
    for (auto& [name, mode, reference] : Rows)
        list.push_back({{"name", name}, {"mode", mode}, {"reference", reference}});
    return list;
}

TEST(WatchLine, PrintsTheWindowsResultsAsATable) {
    const ProcessResult run = RunProcess(
        kWatchLine,
        {R"(FIRST.EXE From:C:\LIB\WYV\JAP.EXE TO:C:\Lib\WYX\TEST.EXE Mode:Binary Password:MOXI)"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(
        run.out,
        R"(line      [FIRST.EXE From:C:\LIB\WYV\JAP.EXE TO:C:\Lib\WYX\TEST.EXE Mode:Binary Password:MOXI]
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

TEST(WatchLine, PrintsJsonWithTheWindowsWatchLists) {
    const json out = RunJson(
        {"--json", R"(Second.EXE /LST -SRC Mode=Quest DO IT ALL "DO IT ALL"  Password=Pravo)"});
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0]["entries"], json({"Second.EXE", "/LST", "-SRC", "Mode=Quest", "DO", "IT",
                                       "ALL", "DO IT ALL", "Password=Pravo"}));
    EXPECT_EQ(out[0]["params"],
              json({"Mode=Quest", "DO", "IT", "ALL", "DO IT ALL", "Password=Pravo"}));
    EXPECT_EQ(out[0]["switches"], json({"LST", "SRC"}));
    EXPECT_EQ(out[0]["paramWatch"], Rows({{"Mode", "True", "Quest"},
                                          {"Order", "NO", ""},
                                          {"User", "NO", ""},
                                          {"Password", "True", "Pravo"},
                                          {"Message", "NO", ""},
                                          {"Original", "NO", ""},
                                          {"from", "NO", ""},
                                          {"TO", "NO", ""}}));
    EXPECT_EQ(out[0]["switchWatch"],
              Rows({{"Src", "False", ""}, {"Dst", "NO", ""}, {"Log", "NO", ""}}));
}

TEST(WatchLine, ReadsLinesFromStandardInputWithChosenWatchLists) {
    const json out =
        RunJson({"--json", "--params", "a,A", "--switches", "x"}, "p a=1 -X:2\n\np nothing here\n");
    ASSERT_EQ(out.size(), 3u);
    // names that differ only in case share their rows, so the later event for A shows in both
    EXPECT_EQ(out[0]["paramWatch"], Rows({{"a", "False", "1"}, {"A", "False", "1"}}));
    EXPECT_EQ(out[0]["switchWatch"], Rows({{"x", "False", "2"}}));
    EXPECT_EQ(out[1]["entries"], json::array());
    // no match leaves the mode unset, as the window leaves its columns empty
    EXPECT_EQ(out[2]["paramWatch"], Rows({{"a", nullptr, ""}, {"A", nullptr, ""}}));
}

TEST(WatchLine, LinesThatBeginWithADashFollowTwoDashes) {
    const json out = RunJson({"--json", "--", "-p -Log"});
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0]["switches"], json({"Log"}));
}

TEST(WatchLine, BadOptionsGetUsageAndExitCodeTwo) {
    for (const std::vector<std::string>& arguments :
         std::vector<std::vector<std::string>>{{"--bogus"}, {"--params"}, {"-x", "line"}}) {
        const ProcessResult run = RunProcess(kWatchLine, arguments);
        EXPECT_EQ(run.exitCode, 2) << arguments[0];
        EXPECT_NE(run.err.find("Usage:"), std::string::npos) << run.err;
        EXPECT_TRUE(run.out.empty());
    }
}

} // namespace

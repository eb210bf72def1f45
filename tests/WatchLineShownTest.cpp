// SPDX-License-Identifier: MIT
// What watch-line shows is safe to show: the References of redacted names never reach its output,
// and no text can turn the direction in which a terminal lays out what follows it.
#include "WatchLineRun.h"

#include <fmt/format.h>

namespace {

const Strings kFormats[] = {{}, {"--json"}, {"-o"}};

TEST(WatchLineRedact, NoByteOfARedactedReferenceIsShownInAnyFormat) {
    const std::string secret = "\xc2\xa4\xc2\xa6\xc2\xa4";
    const Strings lines{
        "p Password=" + secret,
        // matched only with case ignored, which --exact does not count: hidden all the same
        "p PASSWORD:" + secret,
        "p \"Password=" + secret + " " + secret + "\"",
        // a group of entries that the component joins into one item
        "p \"\"Password=" + secret + " " + secret + "\"\"",
        "p -Password:" + secret,
        "p \"/password=" + secret + "\t" + secret + "\"",
        "p Password=" + std::string(300, 'x') + secret,
        "p Password:=" + secret,
    };
    const std::string file = WriteFile("redact.txt", lines[0] + "\n" + lines[2] + "\n");
    IdleChild child({"Password=" + secret, "-Password:" + secret + " " + secret, "Mode=1"});
    for (const Strings& format : kFormats)
        for (const Strings& more : {Strings{}, Strings{"--exact"}}) {
            Strings arguments = format;
            arguments.insert(arguments.end(), more.begin(), more.end());
            for (const char* option :
                 {"--params=Password,Mode", "--switches=Password", "--redact=Password"})
                arguments.push_back(option);
            for (const Strings& source :
                 {lines, Strings{"-f", file}, Strings{"--pid", std::to_string(child.Pid())}}) {
                Strings all = arguments;
                all.insert(all.end(), source.begin(), source.end());
                const ProcessResult run = RunProcess(kWatchLine, all);
                const std::string shown = format.empty() ? "table" : format[0];
                EXPECT_EQ(ShownBytesOfSecrets(run.out), "") << shown << " " << source[0] << "\n"
                                                            << run.out;
                EXPECT_EQ(run.err, "");
                EXPECT_NE(run.out.find("***"), std::string::npos) << shown << " " << source[0];
            }
        }
}

TEST(WatchLineRedact, EverythingAfterTheSeparatorIsHiddenAndNothingElse) {
    const std::string line =
        R"(p Mode=open Password=a:b "Password=c d" -Password:e ""Password=f g"" Password)";
    const json records = RunJson(
        {"--params", "Password,Mode", "--switches", "Password", "--redact", "password", line});
    ASSERT_EQ(records.size(), 1u);
    const json& record = records[0];
    EXPECT_EQ(record["line"],
              "p Mode=open Password=*** Password=*** -Password:*** \"Password=*** ***\" Password");
    EXPECT_EQ(record["entries"], json({"p", "Mode=open", "Password=***", "Password=***",
                                       "-Password:***", "\"Password=***", "***\"", "Password"}));
    // a group's items are those of its entries as shown: each hidden entry shows ***
    EXPECT_EQ(record["params"],
              json({"Mode=open", "Password=***", "Password=***", "Password=*** ***", "Password"}));
    EXPECT_EQ(record["switches"], json({"Password:***"}));
    // the last match of Password was the bare name, which has no Reference to hide
    EXPECT_EQ(record["paramWatch"], Rows({{"Password", "True", ""}, {"Mode", "True", "open"}}));
    EXPECT_EQ(record["switchWatch"], Rows({{"Password", "True", "***"}}));

    // a line without a hidden Reference is shown as it was given
    const ProcessResult plain = RunProcess(
        kWatchLine, {"-o", "--redact", "Password", "--params", "Password,Mode", "p  Mode=\"a\""});
    EXPECT_EQ(plain.out, "arg:1\tparam\tMode\texact\t\"\\\"a\\\"\"\n");
    const json untouched = RunJson({"--redact", "Password", "p  Mode=x\tPassword"});
    EXPECT_EQ(untouched[0]["line"], "p  Mode=x\tPassword");
}

TEST(WatchLineRedact, OnlyWatchedNamesCanBeRedacted) {
    const struct {
        Strings arguments;
        std::string name;
    } cases[] = {
        {{"--redact", "Secret", "p"}, "Secret"},
        {{"--params", "User", "--redact=Password", "p"}, "Password"},
        {{"--redact", "Mode,Src,Sr", "p"}, "Sr"},
    };
    for (const auto& c : cases) {
        const ProcessResult run = RunProcess(kWatchLine, c.arguments);
        EXPECT_EQ(run.exitCode, 2) << c.name;
        EXPECT_EQ(run.err, "watch-line: --redact: '" + c.name +
                               "' is not a watched name\nTry 'watch-line --help' for more "
                               "information.\n");
    }
}

// The bidirectional controls: embeddings and overrides, isolates, and the directional marks.
const std::vector<std::pair<std::string, std::string>> kBidiControls{
    {"\u202a", "202a"}, {"\u202b", "202b"}, {"\u202c", "202c"}, {"\u202d", "202d"},
    {"\u202e", "202e"}, {"\u2066", "2066"}, {"\u2067", "2067"}, {"\u2068", "2068"},
    {"\u2069", "2069"}, {"\u200e", "200e"}, {"\u200f", "200f"}, {"\u061c", "061c"},
};

TEST(WatchLineShown, BidirectionalControlsAreEscapedInEveryFormat) {
    for (const auto& [control, code] : kBidiControls) {
        const std::string line = "p Mode=a" + control + "b";
        const ProcessResult table = RunProcess(kWatchLine, {"--params", "Mode", line});
        EXPECT_EQ(table.out.find(control), std::string::npos) << code;
        EXPECT_NE(table.out.find("          [\"Mode=a\\u" + code + "b\"]\n"), std::string::npos)
            << code << "\n"
            << table.out;
        EXPECT_NE(table.out.find("True   \"a\\u" + code + "b\"\n"), std::string::npos) << code;

        const ProcessResult matches = RunProcess(kWatchLine, {"-o", "--params", "Mode", line});
        EXPECT_EQ(matches.out, "arg:1\tparam\tMode\texact\t\"a\\u" + code + "b\"\n");

        const ProcessResult json = RunProcess(kWatchLine, {"--json", "--params", "Mode", line});
        EXPECT_EQ(json.out.find(control), std::string::npos) << code;
        EXPECT_NE(json.out.find("\"Mode=a\\u" + code + "b\""), std::string::npos) << code;
        EXPECT_EQ(Records(json.out)[0]["params"], nlohmann::json({"Mode=a" + control + "b"}));
    }
    // other characters outside ASCII are still shown as they are
    const ProcessResult plain = RunProcess(kWatchLine, {"-o", "--params", "Mode", "p Mode=Zoë€"});
    EXPECT_EQ(plain.out, "arg:1\tparam\tMode\texact\tZoë€\n");
}

} // namespace

// SPDX-License-Identifier: MIT
// Secrets in every shape a command line gives them never reach watch-line's output, in any format
// and from any source; and GNU options, which carry most of them, are watched as getopt_long
// reads them.
#include "WatchLineRun.h"

#include <optional>
#include <string>

namespace {

const std::string kSecret = "\xc2\xa4\xc2\xa6\xc2\xa4";
const std::string kTwoWords = "\xc2\xa4 \xc2\xa6";
// Longer than any Reference, which holds 255 characters.
const std::string kLong = [] {
    std::string text;
    for (int i = 0; i < 300; ++i)
        text += "\xc2\xa6";
    return text;
}();

const Strings kWatched{"--params=Password,Mode", "--switches=Password", "--options=password,p",
                       "--redact=Password,p"};

struct SecretCase {
    std::string shape;
    Strings watched;
    // As a line, given as an argument and read from a file.
    std::string line;
    // As a process's arguments after its program, when a process can hold the shape.
    std::optional<Strings> arguments;
};

const SecretCase kSecretCases[] = {
    {"--NAME=VALUE", kWatched, "mysql --password=" + kSecret, Strings{"--password=" + kSecret}},
    {"--NAME VALUE", kWatched, "mysql --password " + kSecret, Strings{"--password", kSecret}},
    {"-NVALUE", kWatched, "mysql -p" + kSecret, Strings{"-p" + kSecret}},
    {"-N VALUE", kWatched, "mysql -p " + kSecret, Strings{"-p", kSecret}},
    {"an option in another case", kWatched, "mysql --PassWord=" + kSecret,
     Strings{"--PassWord=" + kSecret}},
    {"a value that begins with a slash", kWatched, "mysql --password /" + kSecret,
     Strings{"--password", "/" + kSecret}},
    {"a quoted value", kWatched, "mysql --password \"" + kTwoWords + "\"",
     Strings{"--password", kTwoWords}},
    {"a quoted option", kWatched, "mysql \"--password=" + kTwoWords + "\"",
     Strings{"--password=" + kTwoWords}},
    {"a long value", kWatched, "mysql --password=" + kLong, Strings{"--password=" + kLong}},
    {"parameters and switches", kWatched,
     "p Password=" + kSecret + " PASSWORD:" + kSecret + " -Password:" + kSecret +
         " /password=" + kSecret,
     Strings{"Password=" + kSecret, "PASSWORD:" + kSecret, "-Password:" + kSecret,
             "/password=" + kSecret}},
    // without options, matches are not held back to the end of the evaluation
    {"parameters and switches alone",
     {"--params=Mode,Password", "--switches=Password", "--redact=Password"},
     "p Password=" + kSecret + " PASSWORD:" + kSecret + " -Password:" + kSecret +
         " \"\"Password=" + kTwoWords + "\"\" Mode=open",
     std::nullopt},
    {"a quoted parameter", kWatched, "p \"Password=" + kTwoWords + "\"",
     Strings{"Password=" + kTwoWords}},
    {"a group of entries", kWatched, "p \"\"Password=" + kTwoWords + "\"\"", std::nullopt},
    {"a long parameter", kWatched, "p Password=" + kLong, Strings{"Password=" + kLong}},
    {"a value that holds a watched parameter",
     {"--options=token", "--params=x", "--redact=token"},
     "p --token x=" + kSecret,
     Strings{"--token", "x=" + kSecret}},
    {"a longer watched name after a hidden one",
     {"--params=Password,Password:admin", "--redact=Password"},
     "mysql Password:admin=" + kSecret,
     Strings{"Password:admin=" + kSecret}},
    {"a shorter watched name before a hidden one",
     {"--params=db,db:password", "--redact=db:password"},
     "p db:password=" + kSecret,
     Strings{"db:password=" + kSecret}},
    {"the shipped names",
     {"--secrets"},
     "curl --token " + kSecret + " -H \"Authorization: Bearer " + kSecret +
         "\" api-key=" + kSecret + " --Client-Secret=" + kSecret + " /PASSWD:" + kSecret,
     Strings{"--token", kSecret, "-H", "Authorization: Bearer " + kSecret, "api-key=" + kSecret,
             "--Client-Secret=" + kSecret, "/PASSWD:" + kSecret}},
};

const Strings kFormats[] = {{}, {"--json"}, {"-o"}};

std::string Described(const Strings& Format, const std::string& Source, const SecretCase& Case) {
    return (Format.empty() ? std::string("table") : Format[0]) + " from " + Source + ": " +
           Case.shape;
}

void ExpectHidden(const Strings& Format, const Strings& Source, const std::string& Described,
                  const Strings& Watched) {
    Strings arguments = Format;
    arguments.insert(arguments.end(), Watched.begin(), Watched.end());
    arguments.insert(arguments.end(), Source.begin(), Source.end());
    const ProcessResult run = RunProcess(kWatchLine, arguments);
    EXPECT_EQ(run.exitCode, 0) << Described << "\n" << run.err;
    EXPECT_EQ(ShownBytesOfSecrets(run.out), "") << Described << "\n" << run.out;
    EXPECT_EQ(ShownBytesOfSecrets(run.err), "") << Described << "\n" << run.err;
    EXPECT_NE(run.out.find("***"), std::string::npos) << Described << "\n" << run.out;
}

TEST(WatchLineSecrets, NoByteOfASecretIsShownInAnyFormatFromAnySource) {
    for (const SecretCase& c : kSecretCases) {
        const std::string file = WriteFile("secrets.txt", c.line + "\n");
        std::optional<IdleChild> child;
        if (c.arguments)
            child.emplace(*c.arguments);
        for (const Strings& format : kFormats) {
            ExpectHidden(format, {"--", c.line}, Described(format, "an argument", c), c.watched);
            ExpectHidden(format, {"-f", file}, Described(format, "a file", c), c.watched);
            if (child)
                ExpectHidden(format, {"--pid", std::to_string(child->Pid())},
                             Described(format, "a process", c), c.watched);
        }
    }
}

TEST(WatchLineSecrets, ARetitledProcessHidesTheSecretsOfItsTitle) {
    IdleChild child({"backup Password=" + kSecret + " --token " + kSecret}, kTitledChild);
    for (const Strings& format : kFormats)
        ExpectHidden(format, {"--pid", std::to_string(child.Pid())},
                     (format.empty() ? std::string("table") : format[0]) + " of a title",
                     {"--secrets"});
}

TEST(WatchLineOptions, AreReadAsGetoptLongReadsThemAndShownInEveryFormat) {
    const Strings watched{"--options=password,p,user,v"};
    const std::string line = "mysql --password=Hunter2 -pHunter4 --USER admin -v -- --password=no";
    Strings arguments = {"-o"};
    arguments.insert(arguments.end(), watched.begin(), watched.end());
    arguments.push_back(line);
    const ProcessResult matches = RunProcess(kWatchLine, arguments);
    EXPECT_EQ(matches.exitCode, 0);
    EXPECT_EQ(matches.out, "arg:1\toption\tpassword\texact\tHunter2\n"
                           "arg:1\toption\tp\texact\tHunter4\n"
                           "arg:1\toption\tuser\tignore-case\tadmin\n"
                           "arg:1\toption\tv\texact\t\n");

    const json records = RunJson({watched[0], line});
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0]["optionWatch"], Rows({{"password", "True", "Hunter2"},
                                               {"p", "True", "Hunter4"},
                                               {"user", "False", "admin"},
                                               {"v", "True", ""}}));
    EXPECT_EQ(records[0]["paramWatch"], json::array());

    const ProcessResult table =
        RunProcess(kWatchLine, {"--options=password,token", "p --password x"});
    EXPECT_NE(table.out.find("\nlist    watched   mode   reference\n"
                             "option  password  True   x\n"
                             "option  token     NO\n"),
              std::string::npos)
        << table.out;
}

TEST(WatchLineOptions, AProcessesOptionsAreItsArgumentsAndLongValuesAreCut) {
    std::string value;
    for (int i = 0; i < 300; ++i)
        value += "\u00e9";
    IdleChild child({"--password", "two words", "--token=" + value});
    const json records =
        RunJson({"--options=password,token", "--pid", std::to_string(child.Pid())});
    ASSERT_EQ(records.size(), 1u);
    // a Reference holds at most 255 characters, as the component's do
    EXPECT_EQ(records[0]["optionWatch"],
              Rows({{"password", "True", "two words"},
                    {"token", "True", value.substr(0, std::size_t{2} * 255)}}));
}

} // namespace

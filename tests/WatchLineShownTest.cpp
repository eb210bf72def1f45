// SPDX-License-Identifier: MIT
// What watch-line shows is safe to show: the References of redacted names never reach its output,
// and no text can make a terminal act, turn the direction in which it lays out what follows, or
// hide itself, in any format or message.
#include "WatchLineRun.h"

#include <fmt/format.h>

#include <cstdlib>
#include <optional>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>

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

// Every character that is never written as it is, with its escape for a terminal and in JSON:
// what makes a terminal act, what turns the direction of the text after it, and what takes no
// room. A byte that is not UTF-8 stands for the C1 controls as a terminal in another character set
// takes them; JSON has it as U+FFFD.
const struct {
    std::string text;
    std::string terminal;
    std::string json;
} kUnsafe[] = {
    {"\x01", "\\x01", "\\u0001"},
    {"\x1b]52;c;aGk=\x07", "\\x1b]52;c;aGk=\\x07", "\\u001b]52;c;aGk=\\u0007"},
    {"\x1b[2J", "\\x1b[2J", "\\u001b[2J"},
    {"\x7f", "\\x7f", "\\u007f"},
    {"\u0080", "\\u0080", "\\u0080"},
    {"\u0085", "\\u0085", "\\u0085"},
    {"\u009b2J", "\\u009b2J", "\\u009b2J"},
    {"\u009f", "\\u009f", "\\u009f"},
    {"\x9b"
     "2J",
     "\\x9b"
     "2J",
     "\ufffd"
     "2J"},
    {"\x9d", "\\x9d", "\ufffd"},
    {"\u202a", "\\u202a", "\\u202a"},
    {"\u202b", "\\u202b", "\\u202b"},
    {"\u202c", "\\u202c", "\\u202c"},
    {"\u202d", "\\u202d", "\\u202d"},
    {"\u202e", "\\u202e", "\\u202e"},
    {"\u2066", "\\u2066", "\\u2066"},
    {"\u2067", "\\u2067", "\\u2067"},
    {"\u2068", "\\u2068", "\\u2068"},
    {"\u2069", "\\u2069", "\\u2069"},
    {"\u200e", "\\u200e", "\\u200e"},
    {"\u200f", "\\u200f", "\\u200f"},
    {"\u061c", "\\u061c", "\\u061c"},
    {"\u200b", "\\u200b", "\\u200b"},
    {"\u200c", "\\u200c", "\\u200c"},
    {"\u200d", "\\u200d", "\\u200d"},
    {"\u2060", "\\u2060", "\\u2060"},
    {"\u2064", "\\u2064", "\\u2064"},
    {"\u00ad", "\\u00ad", "\\u00ad"},
    {"\ufeff", "\\ufeff", "\\ufeff"},
    {"\U000e0000", "\\U000e0000", "\\udb40\\udc00"},
    {"\U000e0041", "\\U000e0041", "\\udb40\\udc41"},
    {"\U000e007f", "\\U000e007f", "\\udb40\\udc7f"},
};

// Runs watch-line with `Arguments`, in the environment's locale or in one whose characters are
// not UTF-8.
ProcessResult RunIn(bool Utf8, const Strings& Arguments) {
    if (Utf8)
        return RunProcess(kWatchLine, Arguments);
    Strings arguments{"LC_ALL=C", kWatchLine.string()};
    arguments.insert(arguments.end(), Arguments.begin(), Arguments.end());
    return RunProcess("/usr/bin/env", arguments);
}

TEST(WatchLineShown, UnsafeCharactersAreEscapedInEveryFormatAndEveryMessage) {
    for (const bool utf8 : {true, false})
        for (const auto& c : kUnsafe) {
            const std::string text = "a" + c.text + "b";
            const std::string escaped = "a" + c.terminal + "b";
            const std::string line = "p Mode=" + text;
            const std::string where = c.terminal + (utf8 ? "" : " (C locale)");

            const ProcessResult table = RunIn(utf8, {"--params", "Mode", line});
            EXPECT_EQ(table.out.find(c.text), std::string::npos) << where;
            EXPECT_NE(table.out.find("          [\"Mode=" + escaped + "\"]\n"), std::string::npos)
                << where << "\n"
                << table.out;
            EXPECT_NE(table.out.find("True   \"" + escaped + "\"\n"), std::string::npos) << where;

            const ProcessResult matches = RunIn(utf8, {"-o", "--params", "Mode", line});
            EXPECT_EQ(matches.out, "arg:1\tparam\tMode\texact\t\"" + escaped + "\"\n") << where;

            const ProcessResult json = RunIn(utf8, {"--json", "--params", "Mode", line});
            EXPECT_EQ(json.out.find(c.text), std::string::npos) << where;
            EXPECT_NE(json.out.find("\"Mode=a" + c.json + "b\""), std::string::npos)
                << where << "\n"
                << json.out;
            if (c.json.starts_with("\\")) {
                EXPECT_EQ(Records(json.out)[0]["params"], nlohmann::json({"Mode=" + text}))
                    << where;
            }

            // outside text in messages: a file's name, and an option's value
            const ProcessResult missing = RunIn(utf8, {"-f", "/nonexistent/" + text});
            EXPECT_EQ(missing.err,
                      "watch-line: \"/nonexistent/" + escaped + "\": No such file or directory\n")
                << where;
            const ProcessResult refused = RunIn(utf8, {"--redact", text, "p"});
            EXPECT_EQ(refused.err.find(c.text), std::string::npos) << where;
            EXPECT_NE(refused.err.find(escaped), std::string::npos) << where << "\n" << refused.err;
        }
    // other characters outside ASCII are still shown as they are
    const ProcessResult plain = RunProcess(kWatchLine, {"-o", "--params", "Mode", "p Mode=Zoë€"});
    EXPECT_EQ(plain.out, "arg:1\tparam\tMode\texact\tZoë€\n");
    const ProcessResult named = RunProcess(kWatchLine, {"-f", "/nonexistent/Zoë"});
    EXPECT_EQ(named.err, "watch-line: /nonexistent/Zoë: No such file or directory\n");
}

// A run whose standard output is a terminal: a pseudo-terminal that this test reads.
std::string RunOnATerminal(const Strings& Arguments) {
    const int terminal = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (terminal < 0 || grantpt(terminal) != 0 || unlockpt(terminal) != 0) {
        ADD_FAILURE() << "no pseudo-terminal";
        return {};
    }
    const ProcessResult run = RunProcess(kWatchLine, Arguments, {}, {ptsname(terminal)});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // Once the program has closed its side, what it wrote is read up to the end, which reads as
    // an error.
    std::string out;
    pollfd wait{terminal, POLLIN, 0};
    char buffer[4096];
    while (poll(&wait, 1, 20000) > 0) {
        const ssize_t got = read(terminal, buffer, sizeof buffer);
        if (got <= 0)
            break;
        out.append(buffer, static_cast<std::size_t>(got));
    }
    close(terminal);
    return out;
}

// Sets an environment variable for the programs this test starts, and takes it back after.
class Environment {
public:
    Environment(const char* Name, const char* Value) : name_(Name) {
        if (const char* was = std::getenv(Name))
            was_ = was;
        if (Value)
            setenv(Name, Value, 1);
        else
            unsetenv(Name);
    }
    Environment(const Environment&) = delete;
    Environment& operator=(const Environment&) = delete;
    ~Environment() {
        if (was_)
            setenv(name_, was_->c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> was_;
};

const std::string kName = "\x1b[01;31m";
const std::string kReference = "\x1b[01;32m";
const std::string kEnd = "\x1b[m";

TEST(WatchLineColour, NamesAndReferencesThatMatchedAreHighlightedWhereAsked) {
    const Environment term("TERM", "xterm");
    const Strings line{"--params", "Mode,User", "--switches", "Src", "p Mode=1 -src"};
    const std::string table = "param   " + kName + "Mode" + kEnd + "     True   " + kReference +
                              "1" + kEnd + "\nparam   User     NO\nswitch  " + kName + "Src" +
                              kEnd + "      False\n";
    const std::string matches = "arg:1\tparam\t" + kName + "Mode" + kEnd + "\texact\t" +
                                kReference + "1" + kEnd + "\narg:1\tswitch\t" + kName + "Src" +
                                kEnd + "\tignore-case\t\n";
    const struct {
        Strings options;
        const char* noColour;
        bool terminal;
        bool coloured;
    } cases[] = {
        {{"--color=always"}, nullptr, false, true},
        {{"--color", "always"}, "1", false, true},
        {{"--color=never"}, nullptr, true, false},
        {{"--color=auto"}, nullptr, false, false},
        {{}, nullptr, false, false},
        {{}, nullptr, true, true},
        {{"--color=never", "--color=auto"}, nullptr, true, true},
        // NO_COLOR set to anything but the empty text turns auto off
        {{}, "1", true, false},
        {{"--color=auto"}, "", true, true},
    };
    for (const auto& c : cases) {
        const Environment noColour("NO_COLOR", c.noColour);
        for (const bool matchLines : {false, true}) {
            Strings arguments = c.options;
            if (matchLines)
                arguments.push_back("-o");
            arguments.insert(arguments.end(), line.begin(), line.end());
            std::string out =
                c.terminal ? RunOnATerminal(arguments) : RunProcess(kWatchLine, arguments).out;
            // a terminal's output ends its lines in CR LF
            for (std::size_t at; (at = out.find('\r')) != std::string::npos;)
                out.erase(at, 1);
            const std::string shown = (c.options.empty() ? "" : c.options.back()) +
                                      (c.terminal ? " on a terminal" : "") +
                                      (matchLines ? " -o" : "");
            if (c.coloured) {
                EXPECT_NE(out.find(matchLines ? matches : table), std::string::npos)
                    << shown << "\n"
                    << out;
            } else {
                EXPECT_EQ(out.find('\x1b'), std::string::npos) << shown;
            }
        }
    }
    // a terminal that says it is dumb knows no colours, as grep and ls take it
    {
        const Environment dumb("TERM", "dumb");
        EXPECT_EQ(RunOnATerminal(line).find('\x1b'), std::string::npos);
    }
    // JSON is for scripts, and never coloured
    const ProcessResult json = RunProcess(kWatchLine, {"--json", "--color=always", "p Mode=1"});
    EXPECT_EQ(json.out.find('\x1b'), std::string::npos);
}

TEST(WatchLineColour, TextsFromOutsideAreEscapedInsideTheColour) {
    const std::string line = "p \"Mode=\x1b[m\x1b]0;x\x07\" \"-Src:\xff\u202e\"";
    for (const Strings& format : {Strings{}, Strings{"-o"}}) {
        Strings arguments = format;
        arguments.insert(arguments.end(),
                         {"--color=always", "--params=Mode", "--switches=Src", "--", line});
        const ProcessResult run = RunProcess(kWatchLine, arguments);
        for (const std::string_view escaped : {R"("\x1b[m\x1b]0;x\x07")", R"("\xff\u202e")"}) {
            std::string coloured = kReference;
            coloured.append(escaped).append(kEnd);
            EXPECT_NE(run.out.find(coloured), std::string::npos) << run.out;
        }
        // the only escape characters are those of the colours
        std::string rest = run.out;
        for (const std::string& code : {kName, kReference, kEnd})
            for (std::size_t at; (at = rest.find(code)) != std::string::npos;)
                rest.erase(at, code.size());
        EXPECT_EQ(rest.find('\x1b'), std::string::npos) << rest;
    }
}

} // namespace

// SPDX-License-Identifier: MIT
#include "Options.h"

#include "AsciiCase.h"
#include "EmptyValues.h"
#include "SecretNames.h"
#include "WindowWatchLists.h"
#include "report/Journal.h"
#include "report/Text.h"
#include "sources/LineReader.h"

#include <watcher/Version.h>

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <functional>
#include <limits>
#include <optional>
#include <string_view>
#include <unordered_set>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Unless told otherwise, watch-line watches for what the window does.
using window::kParamWatch;
using window::kSwitchWatch;

std::string Joined(const watcher::TStringList& Names) {
    return fmt::format("{}", fmt::join(Names, ","));
}

// A text of the user's in a message: in single quotes, or escaped in double ones when a terminal
// would not show it as it is.
std::string Quoted(std::string_view Text) {
    return ShowsAsItIs(Text) ? fmt::format("'{}'", Text) : Visible(Text);
}

// What a list of names keeps of a name as it is written.
enum class Marks {
    // A parameter's or an option's name is kept whole.
    Kept,
    // A switch's name may be written with its own mark, one leading `-` or `/`, which is not
    // part of the name: `--password` is the switch the window calls `-password`.
    Dropped,
};

void AddName(const std::string& Option, std::string_view Name, Marks Marks,
             watcher::TStringList& Names) {
    if (Marks == Marks::Dropped && !Name.empty() && (Name[0] == '-' || Name[0] == '/')) {
        if (Name.size() == 1)
            throw CLI::ValidationError(Option,
                                       fmt::format("{} is a mark without a name", Quoted(Name)));
        Name.remove_prefix(1);
    }
    Names.emplace_back(Name);
}

// The names of `File`, one a line; empty lines are left out.
void AddNamesOfFile(const std::string& Option, const std::string& File, Marks Marks,
                    watcher::TStringList& Names) {
    const int fd = open(File.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw CLI::ValidationError(Option,
                                   fmt::format("{}: {}", Quoted(File), std::strerror(errno)));
    bool tooLong = false;
    LineReader reader(
        fd, {}, {kDefaultMaxLineBytes, [&](std::uint64_t, std::uint64_t) { tooLong = true; }});
    try {
        for (std::string_view line; reader.Next(line);)
            if (!line.empty())
                AddName(Option, line, Marks, Names);
    } catch (const ReadError& error) {
        close(fd);
        throw CLI::ValidationError(Option,
                                   fmt::format("{}: {}", Quoted(File), std::strerror(error.error)));
    }
    close(fd);
    if (tooLong)
        throw CLI::ValidationError(Option, fmt::format("{}: a line longer than {} bytes",
                                                       Quoted(File), kDefaultMaxLineBytes));
}

// One value of a list option: `@FILE`, or names set apart by commas, none when it is empty, so
// that `--params ''` watches no parameter at all.
void AddNames(const std::string& Option, std::string_view Value, Marks Marks,
              watcher::TStringList& Names) {
    if (Value.starts_with('@')) {
        AddNamesOfFile(Option, std::string(Value.substr(1)), Marks, Names);
        return;
    }
    if (Value.empty())
        return;
    for (std::size_t start = 0;;) {
        const std::size_t comma = std::min(Value.find(',', start), Value.size());
        if (comma == start)
            throw CLI::ValidationError(
                Option,
                fmt::format("an empty name in {}; names are set apart by commas", Quoted(Value)));
        AddName(Option, Value.substr(start, comma - start), Marks, Names);
        if (comma == Value.size())
            return;
        start = comma + 1;
    }
}

// A check of a whole number from `Least` to `Most`, in the tool's words: "'x' is not a count".
template <typename Number>
CLI::Validator NumberCheck(Number Least, Number Most, std::string Expected) {
    return CLI::Validator(
        [=](std::string& Value) -> std::string {
            Number number = 0;
            const char* end = Value.data() + Value.size();
            const auto [stop, error] = std::from_chars(Value.data(), end, number);
            if (error == std::errc() && stop == end && number >= Least && number <= Most)
                return {};
            return fmt::format("{} is not {}", Quoted(Value), Expected);
        },
        "");
}

// A check that the value is one of `Words`.
CLI::Validator WordCheck(std::vector<std::string> Words) {
    return CLI::Validator(
        [=](std::string& Value) -> std::string {
            if (std::find(Words.begin(), Words.end(), Value) != Words.end())
                return {};
            const std::vector<std::string> others(Words.begin(), Words.end() - 1);
            return fmt::format("{} is not {} or {}", Quoted(Value), fmt::join(others, ", "),
                               Words.back());
        },
        "");
}

// A number of bytes, with K, M or G after it for so many KiB, MiB or GiB, from 1 to half of what
// memory can count; nothing when `Value` is not one.
std::optional<std::size_t> BytesIn(std::string_view Value) {
    std::size_t unit = 1;
    if (const std::size_t at = std::string_view("KMG").find(Value.empty() ? ' ' : Value.back());
        at != std::string_view::npos) {
        unit = std::size_t{1} << (10 * (at + 1));
        Value.remove_suffix(1);
    }
    std::size_t number = 0;
    const char* end = Value.data() + Value.size();
    const auto [stop, error] = std::from_chars(Value.data(), end, number);
    if (error != std::errc() || stop != end || number == 0 ||
        number > std::numeric_limits<std::size_t>::max() / 2 / unit)
        return {};
    return number * unit;
}

CLI::Validator BytesCheck() {
    return CLI::Validator(
        [](std::string& Value) -> std::string {
            return BytesIn(Value) ? std::string() : Quoted(Value) + " is not a number of bytes";
        },
        "");
}

// Every name to redact is watched, so that no Reference meant to be hidden can slip through a name
// that would never match.
void CheckRedacted(const Options& Options) {
    // A set of the few hidden names, against which each of the many watched names is looked up.
    std::unordered_set<std::string_view, AsciiCaseHash, AsciiCaseEqual> unwatched(
        Options.redact.begin(), Options.redact.end());
    for (const watcher::TStringList* names :
         {&Options.paramWatch, &Options.switchWatch, &Options.optionWatch})
        for (const std::string& name : *names) {
            if (unwatched.empty())
                return;
            unwatched.erase(name);
        }
    for (const std::string& name : Options.redact)
        if (unwatched.contains(name))
            throw CLI::ValidationError("--redact",
                                       fmt::format("{} is not a watched name", Quoted(name)));
}

// The shipped names of secrets are watched in every list, and hidden.
void AddSecrets(Options& Options) {
    watcher::TStringList names;
    try {
        names = SecretNames();
    } catch (const std::runtime_error& error) {
        throw CLI::ValidationError("--secrets", error.what());
    }
    for (watcher::TStringList* list :
         {&Options.paramWatch, &Options.switchWatch, &Options.optionWatch, &Options.redact})
        list->insert(list->end(), names.begin(), names.end());
}

// An option's name without its value: a line given without `--` before it may be taken for an
// option, and what it holds may be a secret.
std::string OptionName(std::string_view Word) {
    if (Word.starts_with("--"))
        return std::string(Word.substr(0, Word.find('=')));
    return std::string(Word.substr(0, 2));
}

// What CLI11 refused, in the tool's own words.
std::string InOwnWords(const CLI::ParseError& Error, const CLI::App& App) {
    const std::string what = Error.what();
    // CLI11 names the positional arguments by their type.
    const auto shown = [](std::string Option) {
        return Option == "LINE" ? std::string("a LINE") : Option;
    };
    const auto around = [&](std::string_view Between) {
        const std::size_t at = what.find(Between);
        return std::pair{shown(what.substr(0, at)), shown(what.substr(at + Between.size()))};
    };
    if (dynamic_cast<const CLI::ExtrasError*>(&Error)) {
        const std::vector<std::string> extras = App.remaining();
        return extras.empty()
                   ? "unknown options"
                   : fmt::format("unknown option {}", Quoted(OptionName(extras.front())));
    }
    if (dynamic_cast<const CLI::ArgumentMismatch*>(&Error)) {
        // A flag is named without its dashes here.
        const std::size_t flag = what.find(" was given a disallowed flag override");
        if (flag != std::string::npos)
            return fmt::format("{}{} takes no value", flag > 1 ? "--" : "-", what.substr(0, flag));
        return fmt::format("{} needs a value", what.substr(0, what.find(':')));
    }
    if (dynamic_cast<const CLI::ExcludesError*>(&Error)) {
        const auto [first, second] = around(" excludes ");
        return fmt::format("{} and {} cannot be used together", first, second);
    }
    if (dynamic_cast<const CLI::RequiresError*>(&Error)) {
        const auto [first, second] = around(" requires ");
        return fmt::format("{} works only with {}", first, second);
    }
    // Our own checks say what was wrong, after the option's name.
    return Error.what();
}

std::string Footer() {
    return fmt::format(R"(Watched unless told otherwise, as in the window:
  parameters  {}
  switches    {}
Naming any list of names replaces the window's. A list is NAME,... set apart by commas, or
@FILE, a file of one name a line, and may be given again to add more. A switch's name may be
written with its own mark: one leading - or / is dropped, so that --switches=--password
watches what the window calls -password.

From files, standard input and processes, only the command lines that matched are printed,
unless --all-lines; a LINE argument is printed whether it matched or not.

GNU options: --options NAME watches --NAME, --NAME=VALUE and --NAME VALUE (unless VALUE
begins with -), and for a one-letter NAME -NVALUE and -N VALUE, as getopt_long reads them;
after a lone --, nothing is an option. The value is the Reference.

Secrets: --redact NAME shows *** for the values of NAME in every list that watches it and in
every output. --secrets watches as parameters, switches and options alike, and redacts, the
names of this file, one a line; give more names beside it with their list and --redact:
  {}

Following: --follow reports each process as it starts whose command line matched, until
SIGINT, SIGTERM or SIGHUP, -m, or the end of its output. It follows the first way it may:
  bpf     an eBPF program reads each new program's arguments in the kernel as it starts
          (root, or CAP_BPF with CAP_PERFMON)
  events  the kernel tells of each new program, whose arguments are then read from /proc
          (root or CAP_NET_ADMIN)
  scan    the running processes are scanned every MS milliseconds (--interval, 100 unless
          given)
--via WAY follows by that way alone, or ends with status 2 where it cannot. One line on
standard error says which way and why, another the figures at the end.

Output:
  (default)   a table for reading: the line, its entries, the found parameters and switches,
              and per watched name its match mode (True exact, False case ignored, NO another
              name of its list matched) and Reference
  --json      one JSON object per command line, for scripts
  --matches   one line per match, its fields set apart by tabs: where, param, switch or
              option, the watched name, exact or ignore-case, the Reference; for a process
              its parent, user ID and name, executable, time and container ID
  -c          the number of command lines that matched; per source with several
  --journal   one systemd journal entry per watched name matched, with WATCH_LINE_ fields
              and the JSON object in WATCH_LINE_JSON; the messages become entries too
A text with a control character, a bidirectional control, an invisible character (zero-width,
soft hyphen, tags, byte order mark) or a byte that is not UTF-8, or that begins with a double
quote, is shown in double quotes with escapes; JSON writes them as \uXXXX, and messages on
standard error escape them too. With --color, the names and References that matched are
highlighted in the table and the matches; auto, the default, only on a terminal and without
NO_COLOR set. A command line read longer than --max-line (8M unless given) is skipped, said on
standard error, and makes the exit status 2.

Exit status: 0 when a watched name matched, 1 when none did, 2 on a usage error, trouble
reading or writing, or a command line skipped as too long; with -q, 0 at the first match.

Examples:
  watch-line 'prog Mode=Quest -Src:A.pas'
  watch-line --matches --switches=--password -f ~/.bash_history
  watch-line --json --params User,Password --all-processes
  watch-line --follow -m1 --switches debug
  watch-line -o --secrets -f ~/.bash_history
  watch-line --follow --json --redact Password
)",
                       Joined(kParamWatch), Joined(kSwitchWatch), SecretNamesFile());
}

// Shows each option with the name of its one value; that an option may be given again is said in
// its description, and which options exclude each other in the messages that refuse them.
class HelpFormatter : public CLI::Formatter {
public:
    std::string make_option_opts(const CLI::Option* Option) const override {
        const std::string value = Option->get_type_name();
        return Option->get_type_size() == 0 || value.empty() ? std::string() : " " + value;
    }
};

// The options of watch-line, each with its value's type and checks, into `Options`; what the
// parse leaves to do is in ReadCommandLine.
class Declared {
public:
    Declared(CLI::App& App, Options& Options);

    // Whether any list of names was given, which replaces the window's lists.
    bool NamesGiven() const {
        return params_->count() > 0 || switches_->count() > 0 || options_->count() > 0;
    }
    bool help = false;
    bool version = false;
    bool json = false;
    bool matches = false;

private:
    CLI::Option* AddList(CLI::App& App, const std::string& Name, watcher::TStringList& Names,
                         Marks Marks, const std::string& Help) {
        return App
            .add_option_function<std::vector<std::string>>(
                Name,
                [&Names, Marks, Name](const std::vector<std::string>& Values) {
                    for (const std::string& value : Values)
                        AddNames(Name, value, Marks, Names);
                },
                Help)
            ->type_name("NAME,...")
            ->allow_extra_args(false);
    }

    CLI::Option* params_;
    CLI::Option* switches_;
    CLI::Option* options_;
};

Declared::Declared(CLI::App& App, Options& Options) {
    // A flag takes no value: `--follow=no` is an error, not a way to say no.
    App.option_defaults()->disable_flag_override();
    App.add_flag("-h,--help", help, "print this help and exit");
    App.add_flag("--version", version, "print the version and exit");
    auto* line = App.add_option("LINE", Options.lines,
                                "a whole command line, program name first; - is standard input")
                     ->type_name("");
    auto* file = App.add_option("-f,--file", Options.files,
                                "read one command line per line of FILE; - is standard input "
                                "(repeatable)")
                     ->type_name("FILE")
                     ->allow_extra_args(false);
    auto* pid =
        App.add_option("--pid", Options.pids, "evaluate the arguments of process PID (repeatable)")
            ->check(NumberCheck<pid_t>(1, std::numeric_limits<pid_t>::max(), "a process ID"))
            ->type_name("PID")
            ->allow_extra_args(false);
    App.add_flag("--all-processes", Options.allProcesses,
                 "evaluate the arguments of every process now running")
        ->excludes(pid);
    auto* follow = App.add_flag("--follow", Options.follow,
                                "report each process as it starts whose command line matched")
                       ->excludes(line, file, pid);
    App.add_option_function<unsigned>(
           "--interval", [&Options](const unsigned& Ms) { Options.intervalMs = Ms; },
           "with --follow, scan the running processes every MS milliseconds")
        ->check(NumberCheck<unsigned>(1, 3'600'000, "a number of milliseconds from 1 to 3600000"))
        ->type_name("MS")
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast)
        ->needs(follow);
    App.add_option_function<std::string>(
           "--via",
           [&Options](const std::string& Way) {
               Options.via = Way == "bpf"      ? Options::Via::Bpf
                             : Way == "events" ? Options::Via::Events
                                               : Options::Via::Scan;
           },
           "with --follow, follow only by WAY: bpf, events or scan")
        ->check(WordCheck({"bpf", "events", "scan"}))
        ->type_name("WAY")
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast)
        ->needs(follow);
    auto* jsonFlag = App.add_flag("--json", json, "print one JSON object per command line");
    auto* matchesFlag =
        App.add_flag("-o,--matches", matches, "print only the matches, one per line")
            ->excludes(jsonFlag);
    auto* countFlag = App.add_flag("-c,--count", Options.count,
                                   "print only the number of command lines that matched")
                          ->excludes(jsonFlag, matchesFlag);
    App.add_flag("--all-lines", Options.allLines,
                 "print every command line, matched or not, in the table or JSON")
        ->excludes(matchesFlag, countFlag);
    auto* quietFlag =
        App.add_flag("-q,--quiet", Options.quiet,
                     "print nothing, and exit with 0 at the first command line that matched");
    App.add_flag("--journal", Options.journal,
                 "write each report, and every message, to the systemd journal")
        ->excludes(jsonFlag, matchesFlag, countFlag, quietFlag);
    App.add_option_function<std::string>(
           "--max-line",
           [&Options](const std::string& Bytes) { Options.maxLineBytes = *BytesIn(Bytes); },
           "skip command lines read longer than BYTES (K, M, G after it: KiB, MiB, GiB)")
        ->check(BytesCheck())
        ->type_name("BYTES")
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    App.add_option_function<std::uint64_t>(
           "-m,--max-count", [&Options](const std::uint64_t& N) { Options.maxCount = N; },
           "stop after N command lines that matched")
        ->check(NumberCheck<std::uint64_t>(0, std::numeric_limits<std::uint64_t>::max(), "a count"))
        ->type_name("N")
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    App.add_option_function<std::string>(
           "--color",
           [&Options](const std::string& When) {
               Options.color = When == "always"  ? Options::Color::Always
                               : When == "never" ? Options::Color::Never
                                                 : Options::Color::Auto;
           },
           "highlight matched names and References: auto, always, never")
        ->check(WordCheck({"auto", "always", "never"}))
        ->type_name("WHEN")
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    App.add_flag("--exact", Options.exact, "count only matches with exact case");
    params_ = AddList(App, "--params", Options.paramWatch, Marks::Kept,
                      "parameter names to watch for (repeatable)");
    switches_ = AddList(App, "--switches", Options.switchWatch, Marks::Dropped,
                        "switch names to watch for, one leading - or / dropped (repeatable)");
    options_ = AddList(App, "--options", Options.optionWatch, Marks::Kept,
                       "GNU option names to watch for, as getopt_long reads them (repeatable)");
    AddList(App, "--redact", Options.redact, Marks::Dropped,
            "show *** for the values of these watched names (repeatable)");
    App.add_flag("--secrets", Options.secrets,
                 "watch and redact the shipped names that often carry secrets, as parameters, "
                 "switches and options");
}

// A `-` among the lines stands for standard input, as it does among grep's files: a command line
// of one word would find nothing anyway, its word being the program. Standard input is read once,
// with the files, after the other lines.
void StandardInputAmongLines(Options& Options) {
    if (std::erase(Options.lines, "-") == 0)
        return;
    if (std::ranges::find(Options.files, "-") == Options.files.end())
        Options.files.emplace_back("-");
}

} // namespace

CommandLine ReadCommandLine(int argc, char** argv) {
    CLI::App app{"Breaks each command line into entries, sorts them into parameters and switches,\n"
                 "and shows which watched names they match. Reads command lines from the\n"
                 "arguments, from files, or from the running processes, or follows processes as\n"
                 "they start; with none of these, from standard input. Put -- before a line that\n"
                 "begins with a dash.\n",
                 "watch-line"};
    app.formatter(std::make_shared<HelpFormatter>());
    app.footer(Footer());
    app.set_help_flag();
    Options options;
    const Declared declared(app, options);
    try {
        std::vector<std::string> words = EmptyValuesKept({argv + std::min(argc, 1), argv + argc});
        // CLI11 takes a list of words in reverse order.
        std::reverse(words.begin(), words.end());
        app.parse(words);
        // Naming any list of names replaces the window's lists; so do the shipped names of secrets.
        if (!declared.NamesGiven() && !options.secrets) {
            options.paramWatch = kParamWatch;
            options.switchWatch = kSwitchWatch;
        }
        if (options.secrets)
            AddSecrets(options);
        CheckRedacted(options);
        StandardInputAmongLines(options);
        // --interval scans, which only --via scan is.
        if (options.intervalMs && options.via != Options::Via::Any &&
            options.via != Options::Via::Scan)
            throw CLI::ExcludesError(
                "--interval", options.via == Options::Via::Bpf ? "--via bpf" : "--via events");
        if (options.journal && !JournalBuiltIn())
            throw CLI::ValidationError("--journal", "this watch-line was built without libsystemd");
    } catch (const CLI::ParseError& error) {
        return {{},
                {},
                fmt::format("watch-line: {}\nTry 'watch-line --help' for more information.\n",
                            InOwnWords(error, app)),
                2};
    }
    // Help and version only for a command line that is right, so that a script that gives a
    // wrong one learns it.
    if (declared.help)
        return {{}, app.help(), {}, 0};
    if (declared.version)
        return {{}, std::string("watch-line ") + WATCHER_VERSION_STRING + "\n", {}, 0};
    options.format = declared.json      ? Format::Json
                     : declared.matches ? Format::Matches
                                        : Format::Table;
    return {std::move(options), {}, {}, 0};
}

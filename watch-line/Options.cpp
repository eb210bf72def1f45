// SPDX-License-Identifier: MIT
#include "Options.h"

#include "WindowWatchLists.h"
#include "report/Watch.h"

#include <watcher/Version.h>

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <limits>
#include <string_view>

namespace {

// Unless told otherwise, watch-line watches for what the window does.
using window::kParamWatch;
using window::kSwitchWatch;

std::string Joined(const watcher::TStringList& Names) {
    return fmt::format("{}", fmt::join(Names, ","));
}

// Each value is one list of names set apart by commas; an empty value adds none, so that
// `--params ''` watches no parameter at all.
watcher::TStringList NamesOf(const std::string& Option, const std::vector<std::string>& Values) {
    watcher::TStringList names;
    for (const std::string_view value : Values) {
        if (value.empty())
            continue;
        for (std::size_t start = 0;;) {
            const std::size_t comma = std::min(value.find(',', start), value.size());
            if (comma == start)
                throw CLI::ValidationError(
                    Option,
                    fmt::format("an empty name in '{}'; names are set apart by commas", value));
            names.emplace_back(value.substr(start, comma - start));
            if (comma == value.size())
                break;
            start = comma + 1;
        }
    }
    return names;
}

// A whole number from `Least` to `Most`, or a usage error that says what was expected.
template <typename Number>
Number NumberOf(const std::string& Option, const std::string& Value, Number Least, Number Most,
                std::string_view Expected) {
    Number number = 0;
    const auto [end, error] = std::from_chars(Value.data(), Value.data() + Value.size(), number);
    if (error != std::errc() || end != Value.data() + Value.size() || number < Least ||
        number > Most)
        throw CLI::ValidationError(Option, fmt::format("'{}' is not {}", Value, Expected));
    return number;
}

pid_t PidOf(const std::string& Value) {
    return NumberOf<pid_t>("--pid", Value, 1, std::numeric_limits<pid_t>::max(), "a process ID");
}

// Every name to redact is watched, so that no Reference meant to be hidden can slip through a name
// that would never match.
void CheckRedacted(const Options& Options) {
    for (const std::string& name : Options.redact) {
        const auto watched = [&](const watcher::TStringList& Names) {
            return std::any_of(Names.begin(), Names.end(), [&](const std::string& Watched) {
                return SameIgnoringAsciiCase(Watched, name);
            });
        };
        if (!watched(Options.paramWatch) && !watched(Options.switchWatch))
            throw CLI::ValidationError("--redact", fmt::format("'{}' is not a watched name", name));
    }
}

// An option given as `--name=` has the empty value, as `--name ''` has; CLI11 would take the next
// word instead. Words after `--` are lines and stay as they are.
std::vector<std::string> EmptyValuesKept(int argc, char** argv) {
    std::vector<std::string> words;
    bool options = true;
    for (int i = 0; i < argc; ++i) {
        const std::string_view word = argv[i];
        options = options && word != "--";
        if (options && i > 0 && word.size() > 3 && word.starts_with("--") && word.ends_with('=') &&
            word.find('=') == word.size() - 1) {
            words.emplace_back(word.substr(0, word.size() - 1));
            words.emplace_back();
        } else {
            words.emplace_back(word);
        }
    }
    return words;
}

std::string Footer() {
    return fmt::format(R"(Watched unless told otherwise, as in the window:
  parameters  {}
  switches    {}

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
  --matches   one line per match, its fields set apart by tabs: where, param or switch, the
              watched name, exact or ignore-case, the Reference
  -c          the number of command lines that matched; per source with several
A text with a control character, a bidirectional control or a byte that is not UTF-8, or that
begins with a double quote, is shown in double quotes with escapes.

Exit status: 0 when a watched name matched, 1 when none did, 2 on a usage error or trouble
reading or writing; with -q, 0 at the first match.

Examples:
  watch-line 'prog Mode=Quest -Src:A.pas'
  watch-line --matches -f ~/.bash_history
  watch-line --json --params User,Password --all-processes
  watch-line --follow -m1 --switches debug
  watch-line --follow --json --redact Password
)",
                       Joined(kParamWatch), Joined(kSwitchWatch));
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
    app.set_help_flag("-h,--help", "print this help and exit");
    app.set_version_flag("--version", std::string("watch-line ") + WATCHER_VERSION_STRING,
                         "print the version and exit");

    Options options;
    std::vector<std::string> params;
    std::vector<std::string> switches;
    std::vector<std::string> redact;
    std::vector<std::string> pids;
    std::string interval;
    std::string via;
    std::string maxCount;
    bool json = false;
    bool matches = false;
    auto* lineOption =
        app.add_option("LINE", options.lines, "a whole command line, program name first")
            ->type_name("");
    auto* fileOption = app.add_option("-f,--file", options.files,
                                      "read one command line per line of FILE; - is "
                                      "standard input (repeatable)")
                           ->type_name("FILE")
                           ->allow_extra_args(false);
    auto* pid = app.add_option("--pid", pids, "evaluate the arguments of process PID (repeatable)")
                    ->type_name("PID")
                    ->allow_extra_args(false);
    app.add_flag("--all-processes", options.allProcesses,
                 "evaluate the arguments of every process now running")
        ->excludes(pid);
    auto* follow = app.add_flag("--follow", options.follow,
                                "report each process as it starts whose command line matched")
                       ->excludes(lineOption, fileOption, pid);
    auto* intervalOption =
        app.add_option("--interval", interval,
                       "with --follow, scan the running processes every MS milliseconds")
            ->type_name("MS")
            ->needs(follow);
    auto* viaOption =
        app.add_option("--via", via, "with --follow, follow only by WAY: bpf, events or scan")
            ->type_name("WAY")
            ->check(CLI::IsMember({"bpf", "events", "scan"}))
            ->needs(follow);
    auto* jsonFlag = app.add_flag("--json", json, "print one JSON object per command line");
    auto* matchesFlag =
        app.add_flag("-o,--matches", matches, "print only the matches, one per line")
            ->excludes(jsonFlag);
    app.add_flag("-c,--count", options.count, "print only the number of command lines that matched")
        ->excludes(jsonFlag, matchesFlag);
    app.add_flag("-q,--quiet", options.quiet,
                 "print nothing, and exit with 0 at the first command line that matched");
    auto* maxCountOption =
        app.add_option("-m,--max-count", maxCount, "stop after N command lines that matched")
            ->type_name("N");
    app.add_flag("--exact", options.exact, "count only matches with exact case");
    auto* paramOption =
        app.add_option("--params", params, "parameter names to watch for (repeatable)")
            ->type_name("NAME,...")
            ->allow_extra_args(false);
    auto* switchOption = app.add_option("--switches", switches,
                                        "switch names to watch for, without - or / (repeatable)")
                             ->type_name("NAME,...")
                             ->allow_extra_args(false);
    app.add_option("--redact", redact,
                   "show *** for the Reference of these watched names (repeatable)")
        ->type_name("NAME,...")
        ->allow_extra_args(false);

    try {
        std::vector<std::string> words = EmptyValuesKept(argc, argv);
        // CLI11 takes a list of words in reverse order, the program's name left out.
        std::reverse(words.begin(), words.end());
        words.pop_back();
        app.parse(words);
        // Naming either list of names replaces both of the window's lists.
        const bool namesGiven = paramOption->count() > 0 || switchOption->count() > 0;
        options.paramWatch = namesGiven ? NamesOf("--params", params) : kParamWatch;
        options.switchWatch = namesGiven ? NamesOf("--switches", switches) : kSwitchWatch;
        options.redact = NamesOf("--redact", redact);
        CheckRedacted(options);
        for (const std::string& value : pids)
            options.pids.push_back(PidOf(value));
        if (intervalOption->count() > 0)
            options.intervalMs = NumberOf<unsigned>("--interval", interval, 1, 3'600'000,
                                                    "a number of milliseconds from 1 to 3600000");
        if (viaOption->count() > 0) {
            options.via = via == "bpf"      ? Options::Via::Bpf
                          : via == "events" ? Options::Via::Events
                                            : Options::Via::Scan;
            if (options.intervalMs && options.via != Options::Via::Scan)
                throw CLI::ExcludesError("--interval", "--via " + via);
        }
        if (maxCountOption->count() > 0)
            options.maxCount = NumberOf<std::uint64_t>(
                "--max-count", maxCount, 0, std::numeric_limits<std::uint64_t>::max(), "a count");
    } catch (const CLI::CallForHelp&) {
        return {{}, app.help(), {}, 0};
    } catch (const CLI::CallForVersion& version) {
        return {{}, std::string(version.what()) + "\n", {}, 0};
    } catch (const CLI::ParseError& error) {
        return {{},
                {},
                fmt::format("watch-line: {}\nTry 'watch-line --help' for more information.\n",
                            error.what()),
                2};
    }
    options.format = json ? Format::Json : matches ? Format::Matches : Format::Table;
    return {std::move(options), {}, {}, 0};
}

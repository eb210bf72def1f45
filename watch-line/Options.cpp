// SPDX-License-Identifier: MIT
#include "Options.h"

#include "WindowWatchLists.h"

#include <watcher/Version.h>

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include <charconv>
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

pid_t PidOf(const std::string& Value) {
    pid_t pid = 0;
    const auto [end, error] = std::from_chars(Value.data(), Value.data() + Value.size(), pid);
    if (error != std::errc() || end != Value.data() + Value.size() || pid <= 0)
        throw CLI::ValidationError("--pid", fmt::format("'{}' is not a process ID", Value));
    return pid;
}

std::string Footer() {
    return fmt::format(R"(Watched unless told otherwise, as in the window:
  parameters  {}
  switches    {}

Output:
  (default)   a table for reading: the line, its entries, the found parameters and switches,
              and per watched name its match mode (True exact, False case ignored, NO another
              name of its list matched) and Reference
  --json      one JSON object per command line, for scripts
  --matches   one line per match, its fields set apart by tabs: where, param or switch, the
              watched name, exact or ignore-case, the Reference
A text with a control character or a byte that is not UTF-8, or that begins with a double
quote, is shown in double quotes with escapes.

Exit status: 0 when a watched name matched, 1 when none did, 2 on a usage error or trouble
reading or writing.

Examples:
  watch-line 'prog Mode=Quest -Src:A.pas'
  watch-line --matches -f ~/.bash_history
  watch-line --json --params User,Password --all-processes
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
                 "arguments, from files, or from the running processes; with none of these, from\n"
                 "standard input. Put -- before a line that begins with a dash.\n",
                 "watch-line"};
    app.formatter(std::make_shared<HelpFormatter>());
    app.footer(Footer());
    app.set_help_flag("-h,--help", "print this help and exit");
    app.set_version_flag("--version", std::string("watch-line ") + WATCHER_VERSION_STRING,
                         "print the version and exit");

    Options options;
    std::vector<std::string> params;
    std::vector<std::string> switches;
    std::vector<std::string> pids;
    bool json = false;
    bool matches = false;
    app.add_option("LINE", options.lines, "a whole command line, program name first")
        ->type_name("");
    app.add_option("-f,--file", options.files,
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
    auto* jsonFlag = app.add_flag("--json", json, "print one JSON object per command line");
    app.add_flag("-o,--matches", matches, "print only the matches, one per line")
        ->excludes(jsonFlag);
    auto* paramOption =
        app.add_option("--params", params, "parameter names to watch for (repeatable)")
            ->type_name("NAME,...")
            ->allow_extra_args(false);
    auto* switchOption = app.add_option("--switches", switches,
                                        "switch names to watch for, without - or / (repeatable)")
                             ->type_name("NAME,...")
                             ->allow_extra_args(false);

    try {
        app.parse(argc, argv);
        options.paramWatch = paramOption->count() > 0 ? NamesOf("--params", params) : kParamWatch;
        options.switchWatch =
            switchOption->count() > 0 ? NamesOf("--switches", switches) : kSwitchWatch;
        for (const std::string& value : pids)
            options.pids.push_back(PidOf(value));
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

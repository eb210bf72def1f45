// SPDX-License-Identifier: MIT
#include "Reporter.h"

#include "Messages.h"
#include "report/Text.h"

#include <fmt/format.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include <unistd.h>

namespace {

// auto colours only a terminal's output, as grep does, and not for a user who has set NO_COLOR
// to something (https://no-color.org) or whose terminal says it is dumb.
Colour ColourFor(Options::Color When) {
    if (When != Options::Color::Auto)
        return When == Options::Color::Always ? Colour::On : Colour::Off;
    const char* noColour = std::getenv("NO_COLOR");
    const char* terminal = std::getenv("TERM");
    const bool on = isatty(STDOUT_FILENO) && (noColour == nullptr || *noColour == '\0') &&
                    (terminal == nullptr || std::string_view(terminal) != "dumb");
    return on ? Colour::On : Colour::Off;
}

} // namespace

Reporter::Reporter(const Options& Options)
    : options_(Options), colour_(ColourFor(Options.color)), out_(STDOUT_FILENO),
      watch_({Options.paramWatch, Options.switchWatch, Options.optionWatch},
             {Options.exact, Options.redact,
              !Options.journal &&
                  (Options.format == Format::Matches || Options.count || Options.quiet)},
             MatchHandlerFor(Options)),
      kept_(Options.allLines && !Options.journal ? Keep::All : Keep::MatchesOnly),
      status_(Options.quiet) {
    if (Options.format == Format::Table && !Options.quiet && !Options.count && !Options.journal)
        table_.emplace(watch_, colour_);
    if (Options.journal || (Options.format == Format::Json && !Options.quiet && !Options.count))
        json_.emplace(watch_);
}

Watch::MatchHandler Reporter::MatchHandlerFor(const Options& Options) {
    if (Options.journal)
        return [this](const Match& Event) { journal_.Add(Event); };
    if (Options.format == Format::Matches && !Options.quiet && !Options.count)
        return [this](const Match& Event) {
            Written([&] { WriteMatch(where_, Event, colour_, out_); });
        };
    return {};
}

template <typename Write> bool Reporter::Written(Write WriteAll) {
    if (writeFailed_)
        return false;
    try {
        WriteAll();
        return true;
    } catch (const WriteError& error) {
        writeFailed_ = true;
        if (error.error != EPIPE)
            Trouble("write error", std::strerror(error.error));
        else if (!options_.follow)
            status_.Trouble();
        return false;
    }
}

bool Reporter::Argument(std::uint64_t Number, std::string_view Line) {
    where_ = {Origin::Kind::Argument, {}, Number};
    watch_.EvaluateLine(Line);
    return Evaluated(watch_.ShownLine(Line));
}

bool Reporter::FileLine(std::string_view File, std::uint64_t Number, std::string_view Line) {
    where_ = {Origin::Kind::File, File, Number};
    watch_.EvaluateLine(Line, kept_);
    return Evaluated(watch_.ShownLine(Line));
}

std::size_t Reporter::FirstNeeded(std::string_view Lines) {
    // A line that does not match is shown only with --all-lines.
    return kept_ == Keep::All ? 0 : watch_.FirstPossibleMatch(Lines);
}

bool Reporter::Process(const ::Process& Process, std::optional<WallTime> Started) {
    fields_.parent = Process.parent;
    fields_.uid = Process.uid;
    fields_.user = Process.uid ? userNames_.NameOf(*Process.uid) : std::nullopt;
    fields_.executable = Process.executable;
    fields_.cgroup = Process.cgroup;
    fields_.container = Process.container;
    fields_.time.reset();
    if (Started)
        fields_.time = Iso8601(*Started);
    else if (Process.startTicks)
        fields_.time = Iso8601(FromBootTicks(*Process.startTicks));
    where_ = {Origin::Kind::Process, {}, static_cast<std::uint64_t>(Process.pid), &fields_};
    if (Process.title) {
        watch_.EvaluateLine(*Process.title, kept_);
        return Evaluated(watch_.ShownLine(*Process.title));
    }
    watch_.EvaluateArguments(Process.arguments, kept_);
    // Shown as the window's edit box would hold it.
    return Evaluated(watch_.JoinedEntries());
}

bool Reporter::Evaluated(std::string_view Line) {
    const bool matched = watch_.Matched();
    if (matched) {
        ++matched_;
        counts_.Matched();
        status_.Matched();
    }
    const bool shown = matched || (!options_.journal &&
                                   (options_.allLines || where_.kind == Origin::Kind::Argument));
    reported_ += shown ? 1 : 0;
    if (shown && options_.journal) {
        journal_.Write(where_, Line, watch_, *json_);
    } else if (shown && !options_.quiet && !options_.count) {
        if (table_)
            Written([&] { table_->Write(where_, Line, watch_, out_); });
        else if (json_)
            Written([&] { json_->Write(where_, Line, watch_, out_); });
    }
    if (writeFailed_ || (matched && (options_.quiet || matched_ == options_.maxCount)))
        return false;
    // Following, each report goes out as it happens.
    return !options_.follow || Written([&] { out_.Flush(); });
}

void Reporter::Trouble(std::string_view What, std::string_view Why) {
    Say(MessageKind::Problem, fmt::format("{}: {}", Visible(What), Why));
    status_.Trouble();
}

void Reporter::Waiting() {
    Written([&] { out_.Flush(); });
}

void Reporter::Finish() {
    Written([&] {
        if (options_.count && !options_.quiet)
            counts_.Write(out_);
        out_.Flush();
    });
}

// SPDX-License-Identifier: MIT
// watch-line: shows in a terminal what the demonstration window shows for a command line, for
// command lines given as arguments, read from files, or taken from running processes.
#include "Formats.h"
#include "LineReader.h"
#include "Options.h"
#include "Output.h"
#include "Processes.h"
#include "Utf8Characters.h"
#include "Watch.h"

#include <fmt/format.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

namespace {

// One run over every command line the options name, printing each as it is evaluated.
class Run {
public:
    explicit Run(const Options& Options)
        : options_(Options), watch_(Options.paramWatch, Options.switchWatch,
                                    Options.format == Format::Matches
                                        ? Watch::MatchHandler([this](const Match& Event) {
                                              WriteMatch(where_, Event, out_);
                                          })
                                        : Watch::MatchHandler()),
          table_(watch_) {}

    // The exit status: 0 when some watched name matched, 1 when none did, 2 after trouble.
    int operator()() {
        try {
            for (std::size_t i = 0; i < options_.lines.size(); ++i) {
                where_ = {Origin::Kind::Argument, {}, i + 1};
                watch_.EvaluateLine(options_.lines[i]);
                Show(options_.lines[i]);
            }
            for (const std::string& file : options_.files)
                ReadFile(file);
            if (options_.ReadsStandardInput())
                ReadFile("-");
            for (const pid_t pid : options_.pids)
                ReadProcess(pid, true);
            if (options_.allProcesses)
                ReadAllProcesses();
            out_.Flush();
        } catch (const WriteError& error) {
            // A reader that has gone wants no more, and no word about it either.
            if (error.error != EPIPE)
                Complain("write error", std::strerror(error.error));
            return 2;
        }
        return trouble_ ? 2 : matched_ ? 0 : 1;
    }

private:
    void Show(std::string_view Line) {
        matched_ = matched_ || watch_.Matched();
        if (options_.format == Format::Table)
            table_.Write(where_, Line, watch_, out_);
        else if (options_.format == Format::Json)
            WriteJson(where_, Line, watch_, out_);
    }

    void Complain(std::string_view What, std::string_view Why) {
        fmt::print(stderr, "watch-line: {}: {}\n", What, Why);
        trouble_ = true;
    }

    void ReadFile(const std::string& Name) {
        const bool standardInput = Name == "-";
        const std::string_view shownName =
            standardInput ? "standard input" : std::string_view(Name);
        const int fd = standardInput ? STDIN_FILENO : open(Name.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            Complain(shownName, std::strerror(errno));
            return;
        }
        // What is done goes out before the reader may wait, so a slow writer's lines show at once.
        LineReader reader(fd, [this] { out_.Flush(); });
        where_ = {Origin::Kind::File, Name, 0};
        try {
            for (std::string_view line; reader.Next(line);) {
                ++where_.number;
                watch_.EvaluateLine(line);
                Show(line);
            }
        } catch (const ReadError& error) {
            Complain(shownName, std::strerror(error.error));
        }
        if (!standardInput)
            close(fd);
    }

    void ReadProcess(pid_t Pid, bool Named) {
        const ProcessArguments process = ReadProcessArguments(Pid);
        if (!process.problem.empty()) {
            if (Named)
                Complain(fmt::format("pid {}", Pid), process.problem);
            return;
        }
        where_ = {Origin::Kind::Process, {}, static_cast<std::uint64_t>(Pid)};
        watch_.EvaluateArguments(process.arguments);
        // Shown as the window's edit box would hold it: the entries set apart by blanks.
        line_.clear();
        for (const std::string& entry : watch_.Entries()) {
            if (!line_.empty())
                line_ += ' ';
            line_ += entry;
        }
        Show(line_);
    }

    void ReadAllProcesses() {
        try {
            for (const pid_t pid : AllProcesses())
                ReadProcess(pid, false);
        } catch (const std::system_error& error) {
            Complain("processes", error.what());
        }
    }

    const Options& options_;
    Output out_{STDOUT_FILENO};
    Origin where_{};
    Watch watch_;
    TableFormat table_;
    std::string line_;
    bool matched_ = false;
    bool trouble_ = false;
};

// Help and version go to standard output like any result, so that a write error counts.
int Print(const CommandLine& CommandLine) {
    fmt::print(stderr, "{}", CommandLine.err);
    Output out(STDOUT_FILENO);
    fmt::format_to(fmt::appender(out.Buffer()), "{}", CommandLine.out);
    try {
        out.Flush();
    } catch (const WriteError& error) {
        if (error.error != EPIPE)
            fmt::print(stderr, "watch-line: write error: {}\n", std::strerror(error.error));
        return 2;
    }
    return CommandLine.status;
}

} // namespace

int main(int argc, char** argv) {
    UseUtf8Characters();
    try {
        const CommandLine commandLine = ReadCommandLine(argc, argv);
        if (!commandLine.options)
            return Print(commandLine);
        return Run(*commandLine.options)();
    } catch (const std::exception& error) {
        fmt::print(stderr, "watch-line: {}\n", error.what());
        return 2;
    }
}

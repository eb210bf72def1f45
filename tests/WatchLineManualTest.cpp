// SPDX-License-Identifier: MIT
// The manual page's examples are real: each runs as a user would type it, in a shell whose home
// holds the small shell history that the page shows, and prints what the page says it prints.
#include "WatchLineRun.h"

#include <chrono>
#include <fstream>
#include <optional>
#include <sstream>

#include <poll.h>

namespace {

using namespace std::chrono_literals;

const std::filesystem::path kManualPage = MANUAL_PAGE;

// One example: what is typed after the prompt, and what it prints.
struct Example {
    std::string command;
    std::string out;
};

// A line of the page as it reads on screen, for the few escapes its examples use.
std::string Unescaped(std::string Line) {
    static const std::pair<std::string, std::string> escapes[] = {
        {"\\-", "-"}, {"\\(aq", "'"}, {"\\[rs]", "\\"}, {"\\e", "\\"}, {"\\&", ""}};
    std::string plain;
    for (std::size_t i = 0; i < Line.size();) {
        bool escaped = false;
        for (const auto& [escape, shown] : escapes)
            if (Line.compare(i, escape.size(), escape) == 0) {
                plain += shown;
                i += escape.size();
                escaped = true;
                break;
            }
        if (!escaped)
            plain += Line[i++];
    }
    return plain;
}

// The examples of the page's EXAMPLES section: in each block, a line after the prompt `$ ` is a
// command, one that ends in `|` goes on in the next, and the lines up to the next prompt are
// what it prints.
std::vector<Example> Examples() {
    std::ifstream page(kManualPage);
    std::vector<Example> examples;
    bool section = false;
    bool block = false;
    for (std::string line; std::getline(page, line);) {
        if (line.starts_with(".SH"))
            section = line == ".SH EXAMPLES";
        else if (section && line == ".EX")
            block = true;
        else if (line == ".EE")
            block = false;
        else if (block && line.starts_with("$ "))
            examples.push_back({Unescaped(line.substr(2)), {}});
        else if (block && !examples.empty() && examples.back().command.ends_with("|") &&
                 examples.back().out.empty())
            examples.back().command += "\n" + Unescaped(line);
        else if (block && !examples.empty())
            examples.back().out += Unescaped(line) + "\n";
    }
    return examples;
}

// A home of its own, as the examples' user has, with the page's history in it.
class Home {
public:
    explicit Home(const std::string& History)
        : path_(std::filesystem::temp_directory_path() /
                ("watch-line-manual-" + std::to_string(getpid()))) {
        std::filesystem::create_directories(path_);
        std::ofstream(path_ / ".bash_history", std::ios::binary) << History;
    }
    Home(const Home&) = delete;
    Home& operator=(const Home&) = delete;
    ~Home() { std::filesystem::remove_all(path_); }

    // The example as the shell starts it there, with the program under test first on the path.
    StartedProcess Start(const std::string& Command) const {
        return StartProcess("/usr/bin/env",
                            {"HOME=" + path_.string(),
                             "PATH=" + kWatchLine.parent_path().string() + ":/usr/bin:/bin", "sh",
                             "-c", "cd && " + Command});
    }
    // What the page shows for this home.
    std::string AsShown(std::string Text) const {
        for (std::size_t at; (at = Text.find(path_.string())) != std::string::npos;)
            Text.replace(at, path_.string().size(), "/home/alice");
        return Text;
    }

private:
    std::filesystem::path path_;
};

TEST(WatchLineManual, EveryExampleRunsAndPrintsWhatThePageShows) {
    const std::vector<Example> examples = Examples();
    ASSERT_GE(examples.size(), 8u);
    const auto history = std::find_if(examples.begin(), examples.end(), [](const Example& e) {
        return e.command == "cat ~/.bash_history";
    });
    ASSERT_NE(history, examples.end()) << "the page shows no history";
    const Home home(history->out);
    // A process for those examples that look at the running ones, and one that starts when an
    // example follows them.
    IdleChild running({"Mode=fast"});
    for (const Example& example : examples) {
        StartedProcess started = home.Start(example.command);
        ASSERT_GT(started.pid, 0);
        std::optional<IdleChild> starting;
        std::string err;
        if (example.command.find("--follow") != std::string::npos) {
            // The first line on standard error comes once new processes are being followed.
            const auto deadline = std::chrono::steady_clock::now() + 20s;
            pollfd wait{started.err, POLLIN, 0};
            char buffer[256];
            while (err.find('\n') == std::string::npos &&
                   std::chrono::steady_clock::now() < deadline) {
                if (poll(&wait, 1, 100) <= 0)
                    continue;
                const ssize_t got = read(started.err, buffer, sizeof buffer);
                if (got <= 0)
                    break;
                err.append(buffer, static_cast<std::size_t>(got));
            }
            starting.emplace(Strings{"-debug", "--password=Hunter7"});
        }
        const ProcessResult run = CollectOutput(started, {});
        EXPECT_EQ(run.exitCode, 0) << example.command << "\n" << err << run.err;
        if (!example.out.empty() || starting) {
            EXPECT_EQ(home.AsShown(run.out), example.out) << example.command;
        }
    }
}

} // namespace

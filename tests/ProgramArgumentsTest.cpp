#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// What the probe printed, sorted by tag.
struct ProbeOutput {
    std::vector<std::string> entries, params, switches, events;
};

std::string FromHex(const std::string& hex) {
    std::string text;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        text += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return text;
}

// Starts the probe with exactly these arguments, as a shell would pass them.
ProbeOutput RunProbe(const fs::path& program, const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    std::string argv0 = program.filename().string();
    argv.push_back(argv0.data());
    std::vector<std::string> copies = arguments;
    for (std::string& a : copies)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    int pipeFds[2];
    EXPECT_EQ(pipe(pipeFds), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    pid_t pid = 0;
    EXPECT_EQ(posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);

    std::string out;
    char buffer[4096];
    for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;)
        out.append(buffer, static_cast<std::size_t>(n));
    close(pipeFds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    ProbeOutput result;
    std::istringstream lines(out);
    for (std::string tag, hex; lines >> tag;) {
        hex.clear();
        if (lines.peek() == ' ')
            lines.get();
        std::getline(lines, hex);
        const std::string text = FromHex(hex);
        if (tag == "entry")
            result.entries.push_back(text);
        else if (tag == "param")
            result.params.push_back(text);
        else if (tag == "switch")
            result.switches.push_back(text);
        else
            result.events.push_back(tag + " " + text);
    }
    return result;
}

using Strings = std::vector<std::string>;

const fs::path kProbe = fs::canonical(ARGS_PROBE);

TEST(ProgramArguments, WithoutArgumentsOnlyTheExecutableIsThere) {
    const ProbeOutput out = RunProbe(kProbe, {});
    EXPECT_EQ(out.entries, Strings{kProbe.string()});
    EXPECT_TRUE(out.params.empty() && out.switches.empty() && out.events.empty());
}

TEST(ProgramArguments, AreClassifiedAndMatched) {
    const ProbeOutput out = RunProbe(kProbe, {"Mode=Quest", "/Src:As.Pas", "-Log"});
    EXPECT_EQ(out.entries, (Strings{kProbe.string(), "Mode=Quest", "/Src:As.Pas", "-Log"}));
    EXPECT_EQ(out.params, Strings{"Mode=Quest"});
    EXPECT_EQ(out.switches, (Strings{"Src:As.Pas", "Log"}));
    EXPECT_EQ(out.events,
              (Strings{"match-exact Mode\tQuest", "match-exact Src\tAs.Pas", "match-exact Log\t"}));
}

TEST(ProgramArguments, EachArgumentComesBackExactlyAsPassed) {
    const Strings arguments{"a b", "", "\"x", "x\"", "\"", "a\tb", "\"q\"", "-\"s t\"", "\xff\xfe"};
    const ProbeOutput out = RunProbe(kProbe, arguments);
    EXPECT_EQ(out.entries, (Strings{kProbe.string(), "\"a b\"", "\"\"", "\"\"x\"", "x\"", "\"\"\"",
                                    "\"a\tb\"", "\"\"q\"\"", "\"-\"s t\"\"", "\xff\xfe"}));
    EXPECT_EQ(out.params, (Strings{"a b", "", "\"x", "x\"", "\"", "a\tb", "\"q\"", "\xff\xfe"}));
    EXPECT_EQ(out.switches, Strings{"\"s t\""});
}

TEST(ProgramArguments, ExecutablePathWithABlankIsEnclosed) {
    const fs::path folder = fs::temp_directory_path() / ("args probe " + std::to_string(getpid()));
    fs::create_directories(folder);
    const fs::path copy = folder / "probe copy";
    fs::copy_file(kProbe, copy, fs::copy_options::overwrite_existing);
    const ProbeOutput out = RunProbe(copy, {"x y"});
    fs::remove_all(folder);
    EXPECT_EQ(out.entries, (Strings{"\"" + copy.string() + "\"", "\"x y\""}));
    EXPECT_EQ(out.params, Strings{"x y"});
}

} // namespace

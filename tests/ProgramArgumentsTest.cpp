#include "RunProcess.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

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
    const ProcessResult run = RunProcess(program, arguments);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    ProbeOutput result;
    std::istringstream lines(run.out);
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
            result.events.push_back(tag.append(" ").append(text));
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

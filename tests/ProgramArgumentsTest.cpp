// SPDX-License-Identifier: MIT
#include "RunProcess.h"

#include <watcher/Arguments.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <link.h>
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

Strings Joined(Strings head, const Strings& tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

// A folder of the test's own, with a name that needs enclosing, removed with all it holds.
struct TempFolder {
    const fs::path path = fs::temp_directory_path() / ("args probe " + std::to_string(getpid()));
    TempFolder() { fs::create_directories(path); }
    ~TempFolder() { fs::remove_all(path); }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
};

// The dynamic loader a program asks for, or nothing when it is linked statically.
std::string Interpreter(const fs::path& program) {
    std::ifstream file(program, std::ios::binary);
    ElfW(Ehdr) header{};
    file.read(reinterpret_cast<char*>(&header), sizeof header);
    for (std::size_t i = 0; file && i < header.e_phnum; ++i) {
        ElfW(Phdr) segment{};
        file.seekg(static_cast<std::streamoff>(header.e_phoff + i * header.e_phentsize));
        file.read(reinterpret_cast<char*>(&segment), sizeof segment);
        if (!file || segment.p_type != PT_INTERP)
            continue;
        std::string name(segment.p_filesz, '\0');
        file.seekg(static_cast<std::streamoff>(segment.p_offset));
        file.read(name.data(), static_cast<std::streamsize>(name.size()));
        if (!name.empty() && name.back() == '\0')
            name.pop_back();
        return name;
    }
    return {};
}

// The probe named relatively to the current folder, so that the component has to resolve it.
std::string RelativeProbe() {
    return (fs::path(".") / fs::relative(kProbe)).string();
}

// A process's argument memory, as /proc/PID/cmdline shows it: every argument ended by a NUL,
// except the last when the process rewrote its arguments without one.
TEST(SplitNulSeparated, GivesEachArgumentEndedByANul) {
    using namespace std::string_literals;
    const std::vector<std::pair<std::string, Strings>> cases{
        {""s, {}},
        {"prog\0"s, {"prog"}},
        {"prog\0a b\0\0\tc\0"s, {"prog", "a b", "", "\tc"}},
        {"prog\0last"s, {"prog", "last"}},
        {"\0\0"s, {"", ""}},
    };
    for (const auto& [commandLine, arguments] : cases)
        EXPECT_EQ(watcher::SplitNulSeparated(commandLine), arguments)
            << "bytes: " << testing::PrintToString(commandLine);
}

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
    const TempFolder folder;
    const fs::path copy = folder.path / "probe copy";
    fs::copy_file(kProbe, copy);
    const ProbeOutput out = RunProbe(copy, {"x y"});
    EXPECT_EQ(out.entries, (Strings{"\"" + copy.string() + "\"", "\"x y\""}));
    EXPECT_EQ(out.params, Strings{"x y"});
}

// The component reads the arguments as they arrived, not the memory `main` has changed since.
TEST(ProgramArguments, AreThoseReceivedWhateverMainDidToThem) {
    const struct {
        std::string deed;
        Strings arguments;
    } cases[] = {
        // Cut at the first `=` in place, which would turn one argument into two.
        {"strtok", {"Mode=Quest", "a=b=c", "=x"}},
        // A password overwritten once read.
        {"scrub", {"-Log", "Password=secret"}},
        // A toolkit's own options taken out, the rest moved down and ended by a null.
        {"shorten", {"-toolstyle", "Mode=Quest", "-toolfont=x", "-Log"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.deed);
        const Strings arguments = Joined({c.deed}, c.arguments);
        const ProbeOutput out = RunProbe(kProbe, arguments);
        EXPECT_EQ(out.entries, Joined({kProbe.string()}, arguments));
    }
}

// Entry 0 is where the file was found, without the mark the kernel adds to a removed file's name,
// and a file that really has a name ending in that mark keeps it.
TEST(ProgramArguments, ExecutableRemovedOrNamedLikeTheKernelsMark) {
    enum Removed { Never, WhileRunning, BeforeStart };
    const char* const when[] = {"never", "while running", "before start"};
    const struct {
        std::string name;
        Removed removed;
    } cases[] = {
        {"probe", WhileRunning},
        {"probe", BeforeStart},
        {"probe (deleted)", Never},
        {"probe (deleted)", BeforeStart},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name + " removed " + when[c.removed]);
        const TempFolder folder;
        const fs::path copy = folder.path / c.name;
        fs::copy_file(kProbe, copy);
        const std::string entry0 = watcher::ArgumentEntries({copy.string()}).front();
        ProbeOutput out;
        if (c.removed == BeforeStart) {
            // Started from an open descriptor of a file that is gone by then.
            const int fd = open(copy.c_str(), O_RDONLY);
            ASSERT_GE(fd, 0);
            fs::remove(copy);
            out = RunProbe("/proc/self/fd/" + std::to_string(fd), {"x"});
            close(fd);
            EXPECT_EQ(out.entries, (Strings{entry0, "x"}));
        } else if (c.removed == WhileRunning) {
            out = RunProbe(copy, {"remove", copy.string()});
            EXPECT_FALSE(fs::exists(copy));
            EXPECT_EQ(out.entries, (Strings{entry0, "remove", entry0}));
        } else {
            out = RunProbe(copy, {"x"});
            EXPECT_EQ(out.entries, (Strings{entry0, "x"}));
        }
    }
}

// Started as `ld.so probe args`, the program gets its own path and arguments, not the loader's;
// also when the loader is told to give the program another argv[0].
TEST(ProgramArguments, AreTheProgramsWhenStartedThroughTheDynamicLoader) {
    const std::string loader = Interpreter(kProbe);
    if (loader.empty())
        GTEST_SKIP() << "the probe is linked statically";
    // No name at all, a name of no file, and one of another file.
    const Strings givenName[] = {{}, {"--argv0", "NAME"}, {"--argv0", "/bin/sh"}};
    for (const Strings& options : givenName) {
        SCOPED_TRACE(testing::PrintToString(options));
        const ProbeOutput out = RunProbe(loader, Joined(options, {RelativeProbe(), "-Log", "a b"}));
        EXPECT_EQ(out.entries, (Strings{kProbe.string(), "-Log", "\"a b\""}));
        EXPECT_EQ(out.switches, Strings{"Log"});
    }
}

// The plugins that a host program can load once `main` has begun: one linked to the shared library,
// where there is one, and one with a static copy of the component.
const std::pair<const char*, const char*> kPlugins[] = {
#ifdef PLUGIN_SHARED
    {"shared library", PLUGIN_SHARED},
#endif
    {"static copy", PLUGIN_STATIC},
};

// A component that starts after the program did has no copy of the arguments from before `main`:
// it reads them as `main` has left them by the time it is loaded, up to the first null entry.
TEST(ProgramArguments, AreThoseMainLeftWhenTheComponentIsLoadedLater) {
    const struct {
        std::string deed;
        Strings arguments;
        Strings seen;
    } cases[] = {
        {"none", {"Mode=Quest", "a b"}, {"Mode=Quest", "\"a b\""}},
        // Cut in place at the first `=` after the first character; "=x" only skips its `=`.
        {"strtok", {"Mode=Quest", "a=b=c", "=x"}, {"Mode", "a", "=x"}},
        {"scrub", {"-Log", "Password=secret"}, {"xxxx", "xxxxxxxxxxxxxxx"}},
        // The entries after the host's null are stale, and never read.
        {"shorten", {"-toolstyle", "Mode=Quest", "-toolfont=x", "-Log"}, {"Mode=Quest", "-Log"}},
        {"shorten", {"-toolstyle"}, {}},
    };
    const fs::path host = fs::canonical(PLUGIN_HOST);
    for (const auto& [kind, plugin] : kPlugins) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(kind) + ", " + c.deed + " " +
                         testing::PrintToString(c.arguments));
            const ProbeOutput out = RunProbe(host, Joined({plugin, c.deed}, c.arguments));
            EXPECT_EQ(out.entries,
                      Joined(watcher::ArgumentEntries({host.string(), plugin, c.deed}), c.seen));
        }
    }
}

// In a sandbox without /proc the arguments still arrive, and the program's path with them.
TEST(ProgramArguments, ArriveWithoutProc) {
    const std::string unshare = UNSHARE;
    if (unshare.empty())
        GTEST_SKIP() << "no unshare program";
    // A mount namespace of the child's own, where an empty folder covers /proc.
    Strings sandbox{"--mount"};
    if (geteuid() != 0)
        sandbox.emplace_back("--map-root-user");
    sandbox = Joined(sandbox, {"sh", "-c", "mount -t tmpfs none /proc && exec \"$@\"", "sh"});
    const ProcessResult hidden =
        RunProcess(unshare, Joined(sandbox, {"test", "!", "-e", "/proc/self"}));
    if (hidden.exitCode != 0)
        GTEST_SKIP() << "cannot hide /proc: " << hidden.err;
    const ProbeOutput out =
        RunProbe(unshare, Joined(sandbox, {RelativeProbe(), "scrub", "a b", "-Log"}));
    EXPECT_EQ(out.entries, (Strings{kProbe.string(), "scrub", "\"a b\"", "-Log"}));
}

} // namespace

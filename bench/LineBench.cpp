// Bytes per second of the line splitter and of a whole evaluation, set against Boost's
// split_unix on the very same lines in the same run, so that the machine's noise cancels out of
// the ratios.

#include <watcher/SplitLine.h>
#include <watcher/Veltor.h>

#include <benchmark/benchmark.h>
#include <boost/program_options/parsers.hpp>

#include <array>
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <string_view>

using watcher::TStringList;
using watcher::TVeltor;

namespace {

// What people type: watched names with both separators and in other cases, names nobody watches,
// switches of both kinds, quoted groups, and text outside ASCII so that matching decodes it.
constexpr std::array<std::string_view, 28> kEntries = {
    "Mode=Quest",
    "mode:binary",
    "Order=42",
    "User=admin",
    "USER:guest",
    "Password:MOXI",
    R"(Message="hello world")",
    R"("Message=two  words")",
    R"(Original:C:\LIB\WYV\JAP.EXE)",
    "from=alice@example.org",
    R"(TO:C:\Lib\WYX\TEST.EXE)",
    "to=Zoë",
    "Größe=äöü",
    "-Src",
    "/Dst",
    "-log",
    "/LOG=verbose.log",
    "-Src:/tmp/in",
    R"("-Dst=/tmp/out dir")",
    R"("DO IT ALL")",
    "\"a quoted\tgroup with a tab\"",
    "report.txt",
    "--verbose",
    "LST",
    "SRC",
    "Modes=none",
    "x=1",
    "Name:value",
};
constexpr std::array<std::string_view, 6> kGaps = {" ", "  ", "\t", " \t ", "\t\t", "    "};

// A line of exactly `Size` bytes, the same on every machine: the sequence comes from the fixed
// arithmetic below rather than from a library's distributions, which may differ between them.
std::string MakeLine(std::size_t Size) {
    std::uint32_t state = 12345;
    auto next = [&state](std::size_t n) {
        state = state * 1664525u + 1013904223u;
        return static_cast<std::size_t>(state >> 8) % n;
    };
    std::string line = "FIRST.EXE";
    for (;;) {
        const std::string_view gap = kGaps[next(kGaps.size())];
        const std::string_view entry = kEntries[next(kEntries.size())];
        if (line.size() + gap.size() + entry.size() > Size)
            break;
        line += gap;
        line += entry;
    }
    // Trailing blanks make up the exact size without cutting an entry, so no quote is left open.
    line.resize(Size, ' ');
    return line;
}

// Made once per size: repetitions call each benchmark again, and 8 MiB takes a while to build.
const std::string& Line(std::size_t Size) {
    static std::map<std::size_t, std::string> lines;
    auto found = lines.find(Size);
    if (found == lines.end())
        found = lines.emplace(Size, MakeLine(Size)).first;
    return found->second;
}

void SetBytes(benchmark::State& State, std::size_t Size) {
    State.SetBytesProcessed(static_cast<std::int64_t>(State.iterations()) *
                            static_cast<std::int64_t>(Size));
}

void BM_SplitLine(benchmark::State& State) {
    const std::string& line = Line(static_cast<std::size_t>(State.range(0)));
    TStringList entries;
    for (auto _ : State) {
        watcher::SplitLine(line, entries);
        benchmark::DoNotOptimize(entries.data());
        benchmark::ClobberMemory();
    }
    State.counters["entries"] = static_cast<double>(entries.size());
    SetBytes(State, line.size());
}

void BM_Execute_LINE(benchmark::State& State) {
    const std::string& line = Line(static_cast<std::size_t>(State.range(0)));
    TVeltor veltor;
    veltor.ParamWatch = {"Mode", "Order", "User", "Password", "Message", "Original", "from", "TO"};
    veltor.SwitchWatch = {"Src", "Dst", "Log"};
    std::int64_t paramEvents = 0;
    std::int64_t switchEvents = 0;
    veltor.OnParamMatch = [&paramEvents](TVeltor*, bool, std::string, std::string) {
        ++paramEvents;
    };
    veltor.OnSwitchMatch = [&switchEvents](TVeltor*, bool, std::string, std::string) {
        ++switchEvents;
    };
    for (auto _ : State) {
        veltor.Execute_LINE(line);
        benchmark::DoNotOptimize(paramEvents);
        benchmark::DoNotOptimize(switchEvents);
    }
    const auto perLine = [&State](std::int64_t events) {
        return static_cast<double>(events) / static_cast<double>(State.iterations());
    };
    State.counters["param_events"] = perLine(paramEvents);
    State.counters["switch_events"] = perLine(switchEvents);
    SetBytes(State, line.size());
}

void BM_Peer_split_unix(benchmark::State& State) {
    const std::string& line = Line(static_cast<std::size_t>(State.range(0)));
    std::size_t count = 0;
    for (auto _ : State) {
        std::vector<std::string> words = boost::program_options::split_unix(line, " \t", "\"", "");
        count = words.size();
        benchmark::DoNotOptimize(words.data());
        benchmark::ClobberMemory();
    }
    State.counters["entries"] = static_cast<double>(count);
    SetBytes(State, line.size());
}

void Sizes(benchmark::internal::Benchmark* b) {
    b->Arg(4 << 10)->Arg(64 << 10)->Arg(1 << 20)->Arg(8 << 20)->Unit(benchmark::kMicrosecond);
}

BENCHMARK(BM_SplitLine)->Apply(Sizes);
BENCHMARK(BM_Execute_LINE)->Apply(Sizes);
BENCHMARK(BM_Peer_split_unix)->Apply(Sizes);

} // namespace

int main(int argc, char** argv) {
    // Matching reads characters as the running program does: in the user's UTF-8 locale.
    if (!std::setlocale(LC_CTYPE, "C.UTF-8"))
        std::fputs("warning: the C.UTF-8 locale is missing; matching runs in the C locale\n",
                   stderr);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

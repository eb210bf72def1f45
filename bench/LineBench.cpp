// SPDX-License-Identifier: MIT
// Bytes per second of the line splitter, of splitting and classifying, and of a whole evaluation,
// set against Boost's split_unix on the very same lines in the same run, so that the machine's
// noise cancels out of the ratios; each on two mixes of lines, the sample-like and the Unix-style.
// Then the cost of many watched names, and the memory a component keeps after one huge line.

#include "ClassifyEntries.h"
#include "SampleLines.h"
#include "SplitLine.h"
#include "UnixLines.h"
#include "WindowWatchLists.h"
#include <watcher/Veltor.h>

#include <benchmark/benchmark.h>
#include <boost/program_options/parsers.hpp>

#include <algorithm>
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <malloc.h>
#include <map>
#include <string>
#include <string_view>
#include <sys/resource.h>
#include <utility>
#include <vector>

using watcher::TStringList;
using watcher::TVeltor;

namespace {

// Distinct lines of one size, taken in turn by the iterations. One short line parsed over and over
// lets the processor learn its every branch by heart, which makes the short sizes look faster than
// any line met once can be; 1 MiB of distinct text per size is more than it can learn.
constexpr std::size_t kDistinctText = 1 << 20;

// Made once per mix and size: repetitions call each benchmark again, and the lines take a while to
// build.
const std::vector<std::string>& Lines(const LineMix& Mix, std::size_t Size) {
    static std::map<std::pair<std::string_view, std::size_t>, std::vector<std::string>> made;
    auto found = made.find({Mix.program, Size});
    if (found == made.end()) {
        std::vector<std::string> lines;
        const std::size_t count = std::max<std::size_t>(1, kDistinctText / Size);
        for (std::size_t n = 0; n < count; ++n)
            lines.push_back(MakeLine(Mix, Size, 12345 + 7919 * static_cast<std::uint32_t>(n)));
        found = made.emplace(std::pair{Mix.program, Size}, std::move(lines)).first;
    }
    return found->second;
}

// Hands out the lines of one mix and size in turn.
class Turns {
public:
    Turns(const LineMix& Mix, std::size_t Size) : lines_(Lines(Mix, Size)) {}
    Turns(const LineMix& Mix, const benchmark::State& State)
        : Turns(Mix, static_cast<std::size_t>(State.range(0))) {}
    const std::string& Next() {
        const std::string& line = lines_[next_];
        next_ = next_ + 1 == lines_.size() ? 0 : next_ + 1;
        return line;
    }

private:
    const std::vector<std::string>& lines_;
    std::size_t next_ = 0;
};

void SetBytes(benchmark::State& State) {
    State.SetBytesProcessed(State.iterations() * State.range(0));
}

double PerLine(const benchmark::State& State, std::size_t Total) {
    return static_cast<double>(Total) / static_cast<double>(State.iterations());
}

void BM_SplitLine(benchmark::State& State, const LineMix& Mix) {
    Turns turns(Mix, State);
    TStringList entries;
    std::size_t total = 0;
    for (auto _ : State) {
        watcher::SplitLine(turns.Next(), entries);
        benchmark::DoNotOptimize(entries.data());
        benchmark::ClobberMemory();
        total += entries.size();
    }
    State.counters["entries"] = PerLine(State, total);
    SetBytes(State);
}

void BM_SplitAndClassify(benchmark::State& State, const LineMix& Mix) {
    Turns turns(Mix, State);
    TStringList entries;
    TStringList params;
    TStringList switches;
    std::size_t total = 0;
    for (auto _ : State) {
        watcher::SplitLine(turns.Next(), entries);
        watcher::ClassifyEntries(entries, params, switches);
        benchmark::DoNotOptimize(params.data());
        benchmark::DoNotOptimize(switches.data());
        benchmark::ClobberMemory();
        total += params.size() + switches.size();
    }
    State.counters["items"] = PerLine(State, total);
    SetBytes(State);
}

// The window's watch lists.
using window::kParamWatch;
using window::kSwitchWatch;

// Evaluates lines of `Turns` with these watch lists and handlers that count their events.
void Evaluate(benchmark::State& State, Turns& Lines, const TStringList& ParamWatch,
              const TStringList& SwitchWatch) {
    TVeltor veltor;
    veltor.ParamWatch = ParamWatch;
    veltor.SwitchWatch = SwitchWatch;
    std::size_t paramEvents = 0;
    std::size_t switchEvents = 0;
    // Handlers that only count look at their texts where the event hands them over.
    veltor.OnParamMatch = [&paramEvents](TVeltor*, bool, const std::string&, const std::string&) {
        ++paramEvents;
    };
    veltor.OnSwitchMatch = [&switchEvents](TVeltor*, bool, const std::string&, const std::string&) {
        ++switchEvents;
    };
    for (auto _ : State) {
        veltor.Execute_LINE(Lines.Next());
        benchmark::DoNotOptimize(paramEvents);
        benchmark::DoNotOptimize(switchEvents);
    }
    State.counters["param_events"] = PerLine(State, paramEvents);
    State.counters["switch_events"] = PerLine(State, switchEvents);
}

void BM_Execute_LINE(benchmark::State& State, const LineMix& Mix) {
    Turns turns(Mix, State);
    Evaluate(State, turns, kParamWatch, kSwitchWatch);
    SetBytes(State);
}

// The window's names and, beside them, as many more that begin as they do ("Mode17", "Src4"), so
// that no test of first letters can rule them out; all on 1 MiB lines.
void BM_ManyWatchedNames(benchmark::State& State) {
    const auto total = static_cast<std::size_t>(State.range(0));
    TStringList params = kParamWatch;
    TStringList switches = kSwitchWatch;
    const std::size_t window = params.size() + switches.size();
    for (std::size_t n = window; n < total; ++n) {
        const std::size_t which = n % window;
        if (which < kParamWatch.size())
            params.push_back(kParamWatch[which] + std::to_string(n));
        else
            switches.push_back(kSwitchWatch[which - kParamWatch.size()] + std::to_string(n));
    }
    Turns turns(kSampleMix, 1 << 20);
    Evaluate(State, turns, params, switches);
    State.SetBytesProcessed(State.iterations() << 20);
}

// One line of 32 million one-letter words, then a short line: the memory the component holds
// after each, as the C library's allocator counts what is in use (large blocks are mapped apart),
// and the peak resident size of the process, which this case sets: the others need far less.
void BM_MemoryAfterHugeLine(benchmark::State& State) {
    std::string huge(64u << 20, ' ');
    for (std::size_t n = 0; n < huge.size(); n += 2)
        huge[n] = 'a';
    const auto inUse = [] {
        const struct mallinfo2 now = mallinfo2();
        return static_cast<double>(now.uordblks + now.hblkhd);
    };
    double peak = 0;
    double afterHuge = 0;
    double afterShort = 0;
    for (auto _ : State) {
        const double before = inUse();
        TVeltor veltor;
        veltor.ParamWatch = kParamWatch;
        veltor.OnParamMatch = [](TVeltor*, bool, const std::string&, const std::string&) {};
        veltor.Execute_LINE(huge);
        afterHuge = inUse() - before;
        struct rusage usage {};
        getrusage(RUSAGE_SELF, &usage);
        peak = static_cast<double>(usage.ru_maxrss) * 1024;
        veltor.Execute_LINE("prog Mode=Quest -Src");
        afterShort = inUse() - before;
    }
    State.counters["peak_rss_MiB"] = peak / (1 << 20);
    State.counters["after_huge_MiB"] = afterHuge / (1 << 20);
    State.counters["after_short_KiB"] = afterShort / (1 << 10);
}

void BM_Peer_split_unix(benchmark::State& State, const LineMix& Mix) {
    Turns turns(Mix, State);
    std::size_t total = 0;
    for (auto _ : State) {
        std::vector<std::string> words =
            boost::program_options::split_unix(turns.Next(), " \t", "\"", "");
        benchmark::DoNotOptimize(words.data());
        benchmark::ClobberMemory();
        total += words.size();
    }
    State.counters["entries"] = PerLine(State, total);
    SetBytes(State);
}

void Sizes(benchmark::internal::Benchmark* b) {
    for (const int size : {64, 256, 1 << 10, 4 << 10, 64 << 10, 1 << 20, 8 << 20})
        b->Arg(size);
    b->Unit(benchmark::kMicrosecond);
}

// Named BM_SplitLine/sample/64, BM_SplitLine/unix/64 and so on.
BENCHMARK_CAPTURE(BM_SplitLine, sample, kSampleMix)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_SplitLine, unix, kUnixMix)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_SplitAndClassify, sample, kSampleMix)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_SplitAndClassify, unix, kUnixMix)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_Execute_LINE, sample, kSampleMix)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_Execute_LINE, unix, kUnixMix)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_Peer_split_unix, sample, kSampleMix)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_Peer_split_unix, unix, kUnixMix)->Apply(Sizes);
BENCHMARK(BM_ManyWatchedNames)->Arg(11)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemoryAfterHugeLine)->Iterations(1)->Repetitions(1)->Unit(benchmark::kMillisecond);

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

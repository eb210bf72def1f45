// Bytes per second of the line splitter and of a whole evaluation, set against Boost's
// split_unix on the very same lines in the same run, so that the machine's noise cancels out of
// the ratios.

#include "SampleLines.h"
#include "SplitLine.h"
#include <watcher/Veltor.h>

#include <benchmark/benchmark.h>
#include <boost/program_options/parsers.hpp>

#include <algorithm>
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

using watcher::TStringList;
using watcher::TVeltor;

namespace {

// Distinct lines of one size, taken in turn by the iterations. One short line parsed over and over
// lets the processor learn its every branch by heart, which makes the short sizes look faster than
// any line met once can be; 1 MiB of distinct text per size is more than it can learn.
constexpr std::size_t kDistinctText = 1 << 20;

// Made once per size: repetitions call each benchmark again, and the lines take a while to build.
const std::vector<std::string>& Lines(std::size_t Size) {
    static std::map<std::size_t, std::vector<std::string>> made;
    auto found = made.find(Size);
    if (found == made.end()) {
        std::vector<std::string> lines;
        const std::size_t count = std::max<std::size_t>(1, kDistinctText / Size);
        for (std::size_t n = 0; n < count; ++n)
            lines.push_back(MakeLine(Size, 12345 + 7919 * static_cast<std::uint32_t>(n)));
        found = made.emplace(Size, std::move(lines)).first;
    }
    return found->second;
}

// Hands out the lines of one size in turn.
class Turns {
public:
    explicit Turns(const benchmark::State& State)
        : lines_(Lines(static_cast<std::size_t>(State.range(0)))) {}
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
    State.SetBytesProcessed(static_cast<std::int64_t>(State.iterations()) * State.range(0));
}

double PerLine(const benchmark::State& State, std::size_t Total) {
    return static_cast<double>(Total) / static_cast<double>(State.iterations());
}

void BM_SplitLine(benchmark::State& State) {
    Turns turns(State);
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

void BM_Execute_LINE(benchmark::State& State) {
    Turns turns(State);
    TVeltor veltor;
    veltor.ParamWatch = {"Mode", "Order", "User", "Password", "Message", "Original", "from", "TO"};
    veltor.SwitchWatch = {"Src", "Dst", "Log"};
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
        veltor.Execute_LINE(turns.Next());
        benchmark::DoNotOptimize(paramEvents);
        benchmark::DoNotOptimize(switchEvents);
    }
    State.counters["param_events"] = PerLine(State, paramEvents);
    State.counters["switch_events"] = PerLine(State, switchEvents);
    SetBytes(State);
}

void BM_Peer_split_unix(benchmark::State& State) {
    Turns turns(State);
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

// SPDX-License-Identifier: MIT
// Bytes per second of the line splitter, of splitting and classifying, and of a whole evaluation,
// set against Boost's split_unix on the very same lines in the same run, so that the machine's
// noise cancels out of the ratios; each on two mixes of lines, the sample-like and the Unix-style.
// Then the cost of many watched names, and the memory a component keeps after one huge line.

#include "ClassifyEntries.h"
#include "LeanFloors.h"
#include "PreparedWatch.h"
#include "SampleLines.h"
#include "SplitAndClassify.h"
#include "SplitLine.h"
#include "UnixLines.h"
#include "WindowWatchLists.h"
#include <watcher/Engine.h>
#include <watcher/Veltor.h>

#include <benchmark/benchmark.h>
#include <boost/program_options/parsers.hpp>

#include <algorithm>
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <malloc.h>
#include <map>
#include <string>
#include <string_view>
#include <sys/resource.h>
#include <tuple>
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

// Splitting into entries and classifying them into the found lists, as Execute_LINE does: in one
// pass, or, beside it, as two steps that each walk the entries.
void BM_SplitAndClassify(benchmark::State& State, const LineMix& Mix) {
    Turns turns(Mix, State);
    TStringList entries;
    TStringList params;
    TStringList switches;
    std::string group;
    std::size_t total = 0;
    for (auto _ : State) {
        watcher::SplitAndClassify(turns.Next(), entries, params, switches, group);
        benchmark::DoNotOptimize(params.data());
        benchmark::DoNotOptimize(switches.data());
        benchmark::ClobberMemory();
        total += params.size() + switches.size();
    }
    State.counters["items"] = PerLine(State, total);
    SetBytes(State);
}

void BM_SplitThenClassify(benchmark::State& State, const LineMix& Mix) {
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
    // The first evaluation prepares the lists, which the timing leaves out.
    veltor.Execute_LINE(Lines.Next());
    paramEvents = switchEvents = 0;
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
// that no test of first letters can rule them out.
std::pair<TStringList, TStringList> ManyNames(std::size_t Total) {
    TStringList params = kParamWatch;
    TStringList switches = kSwitchWatch;
    const std::size_t window = params.size() + switches.size();
    for (std::size_t n = window; n < Total; ++n) {
        const std::size_t which = n % window;
        if (which < kParamWatch.size())
            params.push_back(kParamWatch[which] + std::to_string(n));
        else
            switches.push_back(kSwitchWatch[which - kParamWatch.size()] + std::to_string(n));
    }
    return {params, switches};
}

// The component with that many names, on sample-like lines of the given size: its public lists
// are checked on every evaluation (PreparedWatch::StillHolds), which the short lines show.
void BM_ManyWatchedNames(benchmark::State& State) {
    const auto [params, switches] = ManyNames(static_cast<std::size_t>(State.range(0)));
    Turns turns(kSampleMix, static_cast<std::size_t>(State.range(1)));
    Evaluate(State, turns, params, switches);
    State.SetBytesProcessed(State.iterations() * State.range(1));
}

// The same names prepared once for the engine, which checks nothing on each line.
void BM_PreparedManyNames(benchmark::State& State) {
    const auto [params, switches] = ManyNames(static_cast<std::size_t>(State.range(0)));
    Turns turns(kSampleMix, static_cast<std::size_t>(State.range(1)));
    watcher::TWatchEvaluator evaluator(watcher::TWatchLists(params, switches));
    std::size_t events = 0;
    for (auto _ : State) {
        evaluator.Evaluate(turns.Next(), [&events](const watcher::TMatch&) { ++events; });
        benchmark::DoNotOptimize(events);
    }
    State.counters["events"] = PerLine(State, events);
    State.SetBytesProcessed(State.iterations() * State.range(1));
}

// The check that the component's public lists still hold what was prepared from them, made on
// every evaluation, beside its floor: a plain comparison of each name's length and a memcmp of
// its bytes with a copy kept of it.
void BM_ListCheck(benchmark::State& State) {
    const auto names = ManyNames(static_cast<std::size_t>(State.range(0))).first;
    watcher::PreparedWatch prepared;
    const std::uint64_t locale = watcher::LocaleSeen().Now();
    prepared.Prepare(names, locale);
    for (auto _ : State) {
        benchmark::DoNotOptimize(prepared.StillHolds(names, locale));
        benchmark::ClobberMemory();
    }
    State.counters["names"] = static_cast<double>(names.size());
}

void BM_ListCheckFloor(benchmark::State& State) {
    const auto names = ManyNames(static_cast<std::size_t>(State.range(0))).first;
    const TStringList copy(names.begin(), names.end());
    for (auto _ : State) {
        bool same = names.size() == copy.size();
        for (std::size_t n = 0; same && n < names.size(); ++n)
            same = names[n].size() == copy[n].size() &&
                   std::memcmp(names[n].data(), copy[n].data(), names[n].size()) == 0;
        benchmark::DoNotOptimize(same);
        benchmark::ClobberMemory();
    }
    State.counters["names"] = static_cast<double>(names.size());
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

// The engine with the window's lists, prepared once, its callback counting the matches where it
// gets them, by kind.
void BM_Engine(benchmark::State& State, const LineMix& Mix) {
    Turns turns(Mix, State);
    watcher::TWatchEvaluator evaluator(watcher::TWatchLists(kParamWatch, kSwitchWatch));
    std::size_t events[2] = {0, 0};
    for (auto _ : State) {
        evaluator.Evaluate(turns.Next(), [&events](const watcher::TMatch& Match) {
            ++events[static_cast<int>(Match.kind)];
        });
        benchmark::DoNotOptimize(events);
    }
    State.counters["param_events"] = PerLine(State, events[0]);
    State.counters["switch_events"] = PerLine(State, events[1]);
    SetBytes(State);
}

// What a match is, for comparing the engine with its floor.
using Seen = std::tuple<watcher::TWatchKind, std::size_t, bool, std::string, std::size_t,
                        std::size_t, std::size_t>;

template <typename Evaluator> std::vector<Seen> MatchesOf(Evaluator& E, std::string_view Line) {
    std::vector<Seen> seen;
    auto record = [&seen](const watcher::TMatch& m) {
        seen.emplace_back(m.kind, m.name, m.caseMatch, std::string(m.reference), m.firstEntry,
                          m.begin, m.end);
        return true;
    };
    E.Evaluate(
        Line,
        [](void* Context, const watcher::TMatch& m) {
            return (*static_cast<decltype(record)*>(Context))(m);
        },
        &record);
    return seen;
}

// The floors give what the engine and the component give on every line they are timed on, or
// the benchmark stops.
void CheckFloors(const LineMix& Mix, std::size_t Size) {
    static std::map<std::pair<std::string_view, std::size_t>, bool> checked;
    if (checked[{Mix.program, Size}])
        return;
    checked[{Mix.program, Size}] = true;
    watcher::TWatchEvaluator engine(watcher::TWatchLists(kParamWatch, kSwitchWatch));
    floors::ViewFloor viewFloor(kParamWatch, kSwitchWatch);
    TVeltor veltor;
    floors::InterfaceFloor interfaceFloor(kParamWatch, kSwitchWatch);
    veltor.ParamWatch = kParamWatch;
    veltor.SwitchWatch = kSwitchWatch;
    using Event = std::tuple<char, bool, std::string, std::string>;
    std::vector<Event> events[2];
    const auto handler = [](std::vector<Event>& Events, char Kind) {
        return [&Events, Kind](TVeltor*, bool CaseMatch, std::string Name, std::string Reference) {
            Events.emplace_back(Kind, CaseMatch, std::move(Name), std::move(Reference));
        };
    };
    veltor.OnParamMatch = handler(events[0], 'P');
    veltor.OnSwitchMatch = handler(events[0], 'S');
    interfaceFloor.onParamMatch = handler(events[1], 'P');
    interfaceFloor.onSwitchMatch = handler(events[1], 'S');
    for (const std::string& line : Lines(Mix, Size)) {
        events[0].clear();
        events[1].clear();
        veltor.Execute_LINE(line);
        interfaceFloor.Execute_LINE(line);
        if (MatchesOf(engine, line) != MatchesOf(viewFloor, line) ||
            veltor.ParamString != interfaceFloor.paramString ||
            veltor.FoundParams() != interfaceFloor.foundParams ||
            veltor.FoundSwitches() != interfaceFloor.foundSwitches || events[0] != events[1]) {
            std::fprintf(stderr, "a floor parts from what it stands for on the line [%s]\n",
                         line.c_str());
            std::abort();
        }
    }
}

void BM_ViewFloor(benchmark::State& State, const LineMix& Mix) {
    CheckFloors(Mix, static_cast<std::size_t>(State.range(0)));
    Turns turns(Mix, State);
    floors::ViewFloor evaluator(kParamWatch, kSwitchWatch);
    std::size_t events[2] = {0, 0};
    auto count = [&events](const watcher::TMatch& Match) {
        ++events[static_cast<int>(Match.kind)];
        return true;
    };
    for (auto _ : State) {
        evaluator.Evaluate(
            turns.Next(),
            [](void* Context, const watcher::TMatch& m) {
                return (*static_cast<decltype(count)*>(Context))(m);
            },
            &count);
        benchmark::DoNotOptimize(events);
    }
    State.counters["param_events"] = PerLine(State, events[0]);
    State.counters["switch_events"] = PerLine(State, events[1]);
    SetBytes(State);
}

void BM_InterfaceFloor(benchmark::State& State, const LineMix& Mix) {
    CheckFloors(Mix, static_cast<std::size_t>(State.range(0)));
    Turns turns(Mix, State);
    floors::InterfaceFloor floor(kParamWatch, kSwitchWatch);
    std::size_t paramEvents = 0;
    std::size_t switchEvents = 0;
    floor.onParamMatch = [&paramEvents](TVeltor*, bool, const std::string&, const std::string&) {
        ++paramEvents;
    };
    floor.onSwitchMatch = [&switchEvents](TVeltor*, bool, const std::string&, const std::string&) {
        ++switchEvents;
    };
    for (auto _ : State) {
        floor.Execute_LINE(turns.Next());
        benchmark::DoNotOptimize(paramEvents);
        benchmark::DoNotOptimize(switchEvents);
    }
    State.counters["param_events"] = PerLine(State, paramEvents);
    State.counters["switch_events"] = PerLine(State, switchEvents);
    SetBytes(State);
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
BENCHMARK_CAPTURE(BM_SplitThenClassify, sample, kSampleMix)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_SplitThenClassify, unix, kUnixMix)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_Execute_LINE, sample, kSampleMix)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_Execute_LINE, unix, kUnixMix)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_Engine, sample, kSampleMix)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_Engine, unix, kUnixMix)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_Peer_split_unix, sample, kSampleMix)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_Peer_split_unix, unix, kUnixMix)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_ViewFloor, sample, kSampleMix)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_ViewFloor, unix, kUnixMix)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_InterfaceFloor, sample, kSampleMix)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_InterfaceFloor, unix, kUnixMix)->Apply(Sizes);

// Named BM_ManyWatchedNames/100000/64: the number of names, then the size of the lines.
void NameCounts(benchmark::internal::Benchmark* b) {
    for (const int size : {64, 64 << 10, 1 << 20})
        for (const int count : {11, 1000, 100000})
            b->Args({count, size});
    b->Unit(benchmark::kMicrosecond);
}
BENCHMARK(BM_ManyWatchedNames)->Apply(NameCounts);
BENCHMARK(BM_PreparedManyNames)->Apply(NameCounts);
BENCHMARK(BM_ListCheck)->Arg(11)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ListCheckFloor)->Arg(11)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);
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

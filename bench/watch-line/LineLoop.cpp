// SPDX-License-Identifier: MIT
// The floor that watch-line's speed is set against: a bare loop that reads command lines from a
// file and evaluates each with a component that has the window's watch lists and only counts its
// events. It also makes the sample files both read.
//
//   watch_line_loop FILE                 evaluate every line of FILE; prints the number of events
//   watch_line_loop lines FILE BYTES     write sample-like command lines, BYTES in all
//   watch_line_loop line FILE BYTES      write one sample-like command line of BYTES
//   watch_line_loop short FILE LINES     write LINES sample-like command lines of 64 bytes each
//   watch_line_loop unix FILE BYTES      write Unix-style command lines, one in twenty matching
//   watch_line_loop unix-last FILE BYTES the same with none matching but the last
#include "SampleLines.h"
#include "UnixLines.h"
#include "WindowWatchLists.h"

#include <watcher/Veltor.h>

#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

namespace {

// Lines of 20 to 300 bytes, as typed commands and logged process starts are.
void WriteLines(std::ofstream& Out, std::size_t Bytes) {
    std::uint32_t seed = 12345;
    for (std::size_t written = 0; written < Bytes;) {
        seed = seed * 1664525u + 1013904223u;
        const std::size_t size = 20 + (seed >> 8) % 281;
        Out << MakeLine(size, seed) << '\n';
        written += size + 1;
    }
}

// Lines of one size, on which the cost of each line, whatever its length, shows most.
void WriteShortLines(std::ofstream& Out, std::size_t Lines) {
    constexpr std::size_t kSize = 64;
    std::uint32_t seed = 12345;
    for (std::size_t i = 0; i < Lines; ++i) {
        seed = seed * 1664525u + 1013904223u;
        Out << MakeLine(kSize, seed) << '\n';
    }
}

// The Unix-style entries that match no name of the window's.
constexpr LineMix kQuietUnixMix{kUnixMix.program, std::span(kUnixEntries).subspan(16), kUnixGaps};

// Unix-style lines of 20 to 234 bytes, 127 on average; every twentieth is of the whole mix, whose
// lines of that length hold a match, and with `LastOnly` only the last line is.
void WriteUnixLines(std::ofstream& Out, std::size_t Bytes, bool LastOnly) {
    std::uint32_t seed = 12345;
    for (std::size_t written = 0, n = 0; written < Bytes; ++n) {
        seed = seed * 1664525u + 1013904223u;
        const std::size_t size = 20 + (seed >> 8) % 215;
        const bool last = written + size + 1 >= Bytes;
        const bool matching = LastOnly ? last : n % 20 == 19;
        const std::string line = MakeLine(matching ? kUnixMix : kQuietUnixMix, size, seed);
        Out << line << '\n';
        written += line.size() + 1;
    }
}

std::size_t Evaluate(const char* File) {
    watcher::TVeltor veltor;
    veltor.ParamWatch = window::kParamWatch;
    veltor.SwitchWatch = window::kSwitchWatch;
    std::size_t events = 0;
    auto count = [&events](watcher::TVeltor*, bool, const std::string&, const std::string&) {
        ++events;
    };
    veltor.OnParamMatch = count;
    veltor.OnSwitchMatch = count;
    std::ifstream in(File, std::ios::binary);
    for (std::string line; std::getline(in, line);)
        veltor.Execute_LINE(line);
    return events;
}

} // namespace

int main(int argc, char** argv) {
    // As watch-line does: characters are UTF-8.
    std::setlocale(LC_CTYPE, "C.UTF-8");
    if (argc == 2) {
        std::cout << Evaluate(argv[1]) << '\n';
        return 0;
    }
    const std::string what = argc == 4 ? argv[1] : "";
    if (what != "lines" && what != "line" && what != "short" && what != "unix" &&
        what != "unix-last") {
        std::cerr << "usage: watch_line_loop FILE | lines FILE BYTES | line FILE BYTES | short "
                     "FILE LINES | unix FILE BYTES | unix-last FILE BYTES\n";
        return 2;
    }
    std::ofstream out(argv[2], std::ios::binary);
    const std::size_t count = std::strtoull(argv[3], nullptr, 10);
    if (what == "lines")
        WriteLines(out, count);
    else if (what == "short")
        WriteShortLines(out, count);
    else if (what == "unix" || what == "unix-last")
        WriteUnixLines(out, count, what == "unix-last");
    else
        out << MakeLine(count, 4242) << '\n';
    return out.good() ? 0 : 1;
}

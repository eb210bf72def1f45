// SPDX-License-Identifier: MIT
#pragma once

// Command lines made from a mix of entries and gaps by fixed arithmetic, so that every machine
// makes the same ones. The sample-like mix, like the window's sample lines, is here; the
// benchmarks of the component and of watch-line both use it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// What a line is made of: its first word, the program, then entries parted by gaps, each picked
// in turn by the arithmetic below.
struct LineMix {
    std::string_view program;
    std::span<const std::string_view> entries;
    std::span<const std::string_view> gaps;
};

// What people type: watched names with both separators and in other cases, names nobody watches,
// switches of both kinds, quoted groups, and text outside ASCII so that matching decodes it. Half
// of them match a name of the window's watch lists.
constexpr std::array<std::string_view, 30> kSampleEntries = {
    "Mode=Quest",
    "mode:binary",
    "Order=42",
    "User=admin",
    "USER:guest",
    "Password:MOXI",
    "Users=all",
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
    "-Source:/tmp/in",
    R"("-Dst=/tmp/out dir")",
    R"("DO IT ALL")",
    "\"a quoted\tgroup with a tab\"",
    "report.txt",
    "--verbose",
    "/Debug",
    "LST",
    "SRC",
    "Modes=none",
    "x=1",
    "Name:value",
    "Ordering",
};
constexpr std::array<std::string_view, 6> kSampleGaps = {" ", "  ", "\t", " \t ", "\t\t", "    "};
constexpr LineMix kSampleMix{"FIRST.EXE", kSampleEntries, kSampleGaps};

// A line of exactly `Size` bytes, the same on every machine for the same `Seed`: the sequence comes
// from the fixed arithmetic below rather than from a library's distributions, which may differ.
inline std::string MakeLine(const LineMix& Mix, std::size_t Size, std::uint32_t Seed) {
    std::uint32_t state = Seed;
    auto next = [&state](std::size_t n) {
        state = state * 1664525u + 1013904223u;
        return static_cast<std::size_t>(state >> 8) % n;
    };
    std::string line(Mix.program);
    for (;;) {
        const std::string_view gap = Mix.gaps[next(Mix.gaps.size())];
        const std::string_view entry = Mix.entries[next(Mix.entries.size())];
        if (line.size() + gap.size() + entry.size() > Size)
            break;
        line += gap;
        line += entry;
    }
    // Trailing blanks make up the exact size without cutting an entry, so no quote is left open.
    line.resize(Size, ' ');
    return line;
}

inline std::string MakeLine(std::size_t Size, std::uint32_t Seed) {
    return MakeLine(kSampleMix, Size, Seed);
}

// SPDX-License-Identifier: MIT
#pragma once

// Command lines as Unix programs are given them: short options, long options with values,
// compiler flags, paths, a quoted group now and then, single blanks mostly. Two entries of five
// match a name of the window's watch lists, as an outside harness's lines did.

#include "SampleLines.h"

#include <array>
#include <string_view>

constexpr std::array<std::string_view, 40> kUnixEntries = {
    // the sixteen that match
    "-log",
    "-src=src/main.c",
    "-dst:/tmp/out",
    "/Log:3",
    "-Src",
    "mode=fast",
    "user=root",
    "order=2",
    "TO=/dev/null",
    "from=origin/main",
    "password:secret",
    R"(message="fix the build")",
    "original=a.c",
    "/dst",
    "User:admin",
    "-Log=debug",
    // and the rest
    "-v",
    "-o",
    "out.o",
    "-O2",
    "-Wall",
    "--verbose",
    "--output=/tmp/x.txt",
    "-DFOO=bar",
    "-I/usr/include",
    "/s:1",
    "file.c",
    "main.cpp",
    "../lib/util.h",
    "--color=auto",
    "-la",
    "10",
    R"("two words")",
    "-j8",
    "-std=c++20",
    "Makefile",
    "/etc/passwd",
    "résumé.pdf",
    "--prefix=/usr/local",
    "-fPIC",
};
constexpr std::array<std::string_view, 6> kUnixGaps = {" ", " ", " ", " ", "  ", "\t"};
constexpr LineMix kUnixMix{"/usr/bin/cc", kUnixEntries, kUnixGaps};

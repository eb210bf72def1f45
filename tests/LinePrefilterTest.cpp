// SPDX-License-Identifier: MIT
#include "LinePrefilter.h"

#include "LocaleScope.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <random>
#include <string>
#include <string_view>

using watcher::LinePrefilter;
using watcher::PreparedWatch;

namespace {

// Which of the lines of `Text` holds `Offset`; npos for npos. The scans may point at different
// bytes of the line they find, past a `-` or not.
std::size_t LineOf(std::string_view Text, std::size_t Offset) {
    if (Offset == std::string_view::npos)
        return Offset;
    return static_cast<std::size_t>(
        std::count(Text.begin(), Text.begin() + static_cast<std::ptrdiff_t>(Offset), '\n'));
}

// The AVX2 scan carries what a block ends with into the next and reads the last one from a copy,
// so lines of every length up to a few blocks, made of the bytes that the rule turns on, must get
// the same line as the byte-by-byte scan, line feeds among them; a seeded generator keeps a failure
// repeatable.
TEST(LinePrefilter, WideAndNarrowScansAgree) {
    if (!__builtin_cpu_supports("avx2"))
        GTEST_SKIP() << "this processor has no AVX2, so only the narrow scan runs here";
    const LocaleScope locale("C.UTF-8");
    ASSERT_TRUE(locale.ok());
    const PreparedWatch params({"Mode", "Password", "s", "\xC3\xA9t\xC3\xA9"});
    const PreparedWatch switches({"Src", "-verbose"});
    const PreparedWatch options({"user", "p"});
    const LinePrefilter prefilter({&params, &switches}, options);
    constexpr std::string_view alphabet = "  \t\"--/mMoOdDsSrRuUpPaAxX=:\n\xC3\xA9\xC5\xBF";
    std::mt19937 random(20261226);
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    std::size_t mayMatch = 0;
    for (std::size_t length = 0; length <= 200; ++length)
        for (int round = 0; round < 200; ++round) {
            std::string line;
            // Mostly bytes that match nothing, so that lines that cannot match are common too.
            for (std::size_t i = 0; i < length; ++i)
                line += random() % 8 == 0 ? alphabet[pick(random)] : 'x';
            const std::size_t narrow = LineOf(line, prefilter.FindNarrow(line));
            ASSERT_EQ(LineOf(line, prefilter.FindWide(line)), narrow) << "[" << line << "]";
            mayMatch += narrow != std::string_view::npos ? 1 : 0;
        }
    EXPECT_GT(mayMatch, 1000u);
    EXPECT_LT(mayMatch, 201u * 200u - 1000u);
}

} // namespace

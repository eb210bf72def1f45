// SPDX-License-Identifier: MIT
// Which watched names share their rows in the window and in watch-line: only a to z are folded,
// and names the same by that rule meet under one hash, so that watch-line's index finds them.
#include "AsciiCase.h"

#include <gtest/gtest.h>

#include <string_view>

namespace {

TEST(AsciiCase, OnlyLettersAToZAreFoldedAndEqualNamesHashAlike) {
    const struct {
        std::string_view a;
        std::string_view b;
        bool same;
    } cases[] = {
        {"Password", "PASSWORD", true},
        {"api-key", "API-Key", true},
        {"", "", true},
        {"Mode", "Modes", false},
        {"Mode", "Mod", false},
        // letters outside ASCII keep their case, unlike the component's comparison
        {"Zoë", "ZOË", false},
        {"Zoë", "zOë", true},
        // no other byte is folded, though [ and { lie as far apart as A and a
        {"a[", "A{", false},
        {"a@", "A`", false},
    };
    const AsciiCaseHash hash;
    const AsciiCaseEqual equal;
    for (const auto& c : cases) {
        EXPECT_EQ(SameIgnoringAsciiCase(c.a, c.b), c.same) << c.a << " " << c.b;
        EXPECT_EQ(equal(c.a, c.b), c.same) << c.a << " " << c.b;
        if (c.same) {
            EXPECT_EQ(hash(c.a), hash(c.b)) << c.a << " " << c.b;
        }
    }
}

} // namespace

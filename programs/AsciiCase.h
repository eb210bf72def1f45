// SPDX-License-Identifier: MIT
#pragma once

// How the window and watch-line tell which watched names share their rows: by upper-casing only
// the letters a to z, unlike the component's own comparison, so that names written with other
// letters in other cases keep rows of their own.

#include <cstddef>
#include <string_view>

// Whether `A` and `B` are the same once a to z are upper-cased.
bool SameIgnoringAsciiCase(std::string_view A, std::string_view B);

// A hash under which names that are the same ignoring ASCII case meet, so that a name's rows are
// found without walking the list; usable with `std::string` and `std::string_view` keys alike.
struct AsciiCaseHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view Name) const;
};

struct AsciiCaseEqual {
    using is_transparent = void;
    bool operator()(std::string_view A, std::string_view B) const {
        return SameIgnoringAsciiCase(A, B);
    }
};

// SPDX-License-Identifier: MIT
#pragma once

#include "PreparedWatch.h"

#include <array>
#include <initializer_list>
#include <string_view>

namespace watcher {

// Tells the lines in which no watched name can be found, so that they are passed over unsplit.
//
// The rule: every found item begins in the line right after a blank, a tab, a double quote, a
// `-` or a `/` (the separators before an entry, the quotes taken off it, the character taken off
// a switch), except where a quoted group begins with the blank that joins its entries. A match
// needs the item's first character to upper-case as the name's first does, or to be the name's
// first byte. So a line may match only when, after one of those five bytes, it has a byte that
// may begin such a character: one that upper-cases to a name's first code by itself, or, in a
// locale of several bytes to a character, the first byte of any character whose upper case is a
// name's first code. Characters outside ASCII that upper-case into ASCII (U+017F to S, U+0131 to
// I, where the locale says so) are found by asking the locale for the upper case of every
// character once per locale, so their first bytes count as well. Where a name's first code is
// outside ASCII, every byte outside ASCII counts; where some name is empty, or begins with a
// blank, no line is passed over. A GNU option's name begins right after a `-` too, and an empty
// one never matches. The fuzzer holds this to the rules (tests/fuzz/VeltorFuzz.cpp).
class LinePrefilter {
public:
    // Passes no line over.
    LinePrefilter() = default;
    // For the lists of items in `Watches` and the option names `Options`, all prepared in the
    // same locale.
    LinePrefilter(std::initializer_list<const PreparedWatch*> Watches,
                  const PreparedWatch& Options);

    // False when no item of `Line` can match any name.
    bool MayMatch(std::string_view Line) const;

private:
    bool everyLine_ = true;
    std::array<bool, 256> begins_{};
};

} // namespace watcher

// SPDX-License-Identifier: MIT
#pragma once

#include "PreparedWatch.h"

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string_view>

namespace watcher {

// Tells the lines in which no watched name can be found, so that they are passed over unsplit.
//
// The rule: every found item begins right after a blank, a tab or a double quote (the separator
// before its entry, or the quote taken off it), or one place later past the `-` or `/` taken off a
// switch; a GNU option's name begins one or two places past such a byte, after `-` or `--`. An item
// matches only when its first two characters upper-case as a name's first two do (its first, for a
// name of one character), so a line may match only when at one of those places it holds a pair of
// bytes that may begin such characters. Each pair is one bit of a table of all 65,536, marked once
// from the names' first two codes: a byte that is a character of its own marks the pairs where its
// upper case is a name's first code, followed by a byte whose upper case is the second, or by the
// first byte of a character of several bytes that may upper-case into it. Characters outside ASCII
// that upper-case into ASCII (U+017F to S, U+0131 to I, where the locale says so) are found by
// asking the locale for the upper case of every character once per locale, so their first bytes
// count as well; where a name's code is outside ASCII, every byte outside ASCII counts. A byte
// that begins a character of several bytes marks every pair it begins when that character may be
// a name's first. Where some name is empty, or begins with a blank, no line is passed over; an
// empty option name never matches. The fuzzer holds this to the rules (tests/fuzz/VeltorFuzz.cpp).
//
// Where the processor has AVX2, the pairs are looked for 32 bytes at a time: each byte is sorted
// by two look-ups of its half-bytes into at most eight classes as a first byte and eight as a
// second, planned from the table so that every marked pair shares a class, and only the places
// where such a pair stands right after one of those bytes are looked up in the table; the rest is
// a few operations on bit masks, one bit per byte, as simdjson finds its structure. Elsewhere,
// each byte after a blank, tab or quote is looked up. A file of command lines is read at the speed
// of this look (bench/watch-line/measure.py, against grep).
class LinePrefilter {
public:
    // Passes no line over.
    LinePrefilter() = default;
    // For the lists of items in `Watches` and the option names `Options`, all prepared in the
    // same locale.
    LinePrefilter(std::initializer_list<const PreparedWatch*> Watches,
                  const PreparedWatch& Options);

    // False when no item of `Line` can match any name.
    bool MayMatch(std::string_view Line) const { return Find(Line) != std::string_view::npos; }

    // Where in `Text`, lines joined by line feeds, the first item that may match begins, or npos
    // when no line can match: the lines before the one that holds it cannot. A line's last item
    // is followed by its line feed instead of the end, which lets through as much or more, since
    // a name of one character lets anything follow.
    std::size_t Find(std::string_view Text) const {
        if (everyLine_)
            return 0;
        return wide_ ? FindWide(Text) : FindNarrow(Text);
    }

    // The same, each way: with AVX2, which only a processor that has it may run, and without.
    std::size_t FindWide(std::string_view Text) const;
    std::size_t FindNarrow(std::string_view Text) const;

private:
    // Whether an item that begins at `Item`, or past a `-`, `/` or `--` there, may match; reads
    // four bytes.
    bool MayBeginAt(const unsigned char* Item) const;
    // Whether `Next` may follow `First` at the start of an item that matches.
    bool Marked(unsigned First, unsigned Next) const { return Bit(First, Next) != 0; }
    std::uint64_t Bit(unsigned First, unsigned Next) const {
        return (pairs_[First << 2 | Next >> 6] >> (Next & 63)) & 1;
    }
    void Mark(unsigned First, unsigned Next) {
        pairs_[First << 2 | Next >> 6] |= std::uint64_t{1} << (Next & 63);
    }
    // Sorts the marked pairs into the classes of the half-byte tables below.
    void PlanClasses();

    bool everyLine_ = true;
    bool wide_ = false;
    // One bit for each pair of bytes.
    std::array<std::uint64_t, 256 * 256 / 64> pairs_{};
    // The classes of a byte as a first are `firstLow_[byte & 15] & firstHigh_[byte >> 4]`, as a
    // second likewise; a pair may be marked only where they share one.
    std::array<std::uint8_t, 16> firstLow_{}, firstHigh_{}, nextLow_{}, nextHigh_{};
};

} // namespace watcher

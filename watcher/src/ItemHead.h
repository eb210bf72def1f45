// SPDX-License-Identifier: MIT
#pragma once

#include "KeptCapacity.h"
#include "PreparedWatch.h"
#include "Separators.h"

#include <algorithm>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace watcher {

// What reading a head writes in: the upper-case codes of its characters, the byte where each
// ends, and the keys of its stretches. The walk keeps it from item to item and from one
// evaluation to the next, so that reading allocates nothing.
struct HeadScratch {
    std::u32string upper;
    std::vector<std::size_t> ends;
    std::vector<PreparedWatch::Key> stretches;

    // Makes room for the head of any item matched against `Watch`: it has at most the longest
    // name's length and two characters, and its stretches, each as long as some name, have as
    // many lengths as the names at most.
    void SizeFor(const PreparedWatch& Watch) {
        const std::size_t size = Watch.Longest() + 2;
        SizeScratch(upper, size);
        SizeScratch(ends, size);
        SizeScratch(stretches, std::min(size, Watch.Names().size()));
    }
};

// A found item as matching reads it: its text, and its first characters upper-cased, each with
// the byte where it ends. On the way it notes the stretches that a name could be: the head before
// each separator that has a character after it, and the whole item. Every name that is neither
// fails every step of the rule, whatever its case.
//
// The head is read for as long as a watched name could still be found in it, and ends at the
// first of these:
// - one character past the longest name and its separator;
// - one character past a separator that no longer name has at its place;
// - at a character that no longer name has at its place (PreparedWatch::MayHave).
// So the head holds all of an item that is a watched name with case ignored, and at least n + 2
// characters of an item that is a name of n characters, a separator and a Reference.
class ItemHead {
public:
    // `Scratch` is sized for `Watch`.
    ItemHead(std::string_view Text, const PreparedWatch& Watch, HeadScratch& Scratch)
        : ItemHead(Text, Watch, Scratch, true) {}

    // Reads the head a character at a time throughout, as the oracle of the reading above, which
    // takes the bytes that are characters of their own first, from a table.
    static ItemHead Plain(std::string_view Text, const PreparedWatch& Watch, HeadScratch& Scratch) {
        return {Text, Watch, Scratch, false};
    }

    std::string_view Text() const { return text_; }
    std::u32string_view Upper() const { return {upper_, count_}; }
    // The byte where character `n` of the item ends.
    std::size_t End(std::size_t n) const { return ends_[n]; }
    // Whether the head holds every character of the item.
    bool Complete() const { return complete_; }
    // The stretches that a name could be, shortest first.
    std::span<const PreparedWatch::Key> Stretches() const { return {stretches_, stretchCount_}; }

private:
    ItemHead(std::string_view Text, const PreparedWatch& Watch, HeadScratch& Scratch,
             bool WholeBytesFirst)
        : text_(Text), upper_(Scratch.upper.data()), ends_(Scratch.ends.data()),
          stretches_(Scratch.stretches.data()) {
        const LocaleUpper& locale = Watch.Locale();
        Reading reading{Text.data(),
                        Text.size(),
                        Watch,
                        locale.Upper(kSeparators[0]),
                        locale.Upper(kSeparators[1]),
                        Scratch.upper.data(),
                        Scratch.ends.data(),
                        Scratch.stretches.data(),
                        Watch.Longest() + 2};
        // Most heads are read by the first loop alone (`BM_Execute_LINE`): it takes each byte's
        // code from a table, without a call, and clears most characters with one test. It reads
        // the heads of ASCII items, and of every item in a single-byte locale, to their end; the
        // second goes on from the first byte that may begin a character of several, which only it
        // decodes.
        if (WholeBytesFirst) {
            while (reading.More()) {
                const char32_t upper = locale.WholeUpper(reading.text[reading.at]);
                if (Watch.IsPlain(reading.count, upper)) [[likely]]
                    reading.Keep(upper, 1);
                else if (upper != LocaleUpper::kNotWhole)
                    reading.Take(upper, 1);
                else
                    break;
            }
        }
        while (reading.More()) {
            const LocaleUpper::Character c =
                locale.First({reading.text + reading.at, reading.size - reading.at});
            reading.Take(c.upper, c.bytes);
        }
        count_ = reading.count;
        complete_ = reading.at == reading.size;
        // A separator needs a character after it.
        std::size_t stretchCount = reading.stretchCount;
        if (stretchCount != 0 && stretches_[stretchCount - 1].length + 1 == count_)
            --stretchCount;
        if (complete_ && Watch.HasLength(count_))
            reading.stretches[stretchCount++] = {reading.hash, count_};
        stretchCount_ = stretchCount;
    }

    // What reading one head works with: locals of the constructor, kept together so that both of
    // its loops take characters alike.
    struct Reading {
        const char* text;
        std::size_t size;
        const PreparedWatch& watch;
        char32_t equals;
        char32_t colon;
        char32_t* upper;
        std::size_t* ends;
        PreparedWatch::Key* stretches;
        std::size_t limit;     // characters
        std::size_t at = 0;    // bytes read
        std::size_t count = 0; // characters read
        std::uint64_t hash = PreparedWatch::Key::kFnvOffsetBasis;
        std::size_t stretchCount = 0;

        bool More() const { return at < size && count < limit; }

        // Takes the next character, of upper-case code `Upper` and `Bytes` bytes. What no longer
        // name has at its place can only be a name's separator or its Reference: reading ends with
        // it, or one character after a separator.
        void Take(char32_t Upper, std::size_t Bytes) {
            const bool separator = Upper == equals || Upper == colon;
            if (separator && watch.HasLength(count))
                stretches[stretchCount++] = {hash, count};
            if (!watch.MayHave(count, Upper))
                limit = std::min(limit, count + (separator ? 2 : 1));
            Keep(Upper, Bytes);
        }

        // Adds the next character to the head, known to be no separator and to let reading go on.
        void Keep(char32_t Upper, std::size_t Bytes) {
            at += Bytes;
            upper[count] = Upper;
            ends[count] = at;
            hash = PreparedWatch::Key::Mix(hash, Upper);
            ++count;
        }
    };

    std::string_view text_;
    const char32_t* upper_;
    const std::size_t* ends_;
    const PreparedWatch::Key* stretches_;
    std::size_t count_ = 0;
    std::size_t stretchCount_ = 0;
    bool complete_ = false;
};

} // namespace watcher

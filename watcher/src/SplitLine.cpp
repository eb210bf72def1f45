// SPDX-License-Identifier: MIT
#include "SplitLine.h"

#include "LineBlocks.h"
#include "ReusedList.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>

namespace watcher {

namespace {

// Bit i of the result is the parity of bits 0..i: set from an opening quote up to, not including,
// its closing quote.
std::uint64_t PrefixParity(std::uint64_t x) {
    x ^= x << 1;
    x ^= x << 2;
    x ^= x << 4;
    x ^= x << 8;
    x ^= x << 16;
    x ^= x << 32;
    return x;
}

// Quotes stay inside a word while it is built, so every word is one unbroken stretch of the line.
// `Readable` is how many bytes of the line there are from the word's start.
void AddWord(std::string_view Word, std::size_t Readable, ReusedList& Words) {
    if (Word.front() == '"') {
        Word.remove_prefix(1);
        --Readable;
        // Only a closing quote goes; any other last character is typed text and stays.
        if (!Word.empty() && Word.back() == '"')
            Word.remove_suffix(1);
    }
    Words.Add(Word, Readable);
}

// The line is read 64 bytes at a time as masks of one bit per byte (LineBlocks.h): first the quotes
// and the blanks and tabs; from the quotes, every byte that lies inside quotes; from those, the
// separators that count, outside quotes; from the separators, the changes from separator to text
// and back, which are where words begin and end. Only the words are then visited, not every byte,
// which is what keeps the splitter well ahead of a byte-by-byte splitter such as Boost's
// split_unix (`BM_SplitLine` beside `BM_Peer_split_unix`).
void Split(std::string_view Line, TStringList& Entries) {
    ReusedList words(Entries);
    const auto* const data = reinterpret_cast<const unsigned char*>(Line.data());
    const std::size_t size = Line.size();
    std::uint64_t quoteOpen = 0;       // all ones while a quote opened earlier is still open
    std::uint64_t separatorBefore = 1; // the start of the line acts as a separator
    bool inWord = false;
    std::size_t wordStart = 0;
    // The last block is copied out and padded with text bytes, which never separate or quote. It
    // is always shorter than a block: a line of whole blocks ends with an empty one.
    std::array<unsigned char, kBlock> tail{};
    for (std::size_t base = 0; base <= size; base += kBlock) {
        const std::size_t length = std::min(kBlock, size - base);
        const bool last = length < kBlock;
        const unsigned char* block = data + base;
        if (last) {
            if (length != 0)
                std::memcpy(tail.data(), block, length);
            block = tail.data();
        }
        const BlockMasks masks = ReadBlock(block);
        const std::uint64_t quoted = PrefixParity(masks.quotes) ^ quoteOpen;
        quoteOpen = 0 - (quoted >> 63);
        // A blank or tab inside quotes is text like any other byte.
        const std::uint64_t separators = masks.separators & ~quoted;
        // A word starts where a separator is followed by text and ends where text is followed by
        // a separator; the two alternate, so one mask of the changes walks them in turn.
        std::uint64_t changes = separators ^ ((separators << 1) | separatorBefore);
        separatorBefore = separators >> 63;
        if (last) {
            changes &= (std::uint64_t{1} << length) - 1;
            // The end of the line closes the last word like a blank would; a word whose quotes
            // are still open is dropped, and with it the rest of the line. Making the end one more
            // change keeps a single place that writes words.
            const bool endsInWord = inWord != ((std::popcount(changes) & 1) != 0);
            if (endsInWord && quoteOpen == 0)
                changes |= std::uint64_t{1} << length;
        }
        for (; changes != 0; changes &= changes - 1) {
            const std::size_t at = base + static_cast<std::size_t>(std::countr_zero(changes));
            if (inWord) {
                AddWord(Line.substr(wordStart, at - wordStart), size - wordStart, words);
            } else {
                wordStart = at;
            }
            inWord = !inWord;
        }
    }
    words.Finish();
}

// Whether `Line` views the text of one of `Entries`, which splitting writes over. Every entry is
// tested, without a branch, so the test costs the same wherever the line lies (`BM_SplitLine/64`).
bool ViewsAnEntry(std::string_view Line, const TStringList& Entries) {
    const auto at = reinterpret_cast<std::uintptr_t>(Line.data());
    bool views = false;
    for (const std::string& entry : Entries)
        views |= at - reinterpret_cast<std::uintptr_t>(entry.data()) <= entry.size();
    return views;
}

} // namespace

void SplitLine(std::string_view Line, TStringList& Entries) {
    // `Line` may be a view of one of the entries it replaces; then it is split from a copy.
    if (ViewsAnEntry(Line, Entries)) {
        const std::string copy(Line);
        Split(copy, Entries);
        return;
    }
    Split(Line, Entries);
}

} // namespace watcher

// SPDX-License-Identifier: MIT
#pragma once

#include "LineBlocks.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>

// The line is split in four steps, as simdjson's first stage reads a document: blocks of 64 bytes
// are read as masks of one bit per byte, where the blanks and tabs are and where the double quotes
// are (LineBlocks.h); from the quotes, which bytes lie inside quotes; from the separators outside
// quotes, where words begin and end; and from those, the words. Each step is a few operations on
// a whole block, and only the words are visited, not every byte, which keeps the splitter well
// ahead of one that tests each byte, such as Boost's split_unix (`BM_SplitLine` beside
// `BM_Peer_split_unix` in bench/LineBench.cpp).

namespace watcher {

namespace line_words {

// 1. Blocks. The line is read 64 bytes at a time. The rule closes the last word by a blank put
// after the line, so the last block is copied out and padded with blanks: a word that runs to the
// end of the line ends at the first of them, like any other. The last block is always shorter
// than a block, so a line of whole blocks ends with one made of padding only.
class BlockIterator {
public:
    explicit BlockIterator(std::string_view Line)
        : data_(reinterpret_cast<const unsigned char*>(Line.data())), size_(Line.size()) {}

    // Whether a block is left, the padded last one included.
    bool More() const { return base_ <= size_; }
    // Where the next block begins in the line.
    std::size_t Base() const { return base_; }

    // The masks of the next block, which is then passed.
    BlockMasks Next() {
        const unsigned char* block = data_ + base_;
        if (size_ - base_ < kBlock) {
            padded_.fill(' ');
            if (size_ > base_)
                std::memcpy(padded_.data(), block, size_ - base_);
            block = padded_.data();
        }
        base_ += kBlock;
        return ReadBlock(block);
    }

private:
    const unsigned char* data_;
    std::size_t size_;
    std::size_t base_ = 0;
    std::array<unsigned char, kBlock> padded_;
};

// 2. Quotes. A byte lies inside quotes when an odd number of quotes stand before it, or at it:
// bit i of the prefix parity of the quotes' mask is the parity of its bits 0 to i. A quote that a
// block leaves open turns the next block's parity over, so the scanner carries it from block to
// block.
class QuoteScanner {
public:
    // The bytes of the block that lie inside quotes, given where its quotes are.
    std::uint64_t Quoted(std::uint64_t Quotes) {
        const std::uint64_t quoted = PrefixParity(Quotes) ^ open_;
        open_ = 0 - (quoted >> 63); // all ones when the block ends inside quotes
        return quoted;
    }

private:
    static std::uint64_t PrefixParity(std::uint64_t x) {
        x ^= x << 1;
        x ^= x << 2;
        x ^= x << 4;
        x ^= x << 8;
        x ^= x << 16;
        x ^= x << 32;
        return x;
    }

    std::uint64_t open_ = 0;
};

// 3. Boundaries. The separators that count are the blanks and tabs outside quotes; a blank inside
// quotes is text like any other byte. A word begins where text follows a separator and ends where
// a separator follows text: at each bit where a byte's kind differs from the kind of the byte
// before it. Beginnings and ends take turns, so one mask holds both. The start of the line acts
// as a separator, and the scanner carries the kind of each block's last byte into the next.
class BoundaryScanner {
public:
    // Where words begin or end in the block, given its separators that count.
    std::uint64_t Boundaries(std::uint64_t Separators) {
        const std::uint64_t boundaries = Separators ^ ((Separators << 1) | separatorBefore_);
        separatorBefore_ = Separators >> 63;
        return boundaries;
    }

private:
    std::uint64_t separatorBefore_ = 1;
};

// 4. Words. A word begins at a boundary whose byte is text and ends at one whose byte is a
// separator; beginnings and ends take turns, so the k-th end of a block closes its k-th
// beginning, or, first of all, the word that an earlier block left open. Each end writes the word
// between them. Quotes stay inside a word while it is built, so every word is one unbroken stretch
// of the line. A word whose quotes are still open at the end of the line is inside quotes up to
// the end of the padding, never ends, and is dropped with the rest of the line.
template <typename Sink> class WordWriter {
public:
    WordWriter(std::string_view Line, Sink& Words) : line_(Line), words_(Words) {}

    void Write(std::size_t Base, std::uint64_t Boundaries, std::uint64_t Separators) {
        std::uint64_t begins = Boundaries & ~Separators;
        std::uint64_t ends = Boundaries & Separators;
        if (open_ && ends != 0) {
            Add(start_, Base + static_cast<std::size_t>(std::countr_zero(ends)));
            ends &= ends - 1;
            open_ = false;
        }
        for (; ends != 0; ends &= ends - 1, begins &= begins - 1)
            Add(Base + static_cast<std::size_t>(std::countr_zero(begins)),
                Base + static_cast<std::size_t>(std::countr_zero(ends)));
        if (begins != 0) {
            start_ = Base + static_cast<std::size_t>(std::countr_zero(begins));
            open_ = true;
        }
    }

private:
    // A word that begins with a quote loses it, and its last character only when that is the
    // closing quote; any other last character is typed text and stays. The sink is also told how
    // many bytes of the line there are from the word's start.
    void Add(std::size_t Start, std::size_t End) {
        std::string_view word(line_.data() + Start, End - Start);
        std::size_t readable = line_.size() - Start;
        if (word.front() == '"') {
            word.remove_prefix(1);
            --readable;
            if (!word.empty() && word.back() == '"')
                word.remove_suffix(1);
        }
        words_(word, readable);
    }

    std::string_view line_;
    Sink& words_;
    bool open_ = false;
    std::size_t start_ = 0;
};

} // namespace line_words

// Calls `Word(text, readable)` for each word of `Line` in order, as SplitLine's rule has them:
// `text` views the line, and `readable` is how many bytes of the line there are from its start.
// A word whose quotes never close is not given, nor anything after it.
template <typename Sink> void ForEachWord(std::string_view Line, Sink&& Word) {
    line_words::QuoteScanner quotes;
    line_words::BoundaryScanner boundaries;
    line_words::WordWriter<std::remove_reference_t<Sink>> writer(Line, Word);
    for (line_words::BlockIterator blocks(Line); blocks.More();) {
        const std::size_t base = blocks.Base();
        const BlockMasks masks = blocks.Next();
        const std::uint64_t separators = masks.separators & ~quotes.Quoted(masks.quotes);
        writer.Write(base, boundaries.Boundaries(separators), separators);
    }
}

} // namespace watcher

#include <watcher/SplitLine.h>

#include <watcher/ReusedList.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace watcher {

namespace {

// The line is read 64 bytes at a time as bit masks, one bit per byte, so that finding the words
// costs a few operations per block instead of a test and a branch per byte.
constexpr std::size_t kBlock = 64;

struct BlockMasks {
    std::uint64_t separators = 0;
    std::uint64_t quotes = 0;
};

#if defined(__SSE2__) && !defined(WATCHER_PORTABLE_SCAN)

// Where the processor compares 16 bytes in one instruction, it is left to do so. Defining
// WATCHER_PORTABLE_SCAN selects the arithmetic below instead, so that it can be checked here too.
BlockMasks ReadBlock(const unsigned char* Block) {
    const __m128i blank = _mm_set1_epi8(' ');
    const __m128i tab = _mm_set1_epi8('\t');
    const __m128i quote = _mm_set1_epi8('"');
    BlockMasks masks;
    for (std::size_t part = 0; part < 4; ++part) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Block + 16 * part));
        const __m128i separators = _mm_or_si128(_mm_cmpeq_epi8(v, blank), _mm_cmpeq_epi8(v, tab));
        const auto separatorBits = static_cast<std::uint32_t>(_mm_movemask_epi8(separators));
        const auto quoteBits =
            static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, quote)));
        masks.separators |= std::uint64_t{separatorBits} << (16 * part);
        masks.quotes |= std::uint64_t{quoteBits} << (16 * part);
    }
    return masks;
}

#else

// Each 8 bytes are one 64-bit number, and all bytes of a kind are found at once by arithmetic on
// it.
constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
constexpr std::uint64_t kHigh = 0x8080808080808080ull;

constexpr std::uint64_t EveryByte(char c) {
    return 0x0101010101010101ull * static_cast<unsigned char>(c);
}

// Byte k of the line becomes byte k of the number, whatever the machine's byte order.
std::uint64_t Load8(const unsigned char* p) {
    std::uint64_t v = 0;
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(&v, p, sizeof v);
    } else {
        for (int k = 0; k < 8; ++k)
            v |= std::uint64_t{p[k]} << (8 * k);
    }
    return v;
}

// The high bit of each byte of `v` that equals the byte repeated in `Pattern`. Exact per byte:
// no carry crosses from one byte into the next.
std::uint64_t HighWhereEqual(std::uint64_t v, std::uint64_t Pattern) {
    const std::uint64_t x = v ^ Pattern;
    return ~(((x & kLow7) + kLow7) | x) & kHigh;
}

// Packs the eight high bits into the low byte, byte k giving bit k.
std::uint64_t Gather(std::uint64_t High) {
    return ((High >> 7) * 0x0102040810204080ull) >> 56;
}

BlockMasks ReadBlock(const unsigned char* Block) {
    BlockMasks masks;
    for (std::size_t chunk = 0; chunk < 8; ++chunk) {
        const std::uint64_t v = Load8(Block + 8 * chunk);
        const std::uint64_t separators =
            HighWhereEqual(v, EveryByte(' ')) | HighWhereEqual(v, EveryByte('\t'));
        masks.separators |= Gather(separators) << (8 * chunk);
        masks.quotes |= Gather(HighWhereEqual(v, EveryByte('"'))) << (8 * chunk);
    }
    return masks;
}

#endif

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
void AddWord(std::string_view Word, ReusedList& Words) {
    if (Word.front() == '"') {
        Word.remove_prefix(1);
        // Only a closing quote goes; any other last character is typed text and stays.
        if (!Word.empty() && Word.back() == '"')
            Word.remove_suffix(1);
    }
    Words.Add(Word);
}

// Returns false, having written only entries that `Line` does not lie in, when the next entry to
// be written holds the text that `Line` views; `Line` is then still intact.
bool Split(std::string_view Line, TStringList& Entries) {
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
                if (words.NextHolds(Line.data()))
                    return false;
                AddWord(Line.substr(wordStart, at - wordStart), words);
            } else {
                wordStart = at;
            }
            inWord = !inWord;
        }
    }
    words.Finish();
    return true;
}

} // namespace

void SplitLine(std::string_view Line, TStringList& Entries) {
    // `Line` may be a view of one of the entries it replaces; then it is split again from a copy.
    if (!Split(Line, Entries)) {
        const std::string copy(Line);
        Split(copy, Entries);
    }
}

} // namespace watcher

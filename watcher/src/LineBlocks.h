// SPDX-License-Identifier: MIT
#pragma once

// Reads a line 64 bytes at a time as bit masks, one bit per byte: where the blanks and tabs are,
// and where the double quotes are. Finding the words then costs a few operations per block instead
// of a test and a branch per byte (`BM_SplitLine` in bench/LineBench.cpp).

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace watcher {

constexpr std::size_t kBlock = 64;

struct BlockMasks {
    std::uint64_t separators = 0;
    std::uint64_t quotes = 0;
};

#if defined(__SSE2__) && !defined(WATCHER_PORTABLE_SCAN)

// Where the processor compares 16 bytes in one instruction, it is left to do so. Defining
// WATCHER_PORTABLE_SCAN selects the arithmetic below instead, so that it can be checked here too.
inline BlockMasks ReadBlock(const unsigned char* Block) {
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
inline std::uint64_t Load8(const unsigned char* p) {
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
inline std::uint64_t HighWhereEqual(std::uint64_t v, std::uint64_t Pattern) {
    const std::uint64_t x = v ^ Pattern;
    return ~(((x & kLow7) + kLow7) | x) & kHigh;
}

// Packs the eight high bits into the low byte, byte k giving bit k.
inline std::uint64_t Gather(std::uint64_t High) {
    return ((High >> 7) * 0x0102040810204080ull) >> 56;
}

inline BlockMasks ReadBlock(const unsigned char* Block) {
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

} // namespace watcher

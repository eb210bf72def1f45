#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace watcher {

// Reads texts as characters of the C library's current locale (LC_CTYPE): a multi-byte sequence is
// one character, and a byte that does not decode is one character that stands for itself. Each
// character is known by its upper-case code, so two texts are equal ignoring case when their codes
// are. Made once per evaluation, because the host may change the locale between evaluations.
class LocaleCharacters {
public:
    LocaleCharacters();

    // Writes the upper-case code and the byte end of each of the first `Limit` characters of
    // `Text` (all of them when it has fewer) to `Codes` and `Ends`, which have room for `Limit`,
    // and returns how many it wrote.
    std::size_t Upper(std::string_view Text, std::size_t Limit, std::uint32_t* Codes,
                      std::size_t* Ends) const;

    // The number of bytes taken by the first `Count` characters of `Text` (all when fewer).
    std::size_t PrefixBytes(std::string_view Text, std::size_t Count) const {
        // Every character takes at least one byte, so a text no longer than `Count` bytes is all
        // in, which settles the common case here without a call.
        return Text.size() <= Count ? Text.size() : CountBytes(Text, Count);
    }

    // The upper-case code of the first character of `Text`, which must not be empty.
    std::uint32_t UpperFirst(std::string_view Text) const {
        std::uint32_t code = 0;
        Next(Text, code);
        return code;
    }

    // Whether `c` is a whole character whatever follows it, so that `Upper(c)` is its code.
    bool Whole(char c) const { return singleByte_ || static_cast<unsigned char>(c) < 0x80; }

    // The upper-case code of a single-byte character such as a separator.
    std::uint32_t Upper(char c) const {
        const auto byte = static_cast<unsigned char>(c);
        const std::uint32_t code = byteUpper_[byte];
        return code != kNotLookedUp ? code : LookUp(byte);
    }

private:
    std::size_t CountBytes(std::string_view Text, std::size_t Count) const;

    // The character at the start of `Text`: its upper-case code and its length in bytes.
    std::size_t Next(std::string_view Text, std::uint32_t& Code) const;

    // A byte's code is asked of the C library the first time it is needed: a line uses few of
    // the 256, and asking for all of them would cost as much as matching a short line.
    static constexpr std::uint32_t kNotLookedUp = 0xFFFFFFFFu; // no character's code
    std::uint32_t LookUp(unsigned char Byte) const;

    bool singleByte_;
    mutable std::array<std::uint32_t, 256> byteUpper_;
};

} // namespace watcher

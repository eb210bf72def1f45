#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace watcher {

// Reads texts as characters of the C library's current locale (LC_CTYPE): a multi-byte sequence is
// one character, and a byte that does not decode is one character that stands for itself. Each
// character is known by its upper-case code, so two texts are equal ignoring case when their codes
// are. Made once per evaluation, because the host may change the locale between evaluations.
class LocaleCharacters {
public:
    LocaleCharacters();

    // Appends the upper-case code and the byte end of each of the first `Limit` characters of
    // `Text` (all of them when it has fewer).
    void Upper(std::string_view Text, std::size_t Limit, std::vector<std::uint32_t>& Codes,
               std::vector<std::size_t>& Ends) const;

    // The number of bytes taken by the first `Count` characters of `Text` (all when fewer).
    std::size_t PrefixBytes(std::string_view Text, std::size_t Count) const;

    // The upper-case code of a single-byte character such as a separator.
    std::uint32_t Upper(char c) const { return byteUpper_[static_cast<unsigned char>(c)]; }

private:
    // The character at the start of `Text`: its upper-case code and its length in bytes.
    std::size_t Next(std::string_view Text, std::uint32_t& Code) const;

    bool singleByte_;
    std::array<std::uint32_t, 256> byteUpper_;
};

} // namespace watcher

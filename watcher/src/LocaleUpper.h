// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <locale.h>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

namespace watcher {

// Upper-cases texts as the C library's locale in force for the calling thread when it was made
// does (its LC_CTYPE, whether set by `setlocale` or by `uselocale`): it keeps a copy of that
// locale, and decodes in it whatever the thread that reads has in force later, so that one can be
// shared by threads in other locales. A text is read as that locale's characters: a multi-byte
// sequence is one character, and a byte that does not decode is one character that stands for
// itself. Each character is known by the code of its upper case, so two texts are equal ignoring
// case when their codes are.
class LocaleUpper {
public:
    // Reads the locale in force now.
    LocaleUpper();

    struct Character {
        char32_t upper;
        std::size_t bytes;
    };

    // The first character of `Text`, which must not be empty.
    Character First(std::string_view Text) const {
        const char32_t whole = WholeUpper(Text.front());
        if (whole != kNotWhole)
            return {whole, 1};
        return Decode(Text);
    }

    // Whether `Byte` is a character of its own, whatever follows it. Bytes below 0x80 are in every
    // encoding the C library offers; in a single-byte locale every byte is.
    bool IsWhole(char Byte) const { return static_cast<unsigned char>(Byte) < 0x80 || singleByte_; }

    // The upper-case code of a byte that is a character of its own, such as a separator.
    char32_t Upper(char Byte) const { return byteUpper_[static_cast<unsigned char>(Byte)]; }

    // What `WholeUpper` gives for a byte that may begin a character of several bytes: no code.
    static constexpr char32_t kNotWhole = 0xFFFFFFFFu;

    // The upper-case code of `Byte` when it is a character of its own, else `kNotWhole`: one
    // look-up in a table, without a call, as reading an ASCII head takes it for each byte.
    char32_t WholeUpper(char Byte) const { return wholeUpper_[static_cast<unsigned char>(Byte)]; }

    // The codes of all the characters of `Text`, after what `Codes` holds.
    template <typename Codes> void AppendUpper(std::string_view Text, Codes& Into) const {
        while (!Text.empty()) {
            const Character c = First(Text);
            Into.push_back(c.upper);
            Text.remove_prefix(c.bytes);
        }
    }

    // The codes of all the characters of `Text`.
    std::u32string UpperText(std::string_view Text) const {
        std::u32string codes;
        AppendUpper(Text, codes);
        return codes;
    }

    // Whether each byte is a character of its own, as in a single-byte locale.
    bool SingleByte() const { return singleByte_; }

    // The locale it reads in.
    locale_t Locale() const { return locale_.get(); }

    // The number of bytes taken by the first `Count` characters of `Text` (all when fewer).
    std::size_t BytesOf(std::string_view Text, std::size_t Count) const {
        // Every character takes at least one byte, so a text no longer than `Count` bytes is all
        // in; most References are.
        return Text.size() <= Count ? Text.size() : CountBytes(Text, Count);
    }

private:
    Character Decode(std::string_view Text) const;
    std::size_t CountBytes(std::string_view Text, std::size_t Count) const;

    struct FreeLocale {
        void operator()(locale_t Locale) const { freelocale(Locale); }
    };
    std::shared_ptr<std::remove_pointer_t<locale_t>> locale_;
    bool singleByte_;
    std::array<char32_t, 256> byteUpper_{};
    std::array<char32_t, 256> wholeUpper_{};
};

// Numbers the locales that successive evaluations find in force, so that what was made in one
// locale is known to still hold by comparing numbers. The locale is read once per evaluation,
// before anything is prepared: reading it for each watch list would repeat the C library's
// look-up and the comparison of its name, which weigh on short lines (`BM_Execute_LINE`, 64-byte
// lines).
class LocaleSeen {
public:
    // The number of the locale in force now: the same as the last call's while the locale's name
    // is the same, else a new one. Never 0.
    std::uint64_t Now();

private:
    std::string name_;
    std::uint64_t number_ = 0;
};

} // namespace watcher

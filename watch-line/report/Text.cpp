// SPDX-License-Identifier: MIT
#include "report/Text.h"

#include <fmt/compile.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <cwctype>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// For each byte, whether it is printable ASCII, a double quote and a backslash included ([1]) or
// not ([0]).
constexpr std::array<std::array<bool, 256>, 2> kPlain = [] {
    std::array<std::array<bool, 256>, 2> plain{};
    for (std::size_t c = 0x20; c < 0x7f; ++c) {
        plain[1][c] = true;
        plain[0][c] = c != '"' && c != '\\';
    }
    return plain;
}();

// Where the run of printable ASCII from `From` ends, a double quote and a backslash ending it too
// unless `QuotesToo`. Most texts are such runs whole, so they are passed sixteen bytes a step
// where the processor compares that many at once (`bench/watch-line/measure.py`, table and JSON).
std::size_t PlainEnd(std::string_view Text, std::size_t From, bool QuotesToo) {
    const std::size_t size = Text.size();
    const char* data = Text.data();
    // The last step may go back over bytes already passed, which are plain, but not before
    // `From`: what stands there is the caller's.
    const std::size_t first = From;
#if defined(__SSE2__)
    const __m128i below = _mm_set1_epi8(0x20), above = _mm_set1_epi8(0x7e),
                  quote = _mm_set1_epi8('"'), backslash = _mm_set1_epi8('\\');
    const auto others = [&](std::size_t At) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + At));
        // Bytes from 0x80 on are negative, and so below 0x20, when compared as signed.
        __m128i other = _mm_or_si128(_mm_cmplt_epi8(v, below), _mm_cmpgt_epi8(v, above));
        if (!QuotesToo)
            other = _mm_or_si128(
                other, _mm_or_si128(_mm_cmpeq_epi8(v, quote), _mm_cmpeq_epi8(v, backslash)));
        return static_cast<unsigned>(_mm_movemask_epi8(other));
    };
    for (; From + 16 <= size; From += 16)
        if (const unsigned mask = others(From); mask != 0)
            return From + static_cast<std::size_t>(std::countr_zero(mask));
    if (From < size && size - first >= 16) {
        const unsigned mask = others(size - 16);
        return mask == 0 ? size : size - 16 + static_cast<std::size_t>(std::countr_zero(mask));
    }
#endif
    // Eight bytes a step as one number: a byte at or above 0x80, below 0x20, or equal to one of
    // the others sets its top bit in `other`. The tests may also set a later byte's, never when
    // all are plain, so the lowest bit set is a byte that is not.
    constexpr std::uint64_t kOnes = 0x0101010101010101ull, kTops = 0x8080808080808080ull;
    const auto hasZero = [](std::uint64_t X) { return (X - kOnes) & ~X & kTops; };
    const auto others8 = [&](std::size_t At) {
        std::uint64_t x;
        std::memcpy(&x, data + At, 8);
        std::uint64_t other =
            (x & kTops) | ((x - 0x20 * kOnes) & ~x & kTops) | hasZero(x ^ (0x7f * kOnes));
        if (!QuotesToo)
            other |= hasZero(x ^ ('"' * kOnes)) | hasZero(x ^ ('\\' * kOnes));
        return other;
    };
    const std::array<bool, 256>& plain = kPlain[QuotesToo ? 1 : 0];
    // The first byte of the eight at `At` that is not plain, one of them being so. Where the
    // machine puts byte k of memory in bits 8k to 8k + 7, the tests' borrows run to later bytes.
    const auto firstOther = [&](std::size_t At, std::uint64_t Other) {
        if constexpr (std::endian::native == std::endian::little)
            return At + static_cast<std::size_t>(std::countr_zero(Other)) / 8;
        while (plain[static_cast<unsigned char>(data[At])])
            ++At;
        return At;
    };
    for (; From + 8 <= size; From += 8)
        if (const std::uint64_t other = others8(From); other != 0)
            return firstOther(From, other);
    if (From < size && size - first >= 8) {
        const std::uint64_t other = others8(size - 8);
        return other == 0 ? size : firstOther(size - 8, other);
    }
    while (From < size && plain[static_cast<unsigned char>(data[From])])
        ++From;
    return From;
}

// The characters that change the direction in which a terminal lays out the text after them, so
// that what is shown can read otherwise than what is there: the embeddings and overrides, the
// isolates, and the directional marks.
bool IsBidiControl(std::uint32_t Code) {
    return (Code >= 0x202a && Code <= 0x202e) || (Code >= 0x2066 && Code <= 0x2069) ||
           Code == 0x200e || Code == 0x200f || Code == 0x061c;
}

// The characters that take no room: the zero-width space and joiners, the word joiner and the
// invisible operators, the soft hyphen, the byte order mark, and the tag characters, which can
// spell a whole hidden text.
bool IsInvisible(std::uint32_t Code) {
    return (Code >= 0x200b && Code <= 0x200d) || (Code >= 0x2060 && Code <= 0x2064) ||
           Code == 0x00ad || Code == 0xfeff || (Code >= 0xe0000 && Code <= 0xe007f);
}

// Whether a terminal is given the character as it is: printable as the C library has it (in the
// UTF-8 character type the program sets up), and not one of those unsafe to show.
bool ShowsInTerminal(Utf8Step Step) {
    if (Step.code == kNotUtf8 || IsUnsafeToShow(Step.code))
        return false;
    return Step.code < 0x80 || std::iswprint(Step.code) != 0;
}

// The escapes met in most lines; JSON writes the same five.
std::string_view CommonEscape(char Byte) {
    switch (Byte) {
    case '"':
        return "\\\"";
    case '\\':
        return "\\\\";
    case '\t':
        return "\\t";
    case '\n':
        return "\\n";
    case '\r':
        return "\\r";
    default:
        return {};
    }
}

// A character a terminal is not given as it is, by its code: a byte of ASCII or one that is not
// UTF-8 as `\xHH`, so that the C1 control U+009B, `\u009b`, is told from the byte 0x9b.
void AppendCodeEscape(fmt::memory_buffer& Out, Utf8Step Step, unsigned char First) {
    const auto out = fmt::appender(Out);
    if (Step.code == kNotUtf8)
        fmt::format_to(out, FMT_COMPILE("\\x{:02x}"), First);
    else if (Step.code < 0x80)
        fmt::format_to(out, FMT_COMPILE("\\x{:02x}"), Step.code);
    else if (Step.code < 0x10000)
        fmt::format_to(out, FMT_COMPILE("\\u{:04x}"), Step.code);
    else
        fmt::format_to(out, FMT_COMPILE("\\U{:08x}"), Step.code);
}

// Appends `Piece` for a terminal, escaping what it is not given as it is; with `Quoted`, also
// the double quote and the backslash, for the inside of a quoted text.
void AppendForTerminal(fmt::memory_buffer& Out, std::string_view Piece, bool Quoted) {
    // Runs of what is copied as it is go in whole, each with one copy, and only the rest is
    // decoded (`bench/watch-line/measure.py`, the table).
    std::size_t copied = 0;
    for (std::size_t i = PlainEnd(Piece, 0, !Quoted); i < Piece.size();
         i = PlainEnd(Piece, i, !Quoted)) {
        const auto byte = static_cast<unsigned char>(Piece[i]);
        const Utf8Step step = byte < 0x80 ? Utf8Step{1, byte} : FirstCharacter(Piece.substr(i));
        if (byte >= 0x80 && ShowsInTerminal(step)) {
            i += step.length;
            continue;
        }
        Append(Out, Piece.substr(copied, i - copied));
        if (const std::string_view escape = CommonEscape(Piece[i]); !escape.empty())
            Append(Out, escape);
        else
            AppendCodeEscape(Out, step, byte);
        i += step.length;
        copied = i;
    }
    Append(Out, Piece.substr(copied));
}

void AppendJsonEscape(fmt::memory_buffer& Out, std::uint32_t Code) {
    const auto out = fmt::appender(Out);
    if (Code < 0x10000) {
        fmt::format_to(out, FMT_COMPILE("\\u{:04x}"), Code);
        return;
    }
    const std::uint32_t above = Code - 0x10000;
    fmt::format_to(out, FMT_COMPILE("\\u{:04x}\\u{:04x}"), 0xd800 + (above >> 10),
                   0xdc00 + (above & 0x3ff));
}

} // namespace

Utf8Step FirstCharacter(std::string_view Text) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(Text[i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80)
        return {1, lead};
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xbf;
    std::uint32_t code = 0;
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2;
        code = lead & 0x1fu;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3;
        code = lead & 0x0fu;
        low = lead == 0xe0 ? 0xa0 : 0x80;
        high = lead == 0xed ? 0x9f : 0xbf;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
        code = lead & 0x07u;
        low = lead == 0xf0 ? 0x90 : 0x80;
        high = lead == 0xf4 ? 0x8f : 0xbf;
    } else {
        return {1, kNotUtf8};
    }
    if (Text.size() < length || byte(1) < low || byte(1) > high)
        return {1, kNotUtf8};
    for (std::size_t i = 1; i < length; ++i) {
        if (byte(i) < 0x80 || byte(i) > 0xbf)
            return {1, kNotUtf8};
        code = code << 6 | (byte(i) & 0x3fu);
    }
    return {length, code};
}

bool IsUnsafeToShow(std::uint32_t Code) {
    return Code < 0x20 || (Code >= 0x7f && Code < 0xa0) || IsBidiControl(Code) || IsInvisible(Code);
}

bool ShowsAsItIs(std::string_view Text) {
    if (!Text.empty() && Text.front() == '"')
        return false;
    for (std::size_t i = PlainEnd(Text, 0, true); i < Text.size(); i = PlainEnd(Text, i, true)) {
        const Utf8Step step = FirstCharacter(Text.substr(i));
        if (!ShowsInTerminal(step))
            return false;
        i += step.length;
    }
    return true;
}

void AppendEscaped(fmt::memory_buffer& Out, std::string_view Piece) {
    AppendForTerminal(Out, Piece, true);
}

void AppendJsonCharacters(fmt::memory_buffer& Out, std::string_view Piece) {
    std::size_t copied = 0;
    for (std::size_t i = PlainEnd(Piece, 0, false); i < Piece.size();
         i = PlainEnd(Piece, i, false)) {
        const Utf8Step step = FirstCharacter(Piece.substr(i));
        if (step.code != kNotUtf8 && step.code >= 0x80 && !IsUnsafeToShow(step.code)) {
            i += step.length;
            continue;
        }
        Append(Out, Piece.substr(copied, i - copied));
        if (const std::string_view escape = CommonEscape(Piece[i]); !escape.empty())
            Append(Out, escape);
        else if (step.code != kNotUtf8)
            AppendJsonEscape(Out, step.code);
        else
            Append(Out, std::string_view("\xef\xbf\xbd"));
        i += step.length;
        copied = i;
    }
    Append(Out, Piece.substr(copied));
}

std::size_t PieceEnd(std::string_view Text, std::size_t Size) {
    if (Text.size() <= Size)
        return Text.size();
    // A UTF-8 character is at most 4 bytes, so at most 3 continuation bytes precede the cut.
    std::size_t end = Size;
    const auto continues = [&](std::size_t i) {
        return (static_cast<unsigned char>(Text[i]) & 0xc0) == 0x80;
    };
    while (end > Size - 3 && continues(end))
        --end;
    return end;
}

std::string Visible(std::string_view Text) {
    if (ShowsAsItIs(Text))
        return std::string(Text);
    fmt::memory_buffer shown;
    shown.push_back('"');
    AppendEscaped(shown, Text);
    shown.push_back('"');
    return fmt::to_string(shown);
}

std::string Defused(std::string_view Message) {
    fmt::memory_buffer shown;
    AppendForTerminal(shown, Message, false);
    return fmt::to_string(shown);
}

std::size_t VisibleWidth(std::string_view Text) {
    const std::string shown = Visible(Text);
    std::size_t columns = 0;
    for (std::size_t i = 0; i < shown.size();) {
        const Utf8Step step = FirstCharacter(std::string_view(shown).substr(i));
        columns +=
            step.code < 0x80
                ? 1
                : static_cast<std::size_t>(std::max(0, wcwidth(static_cast<wchar_t>(step.code))));
        i += step.length;
    }
    return columns;
}

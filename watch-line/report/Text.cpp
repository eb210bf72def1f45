// SPDX-License-Identifier: MIT
#include "report/Text.h"

#include <fmt/compile.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cwchar>
#include <cwctype>

namespace {

bool IsAsciiPrintable(unsigned char Byte) {
    return Byte >= 0x20 && Byte < 0x7f;
}

// The characters that change the direction in which a terminal lays out the text after them, so
// that what is shown can read otherwise than what is there: the embeddings and overrides, the
// isolates, and the directional marks.
bool IsBidiControl(std::uint32_t Code) {
    return (Code >= 0x202a && Code <= 0x202e) || (Code >= 0x2066 && Code <= 0x2069) ||
           Code == 0x200e || Code == 0x200f || Code == 0x061c;
}

// Calls `Character` with each character's wide code, as the C library decodes it in the current
// locale (UTF-8, which the program sets up), until it returns false; false also when a byte does
// not decode.
template <typename Visit> bool ForEachCharacter(std::string_view Text, Visit Character) {
    std::mbstate_t state{};
    for (std::size_t i = 0; i < Text.size();) {
        wchar_t code = static_cast<unsigned char>(Text[i]);
        std::size_t length = 1;
        if (code >= 0x80) {
            length = std::mbrtowc(&code, Text.data() + i, Text.size() - i, &state);
            if (length == static_cast<std::size_t>(-1) || length == static_cast<std::size_t>(-2))
                return false;
        }
        if (!Character(code))
            return false;
        i += length;
    }
    return true;
}

// Bytes of the UTF-8 character that `Text` begins with, or 0 when it does not begin with one:
// overlong forms, surrogates and codes past U+10FFFF are not characters.
std::size_t Utf8Length(std::string_view Text) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(Text[i]); };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xbf;
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3;
        low = lead == 0xe0 ? 0xa0 : 0x80;
        high = lead == 0xed ? 0x9f : 0xbf;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
        low = lead == 0xf0 ? 0x90 : 0x80;
        high = lead == 0xf4 ? 0x8f : 0xbf;
    } else {
        return 0;
    }
    if (Text.size() < length || byte(1) < low || byte(1) > high)
        return 0;
    for (std::size_t i = 2; i < length; ++i)
        if (byte(i) < 0x80 || byte(i) > 0xbf)
            return 0;
    return length;
}

// The code of the UTF-8 character that is all of `Character`.
std::uint32_t CodeOf(std::string_view Character) {
    const auto byte = [&](std::size_t i) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(Character[i]));
    };
    static constexpr std::array<std::uint32_t, 5> leadBits{0, 0x7f, 0x1f, 0x0f, 0x07};
    std::uint32_t code = byte(0) & leadBits[Character.size()];
    for (std::size_t i = 1; i < Character.size(); ++i)
        code = code << 6 | (byte(i) & 0x3f);
    return code;
}

// Bytes that JSON takes as they are; every other one needs a look.
constexpr std::array<bool, 256> kJsonPlain = [] {
    std::array<bool, 256> plain{};
    for (std::size_t c = 0x20; c < 0x80; ++c)
        plain[c] = c != '"' && c != '\\';
    return plain;
}();

} // namespace

bool ShowsAsItIs(std::string_view Text) {
    if (!Text.empty() && Text.front() == '"')
        return false;
    std::size_t plain = 0;
    while (plain < Text.size() && IsAsciiPrintable(static_cast<unsigned char>(Text[plain])))
        ++plain;
    return plain == Text.size() || ForEachCharacter(Text.substr(plain), [](wchar_t Code) {
               return std::iswprint(std::char_traits<wchar_t>::to_int_type(Code)) &&
                      !IsBidiControl(static_cast<std::uint32_t>(Code));
           });
}

namespace {

// The escapes met in most lines, written as {fmt} writes them, without a call into its escaping;
// JSON writes the same five.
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

} // namespace

void AppendEscaped(fmt::memory_buffer& Out, std::string_view Piece) {
    // What {fmt} copies as it is goes straight in, the common escapes are written here, and only
    // the rest passes through {fmt}'s escaping, which decodes every character it is given, so that
    // the plain text and the tabs and quotes of sample lines are not decoded for nothing
    // (`bench/watch-line/measure.py`, the table).
    const auto plain = [&](std::size_t i) {
        const auto byte = static_cast<unsigned char>(Piece[i]);
        return IsAsciiPrintable(byte) && byte != '"' && byte != '\\';
    };
    for (std::size_t i = 0; i < Piece.size();) {
        const std::size_t start = i;
        while (i < Piece.size() && plain(i))
            ++i;
        Append(Out, Piece.substr(start, i - start));
        if (i == Piece.size())
            break;
        if (const std::string_view escape = CommonEscape(Piece[i]); !escape.empty()) {
            Append(Out, escape);
            ++i;
            continue;
        }
        const std::size_t special = i;
        while (i < Piece.size() && !plain(i) && CommonEscape(Piece[i]).empty())
            ++i;
        const std::size_t at = Out.size();
        fmt::format_to(fmt::appender(Out), FMT_COMPILE("{:?}"), Piece.substr(special, i - special));
        // Drop the quotes that {fmt} puts around it.
        std::copy(Out.data() + at + 1, Out.data() + Out.size() - 1, Out.data() + at);
        Out.resize(Out.size() - 2);
    }
}

void AppendJsonCharacters(fmt::memory_buffer& Out, std::string_view Piece) {
    std::size_t copied = 0;
    for (std::size_t i = 0; i < Piece.size();) {
        const auto byte = static_cast<unsigned char>(Piece[i]);
        if (kJsonPlain[byte]) {
            ++i;
            continue;
        }
        std::size_t length = 1;
        std::uint32_t code = byte;
        if (byte >= 0x80) {
            length = Utf8Length(Piece.substr(i));
            code = length > 0 ? CodeOf(Piece.substr(i, length)) : 0xfffd;
            if (length > 0 && !IsBidiControl(code)) {
                i += length;
                continue;
            }
        }
        Append(Out, Piece.substr(copied, i - copied));
        // JSON writes these five as a table does; other control characters and the bidirectional
        // ones by their code, and a byte that is not UTF-8 as the replacement character.
        if (const std::string_view escape = CommonEscape(Piece[i]); !escape.empty())
            Append(Out, escape);
        else if (code != 0xfffd)
            fmt::format_to(fmt::appender(Out), FMT_COMPILE("\\u{:04x}"), code);
        else
            Append(Out, std::string_view("\xef\xbf\xbd"));
        i += std::max<std::size_t>(length, 1);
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
    AppendEscaped(shown, Text);
    return fmt::format("\"{}\"", std::string_view(shown.data(), shown.size()));
}

std::size_t VisibleWidth(std::string_view Text) {
    std::size_t columns = 0;
    ForEachCharacter(Visible(Text), [&](wchar_t Code) {
        columns += static_cast<std::size_t>(std::max(0, wcwidth(Code)));
        return true;
    });
    return columns;
}

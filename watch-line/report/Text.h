// SPDX-License-Identifier: MIT
#pragma once

// How texts of any bytes are written: into a terminal's cells, into JSON strings, and into the
// program's messages. A long text may be written piece by piece, each piece cut where `PieceEnd`
// says. One walk over UTF-8 serves them all, so that what each shows as it is and what it escapes
// is decided in one place.

#include <fmt/format.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

// Appends `Text` to `Buffer` in place. {fmt}'s own `append` is a loop out of line, a call and a
// loop for each of the many short pieces of a table row, where this is one resize and one copy
// (`bench/watch-line/measure.py`, the table).
inline void Append(fmt::memory_buffer& Buffer, std::string_view Text) {
    if (Text.empty())
        return;
    const std::size_t size = Buffer.size();
    Buffer.try_resize(size + Text.size());
    std::memcpy(Buffer.data() + size, Text.data(), Text.size());
}

// The code of a byte that does not begin a UTF-8 character: overlong forms, surrogates, codes past
// U+10FFFF, a lone continuation byte or a character cut short.
inline constexpr std::uint32_t kNotUtf8 = 0xffffffff;

// The first step of a walk over `Text`, which is not empty: the UTF-8 character it begins with,
// or its first byte alone, with `code` kNotUtf8.
struct Utf8Step {
    std::size_t length;
    std::uint32_t code;
};
Utf8Step FirstCharacter(std::string_view Text);

// Whether a character is never written as it is, in any format or message: it makes a terminal
// act (the C0 and C1 controls, DEL; U+009B alone begins a control sequence), turns the direction
// in which the text after it is laid out (the bidirectional controls), or takes no room, so that
// what is shown reads otherwise than what is there (zero-width characters, the soft hyphen, the
// byte order mark, the tag characters).
bool IsUnsafeToShow(std::uint32_t Code);

// Whether `Text` is shown as it is: every character printable and safe to show, and no double
// quote in front. Any other text is shown in double quotes with escapes (`\t`, `\x1b` for a control
// character of ASCII, `\u202e` and `\U000e0041` for other characters, `\xff` for a byte that is
// not UTF-8), so a shown text that begins with a quote is always the escaped form.
bool ShowsAsItIs(std::string_view Text);

// Appends the escaped form of `Piece`, without the quotes around it.
void AppendEscaped(fmt::memory_buffer& Out, std::string_view Piece);

// Appends `Piece` as the inside of a JSON string: the characters that are unsafe to show as
// `\uXXXX` (a tag character as its surrogate pair), a byte that is not part of a UTF-8 character as
// U+FFFD.
void AppendJsonCharacters(fmt::memory_buffer& Out, std::string_view Piece);

// Where a piece of `Text` of at most `Size` bytes ends so that it cuts no UTF-8 character.
std::size_t PieceEnd(std::string_view Text, std::size_t Size);

// `Text` as shown: as it is, or quoted and escaped.
std::string Visible(std::string_view Text);

// A message of the program's own words with outside text in it, as the terminal may receive it:
// every character that `ShowsAsItIs` would not show as it is, written as its escape, and the rest,
// quotes and backslashes too, left alone. Outside text within it is best put there as `Visible`
// shows it, which this leaves as it is.
std::string Defused(std::string_view Message);

// The terminal columns that `Text` takes as shown, wide characters counting two and combining
// ones none.
std::size_t VisibleWidth(std::string_view Text);

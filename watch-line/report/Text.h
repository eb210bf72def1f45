// SPDX-License-Identifier: MIT
#pragma once

// How texts of any bytes are written: into a terminal's cells and into JSON strings. A long text
// may be written piece by piece, each piece cut where `PieceEnd` says.

#include <fmt/format.h>

#include <cstddef>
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

// Whether `Text` is shown as it is: every character printable, and no double quote in front.
// Any other text is shown in double quotes with {fmt}'s escapes (`\t`, `\x1b`, `\xff` for a byte
// that is not UTF-8), so a shown text that begins with a quote is always the escaped form.
bool ShowsAsItIs(std::string_view Text);

// Appends {fmt}'s escaped form of `Piece`, without the quotes around it.
void AppendEscaped(fmt::memory_buffer& Out, std::string_view Piece);

// Appends `Piece` as the inside of a JSON string. A byte that is not part of a UTF-8 character
// becomes U+FFFD.
void AppendJsonCharacters(fmt::memory_buffer& Out, std::string_view Piece);

// Where a piece of `Text` of at most `Size` bytes ends so that it cuts no UTF-8 character.
std::size_t PieceEnd(std::string_view Text, std::size_t Size);

// `Text` as shown: as it is, or quoted and escaped.
std::string Visible(std::string_view Text);

// The terminal columns that `Text` takes as shown, wide characters counting two and combining
// ones none.
std::size_t VisibleWidth(std::string_view Text);

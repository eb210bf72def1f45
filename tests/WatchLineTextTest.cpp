// SPDX-License-Identifier: MIT
// The escaping of texts for the terminal and for JSON passes runs of printable ASCII many bytes a
// step, so a byte that must be escaped is looked for at every place of texts of every length that
// those steps cut differently.
#include "report/Text.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <string>
#include <string_view>

namespace {

std::string Json(std::string_view Text) {
    fmt::memory_buffer out;
    AppendJsonCharacters(out, Text);
    return fmt::to_string(out);
}

TEST(WatchLineText, EscapesABytePlacedAnywhereInTextsOfEveryLength) {
    const struct {
        char byte;
        std::string_view terminal; // as the escaped text shows it
        std::string_view json;
    } bytes[] = {
        {'\x01', "\\x01", "\\u0001"}, {'\x1f', "\\x1f", "\\u001f"},
        {'\x7f', "\\x7f", "\\u007f"}, {'\x80', "\\x80", "\xef\xbf\xbd"},
        {'\t', "\\t", "\\t"},         {'"', "\\\"", "\\\""},
        {'\\', "\\\\", "\\\\"},
    };
    for (std::size_t length = 1; length <= 40; ++length) {
        const std::string plain(length, 'p');
        EXPECT_TRUE(ShowsAsItIs(plain)) << length;
        EXPECT_EQ(Visible(plain), plain);
        EXPECT_EQ(Json(plain), plain);
        for (std::size_t at = 0; at < length; ++at)
            for (const auto& b : bytes) {
                std::string text = plain;
                text[at] = b.byte;
                const std::string before(at, 'p'), after(length - at - 1, 'p');
                if (b.byte != '"' && b.byte != '\\') {
                    EXPECT_FALSE(ShowsAsItIs(text)) << length << " " << at;
                    EXPECT_EQ(Visible(text), fmt::format("\"{}{}{}\"", before, b.terminal, after))
                        << length << " " << at;
                }
                EXPECT_EQ(Json(text), fmt::format("{}{}{}", before, b.json, after))
                    << length << " " << at;
            }
    }
}

// A step that reads again bytes already passed must not take one escaped before it for one after.
TEST(WatchLineText, EscapesTwoBytesPlacedAnywhereInTextsOfEveryLength) {
    const struct {
        char byte;
        std::string_view json;
    } bytes[] = {{'\x01', "\\u0001"}, {'\x80', "\xef\xbf\xbd"}, {'"', "\\\""}};
    for (std::size_t length = 2; length <= 40; ++length)
        for (std::size_t at = 0; at < length; ++at)
            for (std::size_t next = at + 1; next < length; ++next)
                for (const auto& a : bytes)
                    for (const auto& b : bytes) {
                        std::string text(length, 'p');
                        text[at] = a.byte;
                        text[next] = b.byte;
                        EXPECT_EQ(Json(text),
                                  fmt::format("{}{}{}{}{}", std::string(at, 'p'), a.json,
                                              std::string(next - at - 1, 'p'), b.json,
                                              std::string(length - next - 1, 'p')))
                            << length << " " << at << " " << next;
                    }
}

} // namespace

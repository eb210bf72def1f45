// SPDX-License-Identifier: MIT
#include "ShortNames.h"

#include "SlotGroups.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace watcher {

ShortNames::Bytes ShortNames::BytesOf(std::string_view Text) {
    unsigned char bytes[16] = {};
    std::memcpy(bytes, Text.data(), Text.size());
    Bytes b;
    std::memcpy(&b.low, bytes, 8);
    std::memcpy(&b.high, bytes + 8, 8);
    return b;
}

// A name's first character may be typed in either case, and so may its second, or, for a name of
// one, a separator or the item's end may follow it. A second byte outside ASCII may be anything.
void ShortNames::MarkPairs(std::span<const Bytes> Uppers, std::span<const Name> Names) {
    // A row of four words for each first byte in ASCII, its second byte's bit in them.
    constexpr std::size_t kRow = 256 / 64;
    pairs_.assign(0x80 * kRow, 0);
    const auto cases = [](unsigned char Upper) {
        return std::array<unsigned, 2>{Upper, Upper >= 'A' && Upper <= 'Z' ? Upper + 32u : Upper};
    };
    for (std::size_t n = 0; n < Names.size(); ++n) {
        unsigned char upper[16];
        std::memcpy(upper, &Uppers[n].low, 8);
        std::memcpy(upper + 8, &Uppers[n].high, 8);
        for (const unsigned first : cases(upper[0])) {
            std::uint64_t* const row = &pairs_[first * kRow];
            const auto mark = [row](unsigned Second) {
                row[Second / 64] |= std::uint64_t{1} << (Second % 64);
            };
            row[2] = row[3] = ~std::uint64_t{0};
            if (Names[n].text.size() == 1) {
                mark(0);
                for (const char separator : kSeparators)
                    mark(static_cast<unsigned char>(separator));
            } else {
                for (const unsigned second : cases(upper[1]))
                    mark(second);
            }
        }
    }
}

std::optional<ShortNames> ShortNames::For(std::span<const Name> Names, const LocaleUpper& Locale) {
#if defined(__SSE2__)
    for (unsigned c = 0; c < 0x80; ++c) {
        const char32_t ascii = c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c;
        if (Locale.Upper(static_cast<char>(c)) != ascii)
            return std::nullopt;
    }
    ShortNames index;
    std::vector<Bytes> uppers;
    uppers.reserve(Names.size());
    for (const Name& name : Names) {
        if (name.text.empty() || name.text.size() > 15 ||
            std::ranges::any_of(name.text, [](char c) {
                return static_cast<unsigned char>(c) >= 0x80 || c == kSeparators[0] ||
                       c == kSeparators[1];
            }))
            return std::nullopt;
        // ASCII upper-cases as ASCII here, a code a byte.
        char upper[16] = {};
        std::ranges::copy(name.upper, upper);
        uppers.push_back(BytesOf({upper, name.text.size()}));
    }
    // A short list gets far more slots than names, so that an item that is no name seldom meets
    // another name's slot before an empty one: each such meeting is a guess that Look may lose.
    index.slots_.assign(std::bit_ceil(std::max<std::size_t>(64, 2 * Names.size() + 1)), Slot{});
    index.mask_ = index.slots_.size() - 1;
    index.shift_ = 64 - std::countr_zero(index.slots_.size());
    const std::vector<std::uint32_t> order =
        GroupInSlots(index.slots_, Names.size(), [&](std::size_t N) {
            const std::size_t length = Names[N].text.size();
            std::size_t slot = index.SlotOf(uppers[N], length);
            while (index.slots_[slot].count != 0 &&
                   (index.slots_[slot].upper != uppers[N] || index.slots_[slot].length != length))
                slot = (slot + 1) & index.mask_;
            index.slots_[slot].upper = uppers[N];
            index.slots_[slot].length = length;
            return slot;
        });
    index.MarkPairs(uppers, Names);
    index.names_.reserve(order.size());
    for (const std::uint32_t n : order)
        index.names_.push_back({BytesOf(Names[n].text), n});
    return index;
#else
    (void)Names;
    (void)Locale;
    return std::nullopt;
#endif
}

} // namespace watcher

// SPDX-License-Identifier: MIT
#include "ShortNames.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <tuple>

namespace watcher {

ShortNames::Bytes ShortNames::BytesOf(std::string_view Text) {
    unsigned char bytes[16] = {};
    std::memcpy(bytes, Text.data(), Text.size());
    Bytes b;
    std::memcpy(&b.low, bytes, 8);
    std::memcpy(&b.high, bytes + 8, 8);
    return b;
}

std::optional<ShortNames> ShortNames::For(const std::vector<std::string>& Names,
                                          const std::vector<std::u32string>& Upper,
                                          const LocaleUpper& Locale) {
#if defined(__SSE2__)
    for (unsigned c = 0; c < 0x80; ++c) {
        const char32_t ascii = c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c;
        if (Locale.Upper(static_cast<char>(c)) != ascii)
            return std::nullopt;
    }
    ShortNames index;
    struct Keyed {
        Bytes upper;
        std::size_t length;
        std::uint32_t name;
    };
    std::vector<Keyed> keyed;
    for (std::size_t n = 0; n < Names.size(); ++n) {
        const std::string& name = Names[n];
        if (name.empty() || name.size() > 15 || std::ranges::any_of(name, [](char c) {
                return static_cast<unsigned char>(c) >= 0x80 || c == kSeparators[0] ||
                       c == kSeparators[1];
            }))
            return std::nullopt;
        std::string upper;
        for (const char32_t c : Upper[n])
            upper += static_cast<char>(c);
        keyed.push_back({BytesOf(upper), name.size(), static_cast<std::uint32_t>(n)});
        index.lengths_ |= 1u << name.size();
    }
    std::ranges::sort(keyed, [](const Keyed& a, const Keyed& b) {
        return std::tie(a.upper.low, a.upper.high, a.length, a.name) <
               std::tie(b.upper.low, b.upper.high, b.length, b.name);
    });
    index.slots_.assign(std::bit_ceil(std::max<std::size_t>(2, 2 * keyed.size() + 1)), Slot{});
    index.mask_ = index.slots_.size() - 1;
    index.shift_ = 64 - std::countr_zero(index.slots_.size());
    for (const Keyed& k : keyed) {
        std::size_t slot = index.SlotOf(k.upper, k.length);
        while (index.slots_[slot].count != 0 &&
               (index.slots_[slot].upper != k.upper || index.slots_[slot].length != k.length))
            slot = (slot + 1) & index.mask_;
        Slot& s = index.slots_[slot];
        if (s.count == 0)
            s = {k.upper, k.length, static_cast<std::uint32_t>(index.names_.size()), 0};
        ++s.count;
        index.names_.push_back({BytesOf(Names[k.name]), k.name});
    }
    return index;
#else
    (void)Names;
    (void)Upper;
    (void)Locale;
    return std::nullopt;
#endif
}

} // namespace watcher

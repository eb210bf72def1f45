// SPDX-License-Identifier: MIT
#pragma once

#include "LocaleUpper.h"
#include "Separators.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace watcher {

// A second reading of the matching rule for the lists that most programs watch: names of 1 to 15
// ASCII characters, none holding a separator, in a locale that upper-cases ASCII as ASCII does.
// An item whose first 16 bytes can be read is then matched with a few operations on those bytes
// at once, without reading it a character at a time (ItemHead.h), which takes most of the time
// of lines of short items (`BM_Engine/unix`): upper-cased, its first separator found, and the head
// before it, or the whole item when it has none, looked up by its bytes. No name holds a
// separator, so that head is the only stretch that can be a name; the rule's steps are then decided
// by whether the head's bytes are the name's. An item with a byte outside ASCII in its head goes
// to the character-wise reading: some such characters upper-case into ASCII.
class ShortNames {
public:
    // A name as given and upper-cased in `Locale`.
    struct Name {
        std::string_view text;
        std::u32string_view upper;
    };

    // The index of `Names` when all of them are such names.
    static std::optional<ShortNames> For(std::span<const Name> Names, const LocaleUpper& Locale);

    enum class Reading { Done, Stopped, CharacterWise };

    // False when `Item`, not empty, matches no name by its first two bytes, or by its only one.
    // A byte outside ASCII rules out nothing there, since Look leaves such items to the
    // character-wise reading.
    bool MayBegin(std::string_view Item) const {
        const auto first = static_cast<unsigned char>(Item[0]);
        const auto second = Item.size() > 1 ? static_cast<unsigned char>(Item[1]) : 0u;
        const unsigned pair = (first & 0x7Fu) << 8 | second;
        return (((pairs_[pair / 64] >> (pair % 64)) | (first >> 7)) & 1) != 0;
    }

    // Up to 16 bytes, zero past the text.
    struct Bytes {
        std::uint64_t low = 0;
        std::uint64_t high = 0;
        bool operator==(const Bytes&) const = default;
    };

    // What one look at an item's first 16 bytes tells: the names its head is, with case ignored,
    // as a run of the index; or that the item must be read a character at a time instead.
    struct Looked {
        Bytes head;               // as typed
        std::uint32_t first = 0;  // the run of names
        std::uint32_t count = 0;  // 0 when the item matches no name
        std::uint32_t length = 0; // of the head, in bytes
        bool separator = false;   // the head ends at one, and a Reference follows
        bool characterWise = false;
    };

    // Looks `Item` up. `Item` must have 16 bytes readable from its start. The outcome is computed
    // without a branch on the item's bytes, so that a caller looking up many items in a row has
    // no guess to lose on each: whether it matches is as hard to foresee as its bytes.
    Looked Look(std::string_view Item) const {
#if defined(__SSE2__)
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Item.data()));
        const std::size_t size = Item.size();
        const unsigned inItem = (1u << std::min<std::size_t>(size, 16)) - 1;
        const auto separators =
            static_cast<unsigned>(
                _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(kSeparators[0])),
                                               _mm_cmpeq_epi8(v, _mm_set1_epi8(kSeparators[1]))))) &
            inItem;
        // The head before the first separator, which needs a character after it; or the whole.
        const std::size_t length =
            separators != 0 ? static_cast<std::size_t>(__builtin_ctz(separators)) : size;
        // A byte outside ASCII may begin a character of several bytes, or upper-case into ASCII:
        // a head with one, within the 16 bytes, is read character-wise. One of ASCII alone that
        // fills them is longer than any name.
        const std::size_t within = std::min<std::size_t>(length, 16);
        const unsigned head = (1u << within) - 1;
        const __m128i kept =
            _mm_cmpgt_epi8(_mm_set1_epi8(static_cast<char>(within)),
                           _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15));
        const __m128i raw = _mm_and_si128(v, kept);
        const __m128i lower = _mm_and_si128(_mm_cmpgt_epi8(raw, _mm_set1_epi8('a' - 1)),
                                            _mm_cmplt_epi8(raw, _mm_set1_epi8('z' + 1)));
        const __m128i upper = _mm_sub_epi8(raw, _mm_and_si128(lower, _mm_set1_epi8(0x20)));
        const Bytes key{Low(upper), High(upper)};
        std::size_t slot = SlotOf(key, length);
        while (slots_[slot].count != 0 &&
               (slots_[slot].upper != key || slots_[slot].length != length))
            slot = (slot + 1) & mask_;
        // A head of 16 bytes or more has no slot, since no name is that long; nor has one of a
        // length that no name has. A separator needs a character after it.
        const bool named = separators == 0 || length + 1 != size;
        Looked looked;
        looked.head = {Low(raw), High(raw)};
        looked.first = slots_[slot].begin;
        looked.count = named ? slots_[slot].count : 0;
        looked.length = static_cast<std::uint32_t>(length);
        looked.separator = separators != 0;
        looked.characterWise = (static_cast<unsigned>(_mm_movemask_epi8(v)) & head) != 0;
        return looked;
#else
        (void)Item;
        Looked looked;
        looked.characterWise = true;
        return looked;
#endif
    }

    // Calls `On(name, caseMatch, reference)` for every name of `Found`, a look at `Item`, in list
    // order, until it returns false.
    template <typename OnMatch>
    Reading Report(const Looked& Found, std::string_view Item, const LocaleUpper& Locale,
                   const OnMatch& On) const {
        if (Found.count == 0)
            return Reading::Done;
        const std::string_view rest =
            Item.substr(std::min<std::size_t>(Item.size(), Found.length + 1));
        const std::string_view reference = Found.separator
                                               ? rest.substr(0, Locale.BytesOf(rest, kMaxReference))
                                               : Item.substr(0, 0);
        for (std::uint32_t k = Found.first; k < Found.first + Found.count; ++k)
            if (!On(names_[k].name, names_[k].text == Found.head, reference))
                return Reading::Stopped;
        return Reading::Done;
    }

    // Calls `On(name, caseMatch, reference)` for every name that `Item` matches, in list order,
    // until it returns false. `Item` must have 16 bytes readable from its start. CharacterWise
    // when the item must be read a character at a time instead.
    template <typename OnMatch>
    Reading Match(std::string_view Item, const LocaleUpper& Locale, const OnMatch& On) const {
        const Looked found = Look(Item);
        return found.characterWise ? Reading::CharacterWise : Report(found, Item, Locale, On);
    }

private:
    struct Slot {
        Bytes upper;
        std::size_t length = 0;
        std::uint32_t begin = 0;
        std::uint32_t count = 0;
    };
    struct Named {
        Bytes text;
        std::uint32_t name;
    };

#if defined(__SSE2__)
    static std::uint64_t Low(__m128i V) {
        return static_cast<std::uint64_t>(_mm_cvtsi128_si64(V));
    }
    static std::uint64_t High(__m128i V) {
        return static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_srli_si128(V, 8)));
    }
#endif

    static Bytes BytesOf(std::string_view Text);
    void MarkPairs(std::span<const Bytes> Uppers, std::span<const Name> Names);
    std::size_t SlotOf(const Bytes& Key, std::size_t Length) const {
        const std::uint64_t mixed =
            (Key.low * 0x9e3779b97f4a7c15u) ^ (Key.high * 0xc2b2ae3d27d4eb4fu) ^ Length;
        return (mixed * 0x9e3779b97f4a7c15u) >> shift_;
    }

    std::vector<Slot> slots_;
    std::size_t mask_ = 0;
    int shift_ = 63;
    std::vector<Named> names_;
    // Bit 256 a + b is set when an item whose first two bytes are a and b may match, b being 0
    // for an item of one byte (MayBegin); a first byte outside ASCII has no row, since any may.
    std::vector<std::uint64_t> pairs_;
};

} // namespace watcher

// SPDX-License-Identifier: MIT
#pragma once

#include "LocaleUpper.h"
#include "ShortNames.h"

#include <watcher/Types.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace watcher {

// A watch list made ready for matching: its names upper-cased in the locale in force, and an index
// of them by that upper-cased text. Every way to match a name, exact or with case ignored, needs
// the whole item, or its head before a separator, to upper-case to the name's text, so one look-up
// per such stretch finds every name the item can match, however many names there are
// (`BM_ManyWatchedNames` in bench/LineBench.cpp). Beside the index, two tests made while an item
// is read rule most items out early: which bytes may begin a name, and which characters some name
// has at each place.
//
// Preparing costs more than matching a short line, so a preparation is kept and only made again
// when the list's names or the locale have changed since (`BM_Execute_LINE/64`). Each preparation
// is made afresh, so what it holds is sized by the names it was made from, never by earlier ones.
class PreparedWatch {
public:
    // A name as given and upper-cased, both views of what the preparation holds.
    using Name = ShortNames::Name;

    // Holds no names, and no locale: the first `Prepare` prepares.
    PreparedWatch() = default;
    // `Watch` made ready in the locale in force, once and for good, as the engine's lists are.
    explicit PreparedWatch(const TStringList& Watch);
    // Its names view what it holds, which a move keeps and a copy would not.
    PreparedWatch(const PreparedWatch&) = delete;
    PreparedWatch& operator=(const PreparedWatch&) = delete;
    PreparedWatch(PreparedWatch&&) = default;
    PreparedWatch& operator=(PreparedWatch&&) = default;

    // Makes `Watch` ready in the locale in force, unless the last preparation still holds.
    // `Locale` is the locale's number (LocaleSeen). The names are copied, so a handler that changes
    // the list changes nothing until the next call.
    void Prepare(const TStringList& Watch, std::uint64_t Locale);

    // Whether the last preparation was made from names equal to `Watch`'s in the locale of number
    // `Locale`: read on every evaluation, in one pass over one copy of the names
    // (`BM_ListCheck` beside `BM_ListCheckFloor`).
    bool StillHolds(const TStringList& Watch, std::uint64_t Locale) const;

    const std::vector<Name>& Names() const { return names_; }
    // The index of the names by their bytes, where they are all short ASCII names (ShortNames.h).
    const ShortNames* Short() const { return short_ ? &*short_ : nullptr; }
    const LocaleUpper& Locale() const { return *locale_; }
    // The most characters any name has.
    std::size_t Longest() const { return longest_; }

    // False when no name can match an item that begins as `Item` does: a test made before
    // anything of the item is upper-cased, of its first byte and, where the names are short, of
    // its first two.
    bool MayMatch(std::string_view Item) const {
        if (Item.empty())
            return hasLength_[0];
        // Both are read whatever either says: which way they go is as hard to foresee as the
        // item's bytes.
        const bool first = mayBegin_[static_cast<unsigned char>(Item.front())];
        const bool pair = !short_ || short_->MayBegin(Item);
        return (unsigned{first} & unsigned{pair}) != 0;
    }

    // Whether some name longer than `Place` characters may have the character of upper-case code
    // `Upper` there; where none has it, every longer name is ruled out. Each place is a set of 64
    // bits, a code counting as its lowest six, so a character may pass that no name has there: that
    // costs reading on, never a match. Places past the first 64 are not tested.
    bool MayHave(std::size_t Place, char32_t Upper) const { return InSet(places_, Place, Upper); }

    // Whether reading an item may take `Upper` at `Place` as a plain character: `MayHave` holds,
    // and its set bit is not that of a separator nor that of LocaleUpper::kNotWhole. One test
    // thus clears most characters of a head; the others are looked at more closely.
    bool IsPlain(std::size_t Place, char32_t Upper) const { return InSet(plain_, Place, Upper); }

    // The index is an open-addressed hash table of the names' keys. A text's key is its length and
    // the FNV-1a hash (Fowler, Noll and Vo's, in the variant that mixes each element in before it
    // multiplies) of its characters' upper-case codes, one code an element. It is built a character
    // at a time, so that reading an item's head gives the key of every stretch of it on the way.
    // Names whose keys collide share their entry; matching tells them apart.
    struct Key {
        // FNV-1a's 64-bit offset basis and prime, as its authors give them.
        static constexpr std::uint64_t kFnvOffsetBasis = 0xcbf29ce484222325u;
        static constexpr std::uint64_t kFnvPrime = 0x100000001b3u;

        // The hash of a text with the character `Upper` after it, from the text's own.
        static std::uint64_t Mix(std::uint64_t Hash, char32_t Upper) {
            return (Hash ^ Upper) * kFnvPrime;
        }

        std::uint64_t hash = kFnvOffsetBasis; // of the empty text
        std::size_t length = 0;
    };

    // Whether some name has `Length` characters: most stretches of an item are ruled out by their
    // length alone.
    bool HasLength(std::size_t Length) const {
        return Length < hasLength_.size() && hasLength_[Length];
    }

    // The names, as indexes in watch-list order, whose upper-cased text has the key `Of`; a few
    // more when hashes collide. A slot holds the names of one hash and one length, so that two
    // stretches of an item, which differ in length, never give the same name.
    std::span<const std::uint32_t> WithKey(const Key& Of) const {
        for (std::size_t slot = SlotOf(Of.hash); slots_[slot].count != 0;
             slot = (slot + 1) & slotMask_)
            if (slots_[slot].key == Of.hash && slots_[slot].length == Of.length)
                return {indexes_.data() + slots_[slot].begin, slots_[slot].count};
        return {};
    }

private:
    static constexpr std::size_t kTestedPlaces = 64;
    using PlaceSets = std::array<std::uint64_t, kTestedPlaces + 1>;

    static bool InSet(const PlaceSets& Sets, std::size_t Place, char32_t Upper) {
        return ((Sets[std::min(Place, kTestedPlaces)] >> (Upper & 63)) & 1) != 0;
    }

    void MeasureNames();
    void MarkPlaces();
    void BuildIndex();
    void MarkFirstBytes();

    // Fibonacci hashing: the key times 2^64 divided by the golden ratio (made odd), whose top
    // bits, the slot, depend on every bit of the key. FNV-1a's own low bits depend only on the
    // low bits of what it mixed in, so they would crowd the names of a few slots.
    std::size_t SlotOf(std::uint64_t Hash) const {
        return (Hash * 0x9e3779b97f4a7c15u) >> slotShift_;
    }

    std::optional<LocaleUpper> locale_;
    // The number of the locale `locale_` was read in; 0 before the first preparation.
    std::uint64_t localeNumber_ = 0;
    std::vector<Name> names_;
    // The names as they were given, one after another, each after its length: the check that
    // they still hold reads them in one pass.
    std::vector<char> given_;
    // The upper-case codes of all the names, one after another.
    std::vector<char32_t> uppers_;
    std::size_t longest_ = 0;
    // Which lengths, in characters, some name has.
    std::vector<bool> hasLength_ = std::vector<bool>(1);
    // The sets of `MayHave` and `IsPlain`, the last one standing for every place past those tested.
    PlaceSets places_{};
    PlaceSets plain_{};
    // A table of keys, at most half full; each key's names lie together in `indexes_`. An empty
    // slot has no names.
    struct Slot {
        std::uint64_t key = 0;
        std::size_t length = 0;
        std::uint32_t begin = 0;
        std::uint32_t count = 0;
    };
    std::vector<Slot> slots_ = std::vector<Slot>(2);
    std::size_t slotMask_ = 1;
    int slotShift_ = 63;
    std::vector<std::uint32_t> indexes_;
    std::array<bool, 256> mayBegin_{};
    std::optional<ShortNames> short_;
};

} // namespace watcher

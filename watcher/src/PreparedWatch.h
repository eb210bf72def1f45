// SPDX-License-Identifier: MIT
#pragma once

#include "LocaleUpper.h"

#include <watcher/Types.h>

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
// (`BM_ManyWatchedNames` in bench/LineBench.cpp).
//
// Preparing costs more than matching a short line, so it is kept and only made again when the
// list's names or the locale have changed since (`BM_Execute_LINE/64`).
class PreparedWatch {
public:
    struct Name {
        std::string text;
        std::u32string upper;
    };

    // Makes `Watch` ready in the locale in force, unless the last preparation still holds. The
    // names are copied, so a handler that changes the list changes nothing until the next call.
    void Prepare(const TStringList& Watch);

    const std::vector<Name>& Names() const { return names_; }
    const LocaleUpper& Locale() const { return *locale_; }
    // The most characters any name has.
    std::size_t Longest() const { return longest_; }
    // Whether some name holds a character that is a separator with case ignored. When none does,
    // no name reaches past an item's first separator.
    bool NamesHoldSeparators() const { return namesHoldSeparators_; }

    // False when no name can match an item that begins as `Item` does: a test made before
    // anything of the item is upper-cased.
    bool MayMatch(std::string_view Item) const {
        return Item.empty() ? hasLength_[0] : mayBegin_[static_cast<unsigned char>(Item.front())];
    }

    // The index is keyed by a hash of an upper-cased text and its length, built a character at a
    // time, so that reading an item's head gives the key of every stretch of it on the way. Names
    // whose keys collide share their entry; matching tells them apart.
    class Key {
    public:
        void Add(char32_t Upper) {
            hash_ = (hash_ ^ Upper) * 0x100000001b3u;
            ++length_;
        }
        std::size_t Length() const { return length_; }
        // The last multiplication spreads every bit into the low ones that pick a slot.
        std::uint64_t Value() const { return (hash_ ^ length_) * 0x9e3779b97f4a7c15u >> 7; }

    private:
        std::uint64_t hash_ = 0xcbf29ce484222325u;
        std::size_t length_ = 0;
    };

    // Whether some name has `Length` characters: most stretches of an item are ruled out by their
    // length alone.
    bool HasLength(std::size_t Length) const {
        return Length < hasLength_.size() && hasLength_[Length];
    }

    // The names, as indexes in watch-list order, whose upper-cased text has the key `Of`; a few
    // more when keys collide.
    std::span<const std::uint32_t> WithKey(const Key& Of) const {
        const std::uint64_t key = Of.Value();
        for (std::size_t slot = key & slotMask_; slots_[slot].count != 0;
             slot = (slot + 1) & slotMask_)
            if (slots_[slot].key == key)
                return {indexes_.data() + slots_[slot].begin, slots_[slot].count};
        return {};
    }

private:
    void Index();

    std::optional<LocaleUpper> locale_;
    std::vector<Name> names_;
    std::size_t longest_ = 0;
    bool namesHoldSeparators_ = false;
    // Which lengths, in characters, some name has.
    std::vector<bool> hasLength_;
    // An open-addressed table of keys, at most half full; each key's names lie together in
    // `indexes_`. An empty slot has no names.
    struct Slot {
        std::uint64_t key = 0;
        std::uint32_t begin = 0;
        std::uint32_t count = 0;
    };
    std::vector<Slot> slots_ = std::vector<Slot>(1);
    std::size_t slotMask_ = 0;
    std::vector<std::uint32_t> indexes_;
    std::array<bool, 256> mayBegin_{};
};

} // namespace watcher

// SPDX-License-Identifier: MIT
#include "PreparedWatch.h"

#include "Separators.h"
#include "SlotGroups.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

namespace watcher {

namespace {

// The names one after another, each after its length and ended by a NUL, as `StillHolds` reads
// them back. A vector, unlike a string, never keeps a short text in itself, so views of it stay
// valid when the preparation moves.
std::vector<char> Given(const TStringList& Watch) {
    std::size_t size = 0;
    for (const std::string& name : Watch)
        size += sizeof(std::size_t) + name.size() + 1;
    std::vector<char> given;
    given.reserve(size);
    for (const std::string& name : Watch) {
        const std::size_t length = name.size();
        const auto* bytes = reinterpret_cast<const char*>(&length);
        given.insert(given.end(), bytes, bytes + sizeof length);
        given.insert(given.end(), name.begin(), name.end());
        given.push_back('\0');
    }
    return given;
}

// Whether the pieces of `sizeof(Piece)` bytes at `A` and at `B` are the same.
template <typename Piece> bool SamePiece(const char* A, const char* B) {
    Piece a{};
    Piece b{};
    std::memcpy(&a, A, sizeof a);
    std::memcpy(&b, B, sizeof b);
    return a == b;
}

// Whether the first `Bytes` bytes at `A` and at `B` are the same, `Bytes` at least 1. They are
// compared in two pieces that overlap, as memcmp compares a few bytes, or in pieces of eight: a
// name is short, and for so few bytes the call to memcmp costs more than the comparison
// (`BM_Execute_LINE/64`).
bool SameBytes(const char* A, const char* B, std::size_t Bytes) {
    if (Bytes >= 8) {
        for (std::size_t at = 0; at + 8 < Bytes; at += 8)
            if (!SamePiece<std::uint64_t>(A + at, B + at))
                return false;
        return SamePiece<std::uint64_t>(A + Bytes - 8, B + Bytes - 8);
    }
    if (Bytes >= 4)
        return SamePiece<std::uint32_t>(A, B) &&
               SamePiece<std::uint32_t>(A + Bytes - 4, B + Bytes - 4);
    if (Bytes >= 2)
        return SamePiece<std::uint16_t>(A, B) &&
               SamePiece<std::uint16_t>(A + Bytes - 2, B + Bytes - 2);
    return *A == *B;
}

} // namespace

void PreparedWatch::Prepare(const TStringList& Watch, std::uint64_t Locale) {
    if (StillHolds(Watch, Locale))
        return;
    *this = PreparedWatch(Watch);
    localeNumber_ = Locale;
}

// Made on every evaluation, so it reads the names once, in a single pass over one copy of them,
// and stops at the first difference. A name changed in place, at the same length, is a difference
// like any other: every byte is compared. Each name is compared with its NUL, which a string
// always has after its text, so that even the shortest take whole pieces.
bool PreparedWatch::StillHolds(const TStringList& Watch, std::uint64_t Locale) const {
    if (localeNumber_ != Locale || Watch.size() != names_.size())
        return false;
    const char* given = given_.data();
    for (const std::string& name : Watch) {
        std::size_t length = 0;
        std::memcpy(&length, given, sizeof length);
        given += sizeof length;
        if (name.size() != length || !SameBytes(name.c_str(), given, length + 1))
            return false;
        given += length + 1;
    }
    return true;
}

// The names' texts are views of `given_` and their upper cases views of `uppers_`, so that a long
// list takes two allocations instead of one or two a name.
PreparedWatch::PreparedWatch(const TStringList& Watch)
    : locale_(std::in_place), given_(Given(Watch)) {
    // A character has at least one byte, so the codes fit in as many places as the names' bytes.
    uppers_.reserve(given_.size() - Watch.size() * (sizeof(std::size_t) + 1));
    std::vector<std::size_t> ends;
    ends.reserve(Watch.size());
    for (const std::string& text : Watch) {
        locale_->AppendUpper(text, uppers_);
        ends.push_back(uppers_.size());
    }
    names_.reserve(Watch.size());
    const char* given = given_.data();
    for (std::size_t n = 0; n < Watch.size(); ++n) {
        const std::size_t begin = n == 0 ? 0 : ends[n - 1];
        given += sizeof(std::size_t);
        names_.push_back({{given, Watch[n].size()}, {uppers_.data() + begin, ends[n] - begin}});
        given += Watch[n].size() + 1;
    }
    MeasureNames();
    MarkPlaces();
    BuildIndex();
    MarkFirstBytes();
    short_ = ShortNames::For(names_, *locale_);
}

void PreparedWatch::MeasureNames() {
    for (const Name& name : names_)
        longest_ = std::max(longest_, name.upper.size());
    hasLength_.assign(longest_ + 1, false);
    for (const Name& name : names_)
        hasLength_[name.upper.size()] = true;
}

// Each name's characters, into the set of each place it is longer than. Past the places tested,
// any character may follow while some name is longer still.
void PreparedWatch::MarkPlaces() {
    for (const Name& name : names_)
        for (std::size_t place = 0; place < name.upper.size() && place < kTestedPlaces; ++place)
            places_[place] |= std::uint64_t{1} << (name.upper[place] & 63);
    if (longest_ > kTestedPlaces)
        places_[kTestedPlaces] = ~std::uint64_t{0};
    std::uint64_t special = std::uint64_t{1} << (LocaleUpper::kNotWhole & 63);
    for (const char separator : kSeparators)
        special |= std::uint64_t{1} << (locale_->Upper(separator) & 63);
    for (std::size_t place = 0; place < places_.size(); ++place)
        plain_[place] = places_[place] & ~special;
}

// Each key takes the first free slot from its hash's own, and its names' run in `indexes_`.
void PreparedWatch::BuildIndex() {
    // At most half full, so that a look-up that finds nothing meets an empty slot soon.
    slots_.assign(std::bit_ceil(std::max<std::size_t>(2, 2 * names_.size() + 1)), Slot{});
    slotMask_ = slots_.size() - 1;
    slotShift_ = 64 - std::countr_zero(slots_.size());
    indexes_ = GroupInSlots(slots_, names_.size(), [this](std::size_t N) {
        std::uint64_t hash = Key::kFnvOffsetBasis;
        for (const char32_t upper : names_[N].upper)
            hash = Key::Mix(hash, upper);
        const std::size_t length = names_[N].upper.size();
        std::size_t slot = SlotOf(hash);
        while (slots_[slot].count != 0 &&
               (slots_[slot].key != hash || slots_[slot].length != length))
            slot = (slot + 1) & slotMask_;
        slots_[slot].key = hash;
        slots_[slot].length = length;
        return slot;
    });
}

// An item can match only a name whose first character it shares, case ignored; the empty name
// is matched by the empty item and by an item that begins with a separator. A byte that is not a
// character of its own may begin any character, so it rules out nothing.
void PreparedWatch::MarkFirstBytes() {
    std::u32string firsts;
    // Names next to each other often begin alike, and a long list then sorts few codes.
    for (const Name& name : names_)
        if (!name.upper.empty() && (firsts.empty() || firsts.back() != name.upper.front()))
            firsts += name.upper.front();
    if (hasLength_[0])
        for (const char separator : kSeparators)
            firsts += locale_->Upper(separator);
    std::sort(firsts.begin(), firsts.end());
    for (unsigned byte = 0; byte < mayBegin_.size(); ++byte) {
        const auto c = static_cast<char>(byte);
        mayBegin_[byte] = !locale_->IsWhole(c) ||
                          std::binary_search(firsts.begin(), firsts.end(), locale_->Upper(c));
    }
}

} // namespace watcher

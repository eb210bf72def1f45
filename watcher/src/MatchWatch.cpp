#include "MatchWatch.h"

#include "LocaleCharacters.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace watcher {

namespace {

constexpr std::size_t kMaxReference = 255;
constexpr std::array<char, 2> kSeparators = {'=', ':'};
// Their upper-case codes, looked up once per walk.
using SeparatorCodes = std::array<std::uint32_t, kSeparators.size()>;

struct WatchedName {
    std::string text;
    // The upper-case codes of its characters, kept with those of all the names in one list.
    std::span<const std::uint32_t> upper;
    // Every byte of the name is a character of its own, so its n-th character is its n-th byte.
    bool wholeBytes = false;
    // A name of up to 8 bytes as one number, and which of its bytes are the name's, so that an item
    // of 8 bytes or more is compared with it in one step.
    std::uint64_t shortBytes = 0;
    std::uint64_t shortMask = 0;
};

constexpr std::size_t kShort = sizeof(std::uint64_t);

// The first 8 bytes of `Text`, which has at least that many, in the order they have in memory.
std::uint64_t FirstEight(const char* Text) {
    std::uint64_t bytes = 0;
    std::memcpy(&bytes, Text, kShort);
    return bytes;
}

// A match, its Reference given as a stretch of the item.
struct Match {
    std::uint32_t name;
    bool caseMatch;
    std::size_t referenceStart;
    std::size_t referenceLength;
};

enum class Outcome { kNone, kMatch, kUnsure };

// Matches `Item` against a name whose bytes are all whole characters, reading the item as bytes;
// kUnsure when a byte that decides is not a whole character, so that the caller decodes the item.
// Where every byte concerned is a whole character, a character is a byte and its code is the
// byte's, and this decides as the decoding walk would, only without decoding.
Outcome MatchByBytes(std::string_view Item, const WatchedName& Name,
                     const LocaleCharacters& Characters, const SeparatorCodes& SeparatorUpper,
                     bool& CaseMatch, std::size_t& ReferenceStart) {
    const std::size_t length = Name.text.size();
    const std::size_t size = Item.size();
    const std::size_t common = std::min(length, size);
    // Each pass runs over the whole stretch, with no early exit: how far it goes then depends on
    // the name and not on the item, which keeps the loop's end predictable.
    std::uint64_t differentBytes = 0;
    if (length <= kShort && size >= kShort) {
        differentBytes = (FirstEight(Item.data()) ^ Name.shortBytes) & Name.shortMask;
    } else {
        for (std::size_t k = 0; k < common; ++k)
            differentBytes |= static_cast<unsigned char>(Item[k] ^ Name.text[k]);
    }
    // Equal bytes are whole characters with the name's codes; only other bytes need codes.
    if (differentBytes != 0) {
        std::uint32_t differentCodes = 0;
        bool notWhole = false;
        for (std::size_t k = 0; k < common; ++k) {
            const char c = Item[k];
            differentCodes |= Characters.Upper(c) ^ Name.upper[k];
            notWhole |= !Characters.Whole(c);
        }
        // Past a byte that is not a whole character, bytes and characters part.
        if (notWhole)
            return Outcome::kUnsure;
        // Equal bytes have equal codes, so a code that differs rules out every way to match.
        if (differentCodes != 0)
            return Outcome::kNone;
    }
    const bool sameBytes = differentBytes == 0;
    if (size <= length) {
        CaseMatch = sameBytes;
        ReferenceStart = 0;
        return size == length ? Outcome::kMatch : Outcome::kNone;
    }
    // One character after the name is too short for a separator and a Reference.
    if (size == length + 1)
        return Outcome::kNone;
    const char next = Item[length];
    if (!Characters.Whole(next))
        return Outcome::kUnsure;
    const std::uint32_t nextUpper = Characters.Upper(next);
    for (std::size_t k = 0; k < kSeparators.size(); ++k) {
        const bool exact = sameBytes & (next == kSeparators[k]);
        if (exact | (nextUpper == SeparatorUpper[k])) {
            CaseMatch = exact;
            ReferenceStart = length + 1;
            return Outcome::kMatch;
        }
    }
    return Outcome::kNone;
}

// Every way to match begins with the name's first byte or, case ignored, its first character. When
// an item's first byte is a whole character, its upper-case code alone settles which names can
// match, so those are listed per byte, the first time an item begins with it, and the other names
// are never looked at.
class Candidates {
public:
    Candidates(const std::vector<WatchedName>& Names, const LocaleCharacters& Characters)
        : names_(Names), characters_(Characters) {
        // Names by their first code, so that each byte finds its own; an empty name goes with all.
        byCode_.reserve(Names.size());
        sameCode_.reserve(Names.size());
        for (std::size_t n = 0; n < Names.size(); ++n) {
            const auto index = static_cast<std::uint32_t>(n);
            if (Names[n].upper.empty())
                empty_.push_back(index);
            else
                byCode_.emplace_back(Names[n].upper.front(), index);
        }
        std::sort(byCode_.begin(), byCode_.end());
        byByte_.reserve(2 * Names.size() + 16);
    }

    // The names that `Item` may match, in watch-list order, as indexes into the list of names.
    std::span<const std::uint32_t> For(std::string_view Item) {
        if (!Item.empty() && characters_.Whole(Item.front())) {
            const auto b = static_cast<unsigned char>(Item.front());
            if (!listed_[b])
                List(b);
            return {byByte_.data() + byteBegin_[b], byteCount_[b]};
        }
        slow_.clear();
        const std::uint32_t firstUpper = Item.empty() ? 0 : characters_.UpperFirst(Item);
        for (std::size_t n = 0; n < names_.size(); ++n) {
            const WatchedName& name = names_[n];
            if (name.upper.empty() || (!Item.empty() && (Item.front() == name.text.front() ||
                                                         firstUpper == name.upper.front())))
                slow_.push_back(static_cast<std::uint32_t>(n));
        }
        return slow_;
    }

private:
    void List(unsigned char Byte) {
        const std::uint32_t code = characters_.Upper(static_cast<char>(Byte));
        sameCode_.clear();
        for (auto p = std::lower_bound(byCode_.begin(), byCode_.end(),
                                       std::pair<std::uint32_t, std::uint32_t>{code, 0});
             p != byCode_.end() && p->first == code; ++p)
            sameCode_.push_back(p->second);
        const std::size_t begin = byByte_.size();
        // Both are in watch-list order, and so is what they make together.
        std::merge(sameCode_.begin(), sameCode_.end(), empty_.begin(), empty_.end(),
                   std::back_inserter(byByte_));
        byteBegin_[Byte] = static_cast<std::uint32_t>(begin);
        byteCount_[Byte] = static_cast<std::uint32_t>(byByte_.size() - begin);
        listed_[Byte] = true;
    }

    const std::vector<WatchedName>& names_;
    const LocaleCharacters& characters_;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> byCode_;
    std::vector<std::uint32_t> empty_;
    std::vector<std::uint32_t> sameCode_;
    std::array<bool, UCHAR_MAX + 1> listed_{};
    // Written when a byte is listed, before they are read; left unset until then, which spares
    // clearing 2 KiB on every walk.
    std::array<std::uint32_t, UCHAR_MAX + 1> byteBegin_;
    std::array<std::uint32_t, UCHAR_MAX + 1> byteCount_;
    std::vector<std::uint32_t> byByte_;
    std::vector<std::uint32_t> slow_;
};

} // namespace

// The event is taken by value: a handler that assigns the component's event anew must not destroy
// the callable that is running it.
void MatchWatch(TVeltor* Sender, const TStringList& Found, const TStringList& Watch,
                MatchEvent Event) { // NOLINT(performance-unnecessary-value-param)
    const LocaleCharacters characters;

    // A few allocations for all the names together: on a short line they would otherwise cost
    // more than the matching.
    std::size_t allBytes = 0;
    for (const std::string& text : Watch)
        allBytes += text.size();
    std::vector<std::uint32_t> codes(allBytes); // a character takes at least one byte
    std::vector<std::size_t> ends(allBytes);
    std::vector<WatchedName> names;
    names.reserve(Watch.size());
    std::size_t longestName = 0;
    std::size_t used = 0;
    for (const std::string& text : Watch) {
        const std::size_t count =
            characters.Upper(text, text.size(), codes.data() + used, ends.data() + used);
        WatchedName& name = names.emplace_back(WatchedName{text, {codes.data() + used, count}});
        used += count;
        name.wholeBytes = std::all_of(text.begin(), text.end(),
                                      [&characters](char c) { return characters.Whole(c); });
        if (text.size() <= kShort) {
            std::array<char, kShort> bytes{};
            std::array<unsigned char, kShort> mask{};
            std::copy(text.begin(), text.end(), bytes.begin());
            std::fill_n(mask.begin(), text.size(), 0xFF);
            std::memcpy(&name.shortBytes, bytes.data(), kShort);
            std::memcpy(&name.shortMask, mask.data(), kShort);
        }
        longestName = std::max(longestName, count);
    }
    Candidates candidates(names, characters);
    const SeparatorCodes separatorUpper = {characters.Upper(kSeparators[0]),
                                           characters.Upper(kSeparators[1])};

    // The first characters of a found item, upper-cased: enough to see a name, its separator and
    // one more character, which the length test needs.
    std::vector<std::uint32_t> headUpper(longestName + 2);
    std::vector<std::size_t> headEnds(longestName + 2);
    // An item matches each name at most once, so the room for its matches is made once.
    std::vector<Match> matchRoom(names.size());
    TStringList references;
    const std::size_t count = Found.size();
    for (std::size_t i = 0; i < count && i < Found.size(); ++i) {
        const std::string_view item = Found[i];
        const std::span<const std::uint32_t> chosen = candidates.For(item);
        if (chosen.empty())
            continue;

        // The head is upper-cased only when a name needs it, and only as far as the longest of this
        // item's candidates looks.
        bool headReady = false;
        std::size_t itemLength = 0; // capped at the head's limit
        const auto sameCodes = [&headUpper](const WatchedName& Name) {
            return std::equal(Name.upper.begin(), Name.upper.end(), headUpper.begin());
        };

        // All of this item's matches are found before any handler runs, so a handler that changes
        // the found list cannot pull the item away from under the walk.
        std::size_t matchCount = 0;
        const auto add = [&matchRoom, &matchCount](const Match& Each) {
            matchRoom[matchCount++] = Each;
        };
        for (const std::uint32_t n : chosen) {
            const WatchedName& name = names[n];
            if (name.wholeBytes) {
                bool caseMatch = false;
                std::size_t referenceStart = 0;
                const Outcome outcome =
                    MatchByBytes(item, name, characters, separatorUpper, caseMatch, referenceStart);
                if (outcome == Outcome::kNone)
                    continue;
                if (outcome == Outcome::kMatch) {
                    const std::size_t referenceLength =
                        referenceStart == 0
                            ? 0
                            : characters.PrefixBytes(item.substr(referenceStart), kMaxReference);
                    add({n, caseMatch, referenceStart, referenceLength});
                    continue;
                }
            }
            if (!headReady) {
                std::size_t headLimit = 0;
                for (const std::uint32_t candidate : chosen)
                    headLimit = std::max(headLimit, names[candidate].upper.size() + 2);
                itemLength = characters.Upper(item, headLimit, headUpper.data(), headEnds.data());
                headReady = true;
            }
            const std::size_t nameLength = name.upper.size();
            if (item == name.text) {
                add({n, true, 0, 0});
                continue;
            }
            if (itemLength == nameLength && sameCodes(name)) {
                add({n, false, 0, 0});
                continue;
            }
            if (itemLength < nameLength + 2)
                continue;
            const std::size_t headEnd = headEnds[nameLength];
            const std::string_view rest = item.substr(headEnd);
            // Whether the item begins with the name, byte for byte, and one character after it.
            const bool exactHead = headEnd == name.text.size() + 1 && item.starts_with(name.text);
            for (std::size_t k = 0; k < kSeparators.size(); ++k) {
                const bool exact = exactHead && item[headEnd - 1] == kSeparators[k];
                if (exact || (headUpper[nameLength] == separatorUpper[k] && sameCodes(name))) {
                    const std::size_t referenceLength = characters.PrefixBytes(rest, kMaxReference);
                    add({n, exact, headEnd, referenceLength});
                    break;
                }
            }
        }

        // The item is read for the last time before the first handler runs: a single match takes
        // its Reference straight from it, several have theirs copied out first.
        const std::span<const Match> matches(matchRoom.data(), matchCount);
        if (matches.empty())
            continue;
        if (matches.size() == 1) {
            const Match& match = matches.front();
            Event(Sender, match.caseMatch, names[match.name].text,
                  std::string(item.substr(match.referenceStart, match.referenceLength)));
            continue;
        }
        references.clear();
        for (const Match& match : matches)
            references.emplace_back(item.substr(match.referenceStart, match.referenceLength));
        for (std::size_t m = 0; m < matches.size(); ++m)
            Event(Sender, matches[m].caseMatch, names[matches[m].name].text,
                  std::move(references[m]));
    }
}

} // namespace watcher

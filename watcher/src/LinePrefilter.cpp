// SPDX-License-Identifier: MIT
#include "LinePrefilter.h"

#include <algorithm>
#include <bit>
#include <bitset>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <langinfo.h>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace watcher {

namespace {

// For each ASCII code, the bytes that begin a character outside ASCII whose upper case it is.
using LeadsIntoAscii = std::array<std::array<bool, 256>, 128>;

// Every character of the locale is asked for its upper case once, which takes milliseconds: the
// answer is kept per locale name for the life of the program.
LeadsIntoAscii ReadLeads(locale_t Locale) {
    LeadsIntoAscii leads{};
    const locale_t previous = uselocale(Locale);
    for (char32_t c = 0x80; c <= 0x10FFFF; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF)
            continue;
        const std::wint_t upper = towupper_l(static_cast<std::wint_t>(c), Locale);
        if (upper >= 0x80)
            continue;
        char bytes[MB_LEN_MAX];
        std::mbstate_t state{};
        if (std::wcrtomb(bytes, static_cast<wchar_t>(c), &state) != static_cast<std::size_t>(-1))
            leads[upper][static_cast<unsigned char>(bytes[0])] = true;
    }
    uselocale(previous);
    return leads;
}

const LeadsIntoAscii& LeadsFor(locale_t Locale) {
    static std::mutex mutex;
    static std::map<std::string, LeadsIntoAscii> known;
    const std::string name = nl_langinfo_l(_NL_LOCALE_NAME(LC_CTYPE), Locale);
    const std::lock_guard lock(mutex);
    auto found = known.find(name);
    if (found == known.end())
        found = known.emplace(name, ReadLeads(Locale)).first;
    return found->second;
}

bool IsTrigger(unsigned char Byte) {
    return Byte == ' ' || Byte == '\t' || Byte == '"';
}

} // namespace

LinePrefilter::LinePrefilter(std::initializer_list<const PreparedWatch*> Watches,
                             const PreparedWatch& Options) {
    // Each name by its first two codes; a name of one character by its first, which anything may
    // follow.
    static constexpr char32_t kAnyNext = 0xFFFFFFFFu;
    std::vector<std::pair<char32_t, char32_t>> heads;
    // Names next to each other often begin alike, and a long list then sorts few heads.
    const auto addHead = [&heads](std::u32string_view Name) {
        const std::pair head{Name.front(), Name.size() == 1 ? kAnyNext : Name[1]};
        if (heads.empty() || heads.back() != head)
            heads.push_back(head);
    };
    for (const PreparedWatch* watch : Watches)
        for (const PreparedWatch::Name& name : watch->Names()) {
            if (name.upper.empty())
                return;
            addHead(name.upper);
        }
    for (const PreparedWatch::Name& name : Options.Names())
        if (!name.upper.empty())
            addHead(name.upper);
    everyLine_ = false;
    if (heads.empty())
        return;
    std::ranges::sort(heads);
    heads.erase(std::unique(heads.begin(), heads.end()), heads.end());
    const LocaleUpper& locale = Options.Locale();
    const auto named = [&heads](char32_t Code) {
        const auto at = std::ranges::lower_bound(heads, std::pair{Code, char32_t{0}});
        return at != heads.end() && at->first == Code;
    };
    if (named(locale.Upper(' ')) || named(locale.Upper('\t'))) {
        everyLine_ = true;
        return;
    }
    const LeadsIntoAscii* leads = locale.SingleByte() ? nullptr : &LeadsFor(locale.Locale());
    // Whether `Byte`, which is no character of its own, may begin one whose upper case is `Code`.
    const auto leadsInto = [leads](unsigned Byte, char32_t Code) {
        return Code >= 0x80 || (*leads)[Code][Byte];
    };
    const auto whole = [&locale](unsigned Byte) { return locale.IsWhole(static_cast<char>(Byte)); };
    // A first byte that begins a character of several bytes: only the first character is known.
    for (unsigned first = 0; first < 256; ++first)
        if (!whole(first) && std::ranges::any_of(heads, [&](const auto& Head) {
                return leadsInto(first, Head.first);
            }))
            for (unsigned next = 0; next < 256; ++next)
                Mark(first, next);
    std::map<char32_t, std::vector<unsigned>> bytesOf;
    for (unsigned byte = 0; byte < 256; ++byte)
        if (whole(byte))
            bytesOf[locale.Upper(static_cast<char>(byte))].push_back(byte);
    for (const auto& [code, second] : heads) {
        const auto firsts = bytesOf.find(code);
        if (firsts == bytesOf.end())
            continue;
        for (unsigned next = 0; next < 256; ++next) {
            const bool follows =
                second == kAnyNext || (whole(next) ? locale.Upper(static_cast<char>(next)) == second
                                                   : leadsInto(next, second));
            if (follows)
                for (const unsigned first : firsts->second)
                    Mark(first, next);
        }
    }
    PlanClasses();
#if defined(__x86_64__)
    wide_ = __builtin_cpu_supports("avx2");
#endif
}

void LinePrefilter::PlanClasses() {
    // The first bytes of the same marked seconds go together; then, while more than eight, the
    // two whose union adds the fewest pairs to those let through.
    struct Class {
        std::bitset<256> firsts, nexts;
    };
    std::vector<Class> classes;
    for (unsigned first = 0; first < 256; ++first) {
        std::bitset<256> nexts;
        for (unsigned next = 0; next < 256; ++next)
            nexts[next] = Marked(first, next);
        if (nexts.none())
            continue;
        const auto same = std::ranges::find(classes, nexts, &Class::nexts);
        if (same != classes.end())
            same->firsts[first] = true;
        else
            classes.push_back({std::bitset<256>().set(first), nexts});
    }
    const auto area = [](const std::bitset<256>& Firsts, const std::bitset<256>& Nexts) {
        return Firsts.count() * Nexts.count();
    };
    while (classes.size() > 8) {
        std::size_t best = 0, other = 1, added = SIZE_MAX;
        for (std::size_t i = 0; i < classes.size(); ++i)
            for (std::size_t j = i + 1; j < classes.size(); ++j) {
                const std::size_t cost = area(classes[i].firsts | classes[j].firsts,
                                              classes[i].nexts | classes[j].nexts) -
                                         area(classes[i].firsts, classes[i].nexts) -
                                         area(classes[j].firsts, classes[j].nexts);
                if (cost < added) {
                    added = cost;
                    best = i;
                    other = j;
                }
            }
        classes[best].firsts |= classes[other].firsts;
        classes[best].nexts |= classes[other].nexts;
        classes.erase(classes.begin() + static_cast<std::ptrdiff_t>(other));
    }
    // A class takes every byte whose half-bytes are each some member's: more than its members,
    // never fewer.
    for (std::size_t k = 0; k < classes.size(); ++k) {
        const auto bit = static_cast<std::uint8_t>(1u << k);
        for (unsigned byte = 0; byte < 256; ++byte) {
            if (classes[k].firsts[byte]) {
                firstLow_[byte & 15] |= bit;
                firstHigh_[byte >> 4] |= bit;
            }
            if (classes[k].nexts[byte]) {
                nextLow_[byte & 15] |= bit;
                nextHigh_[byte >> 4] |= bit;
            }
        }
    }
}

bool LinePrefilter::MayBeginAt(const unsigned char* Item) const {
    // Without a branch: which words begin with `-` or `/` is as good as random.
    const unsigned first = Item[0], second = Item[1], third = Item[2];
    const std::uint64_t dash = first == '-', slash = first == '/', dashes = dash & (second == '-');
    return (Bit(first, second) | ((dash | slash) & Bit(second, third)) |
            (dashes & Bit(third, Item[3]))) != 0;
}

std::size_t LinePrefilter::FindNarrow(std::string_view Text) const {
    const auto* bytes = reinterpret_cast<const unsigned char*>(Text.data());
    const std::size_t size = Text.size();
    std::size_t from = 0;
#if defined(__SSE2__)
    // Sixteen bytes at a time: where the blanks, tabs and quotes are that a byte other than a
    // blank or tab follows, and only there a look at the pairs that follow. Up to four bytes past a
    // block are read, so the last blocks go below.
    const __m128i blank = _mm_set1_epi8(' '), tab = _mm_set1_epi8('\t'), quote = _mm_set1_epi8('"');
    for (; from + 20 <= size; from += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + from));
        const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + from + 1));
        const __m128i triggers =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, blank), _mm_cmpeq_epi8(v, tab)),
                         _mm_cmpeq_epi8(v, quote));
        const __m128i separated =
            _mm_or_si128(_mm_cmpeq_epi8(next, blank), _mm_cmpeq_epi8(next, tab));
        const auto starts =
            static_cast<unsigned>(_mm_movemask_epi8(_mm_andnot_si128(separated, triggers)));
        for (auto mask = starts; mask != 0; mask &= mask - 1) {
            const std::size_t item = from + static_cast<std::size_t>(std::countr_zero(mask)) + 1;
            if (MayBeginAt(bytes + item))
                return item;
        }
    }
#endif
    for (; from + 20 <= size; ++from)
        if (IsTrigger(bytes[from]) && MayBeginAt(bytes + from + 1))
            return from + 1;
    // The rest through a copy, past the end of which stand blanks, which no watched name begins
    // with.
    std::array<unsigned char, 32 + 4> rest;
    rest.fill(' ');
    std::memcpy(rest.data(), bytes + from, size - from);
    for (std::size_t at = 0; at < size - from; ++at)
        if (IsTrigger(rest[at]) && MayBeginAt(rest.data() + at + 1))
            return from + at + 1;
    return std::string_view::npos;
}

#if defined(__x86_64__)

namespace {

#define WATCHER_WIDE gnu::target("avx2"), gnu::always_inline

// The bytes of a block of 32 that are blanks, tabs or quotes; `-` or `/`; `-`; and first bytes of
// a pair that may be marked.
struct WideMasks {
    std::uint32_t triggers, dashesOrSlashes, dashes, pairs;
};

struct HalfByteTables {
    __m256i firstLow, firstHigh, nextLow, nextHigh;
};

[[WATCHER_WIDE]] inline __m256i Broadcast(const std::array<std::uint8_t, 16>& Table) {
    return _mm256_broadcastsi128_si256(
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(Table.data())));
}

[[WATCHER_WIDE]] inline std::uint32_t Bits(__m256i Lanes) {
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(Lanes));
}

[[WATCHER_WIDE]] inline __m256i Classes(__m256i Bytes, __m256i Low, __m256i High) {
    const __m256i nibble = _mm256_set1_epi8(0x0F);
    const __m256i low = _mm256_shuffle_epi8(Low, _mm256_and_si256(Bytes, nibble));
    const __m256i high =
        _mm256_shuffle_epi8(High, _mm256_and_si256(_mm256_srli_epi16(Bytes, 4), nibble));
    return _mm256_and_si256(low, high);
}

// The masks of the 32 bytes at `At`; the byte after them is read as the next of the last.
[[WATCHER_WIDE]] inline WideMasks ReadHalf(const unsigned char* At, const HalfByteTables& Tables) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(At));
    const __m256i next = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(At + 1));
    const __m256i dashes = _mm256_cmpeq_epi8(v, _mm256_set1_epi8('-'));
    const __m256i shared = _mm256_and_si256(Classes(v, Tables.firstLow, Tables.firstHigh),
                                            Classes(next, Tables.nextLow, Tables.nextHigh));
    const __m256i triggers =
        _mm256_or_si256(_mm256_or_si256(_mm256_cmpeq_epi8(v, _mm256_set1_epi8(' ')),
                                        _mm256_cmpeq_epi8(v, _mm256_set1_epi8('\t'))),
                        _mm256_cmpeq_epi8(v, _mm256_set1_epi8('"')));
    return {Bits(triggers),
            Bits(_mm256_or_si256(dashes, _mm256_cmpeq_epi8(v, _mm256_set1_epi8('/')))),
            Bits(dashes), ~Bits(_mm256_cmpeq_epi8(shared, _mm256_setzero_si256()))};
}

#undef WATCHER_WIDE

// Bit i: what bit i - `Places` was, the last block's bits carried in.
std::uint32_t Before(std::uint32_t Now, std::uint32_t Then, int Places) {
    return Now << Places | Then >> (32 - Places);
}

} // namespace

[[gnu::target("avx2")]] std::size_t LinePrefilter::FindWide(std::string_view Text) const {
    const auto* bytes = reinterpret_cast<const unsigned char*>(Text.data());
    const std::size_t size = Text.size();
    const HalfByteTables tables{Broadcast(firstLow_), Broadcast(firstHigh_), Broadcast(nextLow_),
                                Broadcast(nextHigh_)};
    // Blocks of 32, so that a short line that may match is mostly told by its first, read where
    // it lies. The last block is read from a copy with blanks after the text, which no name
    // begins with; the byte after a block is read as the next of its last.
    std::array<unsigned char, 64> padded;
    std::uint32_t lastTriggers = 0, lastDashesOrSlashes = 0, lastDashes = 0;
    for (std::size_t base = 0;; base += 32) {
        const bool last = size - base <= 32;
        const unsigned char* block = bytes + base;
        if (last) {
            padded.fill(' ');
            std::memcpy(padded.data(), block, size - base);
            block = padded.data();
        }
        const WideMasks masks = ReadHalf(block, tables);
        // Where an item may begin: after a trigger, after a `-` or `/` after one, or after a `--`
        // after one.
        const std::uint32_t starts =
            Before(masks.triggers, lastTriggers, 1) |
            (Before(masks.dashesOrSlashes, lastDashesOrSlashes, 1) &
             Before(masks.triggers, lastTriggers, 2)) |
            (Before(masks.dashes, lastDashes, 1) & Before(masks.dashes, lastDashes, 2) &
             Before(masks.triggers, lastTriggers, 3));
        for (std::uint32_t candidates = starts & masks.pairs; candidates != 0;
             candidates &= candidates - 1) {
            const auto at = static_cast<std::size_t>(std::countr_zero(candidates));
            if (Marked(block[at], block[at + 1]))
                return base + at;
        }
        if (last)
            return std::string_view::npos;
        lastTriggers = masks.triggers;
        lastDashesOrSlashes = masks.dashesOrSlashes;
        lastDashes = masks.dashes;
    }
}

#else

std::size_t LinePrefilter::FindWide(std::string_view Text) const {
    return FindNarrow(Text);
}

#endif

} // namespace watcher

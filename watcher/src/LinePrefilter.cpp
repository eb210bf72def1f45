// SPDX-License-Identifier: MIT
#include "LinePrefilter.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <langinfo.h>
#include <map>
#include <mutex>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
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

bool IsItemStart(unsigned char Byte) {
    return Byte == ' ' || Byte == '\t' || Byte == '"' || Byte == '-' || Byte == '/';
}

} // namespace

LinePrefilter::LinePrefilter(std::initializer_list<const PreparedWatch*> Watches,
                             const PreparedWatch& Options) {
    std::u32string firsts;
    for (const PreparedWatch* watch : Watches)
        for (const PreparedWatch::Name& name : watch->Names()) {
            if (name.upper.empty())
                return;
            firsts += name.upper.front();
        }
    for (const PreparedWatch::Name& name : Options.Names())
        if (!name.upper.empty())
            firsts += name.upper.front();
    if (firsts.empty()) {
        everyLine_ = false;
        return;
    }
    const LocaleUpper& locale = Options.Locale();
    std::ranges::sort(firsts);
    const auto named = [&firsts](char32_t Code) {
        return std::ranges::binary_search(firsts, Code);
    };
    if (named(locale.Upper(' ')) || named(locale.Upper('\t')))
        return;
    const bool outsideAscii = firsts.back() >= 0x80;
    const LeadsIntoAscii* leads = locale.SingleByte() ? nullptr : &LeadsFor(locale.Locale());
    for (unsigned byte = 0; byte < begins_.size(); ++byte) {
        const auto c = static_cast<char>(byte);
        if (locale.IsWhole(c)) {
            begins_[byte] = named(locale.Upper(c));
            continue;
        }
        begins_[byte] = outsideAscii;
        for (const char32_t first : firsts)
            begins_[byte] = begins_[byte] || (first < 0x80 && (*leads)[first][byte]);
    }
    everyLine_ = false;
}

bool LinePrefilter::MayMatch(std::string_view Line) const {
    if (everyLine_)
        return true;
    const auto* bytes = reinterpret_cast<const unsigned char*>(Line.data());
    std::size_t at = 1;
#if defined(__SSE2__)
    // Sixteen bytes at a time: where the bytes that an item begins after are, and only there a
    // look at the byte after each.
    const __m128i blank = _mm_set1_epi8(' '), tab = _mm_set1_epi8('\t'), quote = _mm_set1_epi8('"'),
                  dash = _mm_set1_epi8('-'), slash = _mm_set1_epi8('/');
    for (std::size_t block = 0; block + 16 < Line.size(); block += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + block));
        const __m128i starts = _mm_or_si128(
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, blank), _mm_cmpeq_epi8(v, tab)),
                         _mm_cmpeq_epi8(v, quote)),
            _mm_or_si128(_mm_cmpeq_epi8(v, dash), _mm_cmpeq_epi8(v, slash)));
        for (auto mask = static_cast<unsigned>(_mm_movemask_epi8(starts)); mask != 0;
             mask &= mask - 1)
            if (begins_[bytes[block + static_cast<std::size_t>(std::countr_zero(mask)) + 1]])
                return true;
        at = block + 17;
    }
#endif
    for (; at < Line.size(); ++at)
        if (IsItemStart(bytes[at - 1]) && begins_[bytes[at]])
            return true;
    return false;
}

} // namespace watcher

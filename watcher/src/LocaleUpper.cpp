// SPDX-License-Identifier: MIT
#include "LocaleUpper.h"

#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <langinfo.h>
#include <new>

namespace watcher {

namespace {

// Codes above every wide character, so that a byte standing for itself equals only itself.
constexpr char32_t kUndecodedByte = 0x80000000u;

// The name of the LC_CTYPE locale in force for the calling thread. It names the tables that
// decoding and upper-casing read, so an unchanged name means unchanged results.
const char* CurrentName() {
    return nl_langinfo(_NL_LOCALE_NAME(LC_CTYPE));
}

} // namespace

LocaleUpper::LocaleUpper()
    : locale_(duplocale(uselocale(nullptr)), FreeLocale{}), singleByte_(MB_CUR_MAX == 1) {
    if (!locale_)
        throw std::bad_alloc();
    for (unsigned byte = 0; byte < byteUpper_.size(); ++byte) {
        const std::wint_t wide =
            IsWhole(static_cast<char>(byte)) ? std::btowc(static_cast<int>(byte)) : WEOF;
        byteUpper_[byte] =
            wide == WEOF ? kUndecodedByte | byte : static_cast<char32_t>(std::towupper(wide));
        wholeUpper_[byte] = IsWhole(static_cast<char>(byte)) ? byteUpper_[byte] : kNotWhole;
    }
}

// The name's text is compared, not only the pointer the C library gives for it: the library frees
// a locale's name when another takes its place, and a name allocated later may take the same
// storage, so an equal pointer may well be a different locale.
std::uint64_t LocaleSeen::Now() {
    const char* const name = CurrentName();
    if (number_ == 0 || std::strcmp(name, name_.c_str()) != 0) {
        name_ = name;
        ++number_;
    }
    return number_;
}

// The C library decodes only in the thread's locale, so the kept one is put in force for the call;
// it costs little beside the decoding, and only characters of several bytes are decoded here.
LocaleUpper::Character LocaleUpper::Decode(std::string_view Text) const {
    std::mbstate_t state{};
    wchar_t wide = 0;
    const locale_t previous = uselocale(locale_.get());
    const std::size_t length = std::mbrtowc(&wide, Text.data(), Text.size(), &state);
    const auto upper = static_cast<char32_t>(std::towupper(static_cast<std::wint_t>(wide)));
    uselocale(previous);
    // Not a character (-1), cut short by the end of the text (-2), or a NUL (0).
    if (length == static_cast<std::size_t>(-1) || length == static_cast<std::size_t>(-2) ||
        length == 0)
        return {kUndecodedByte | static_cast<unsigned char>(Text.front()), 1};
    return {upper, length};
}

std::size_t LocaleUpper::CountBytes(std::string_view Text, std::size_t Count) const {
    std::size_t bytes = 0;
    for (std::size_t n = 0; n < Count && bytes < Text.size(); ++n)
        bytes += First(Text.substr(bytes)).bytes;
    return bytes;
}

} // namespace watcher

#include "LocaleCharacters.h"

#include <climits>
#include <cstdlib>
#include <cwchar>
#include <cwctype>

namespace watcher {

namespace {

// Codes above every wide character, so that a byte standing for itself equals only itself.
constexpr std::uint32_t kUndecodedByte = 0x80000000u;

} // namespace

LocaleCharacters::LocaleCharacters() : singleByte_(MB_CUR_MAX == 1) {
    byteUpper_.fill(kNotLookedUp);
}

std::uint32_t LocaleCharacters::LookUp(unsigned char Byte) const {
    // Bytes below 0x80 are whole characters in every encoding the C library offers; in a
    // single-byte locale all bytes are. Keeping their codes keeps the common case off mbrtowc.
    const std::wint_t wide = (singleByte_ || Byte < 0x80) ? std::btowc(Byte) : WEOF;
    const std::uint32_t code =
        wide == WEOF ? kUndecodedByte | Byte : static_cast<std::uint32_t>(std::towupper(wide));
    byteUpper_[Byte] = code;
    return code;
}

std::size_t LocaleCharacters::Next(std::string_view Text, std::uint32_t& Code) const {
    const auto first = static_cast<unsigned char>(Text.front());
    if (singleByte_ || first < 0x80) {
        Code = Upper(static_cast<char>(first));
        return 1;
    }
    std::mbstate_t state{};
    wchar_t wide = 0;
    const std::size_t length = std::mbrtowc(&wide, Text.data(), Text.size(), &state);
    if (length == static_cast<std::size_t>(-1) || length == static_cast<std::size_t>(-2) ||
        length == 0) {
        Code = kUndecodedByte | first;
        return 1;
    }
    Code = static_cast<std::uint32_t>(std::towupper(static_cast<std::wint_t>(wide)));
    return length;
}

std::size_t LocaleCharacters::Upper(std::string_view Text, std::size_t Limit, std::uint32_t* Codes,
                                    std::size_t* Ends) const {
    const std::size_t most = Limit < Text.size() ? Limit : Text.size();
    std::size_t n = 0;
    // While every character is one byte, the n-th ends after byte n and is looked up directly.
    if (singleByte_) {
        for (; n < most; ++n) {
            Codes[n] = Upper(Text[n]);
            Ends[n] = n + 1;
        }
        return n;
    }
    for (; n < most && static_cast<unsigned char>(Text[n]) < 0x80; ++n) {
        Codes[n] = Upper(Text[n]);
        Ends[n] = n + 1;
    }
    std::size_t pos = n;
    for (; n < Limit && pos < Text.size(); ++n) {
        pos += Next(Text.substr(pos), Codes[n]);
        Ends[n] = pos;
    }
    return n;
}

std::size_t LocaleCharacters::CountBytes(std::string_view Text, std::size_t Count) const {
    std::size_t pos = 0;
    for (std::size_t n = 0; n < Count && pos < Text.size(); ++n) {
        std::uint32_t code = 0;
        pos += Next(Text.substr(pos), code);
    }
    return pos;
}

} // namespace watcher

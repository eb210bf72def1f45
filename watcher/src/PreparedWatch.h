#pragma once

#include "LocaleUpper.h"

#include <watcher/Types.h>

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace watcher {

// A watch list made ready for matching: its names upper-cased in the locale in force, and an index
// of them by that upper-cased text. Every way to match a name, exact or with case ignored, needs
// the item (or its head before a separator) to upper-case to the name's text, so one look-up per
// such stretch finds every name the item can match, however many names there are
// (`BM_ManyWatchedNames` in bench/LineBench.cpp).
//
// Preparing costs more than matching a short line, so it is kept and only made again when the
// list's names or the locale have changed since (`BM_Execute_LINE` at 64 bytes).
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

    // False when no name can match an item that begins as `Item` does; a quick test, made before
    // anything of the item is upper-cased.
    bool MayMatch(std::string_view Item) const {
        return Item.empty() ? hasEmptyName_ : mayBegin_[static_cast<unsigned char>(Item.front())];
    }

    // The names, as indexes in watch-list order, whose upper-cased text is `Upper`.
    std::span<const std::uint32_t> WithUpper(std::u32string_view Upper) const;

private:
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::u32string_view Text) const {
            return std::hash<std::u32string_view>{}(Text);
        }
    };

    void Index();

    std::optional<LocaleUpper> locale_;
    std::vector<Name> names_;
    std::size_t longest_ = 0;
    std::unordered_map<std::u32string, std::vector<std::uint32_t>, Hash, std::equal_to<>> index_;
    bool hasEmptyName_ = false;
    std::array<bool, 256> mayBegin_{};
};

} // namespace watcher

// SPDX-License-Identifier: MIT
#include "PreparedWatch.h"

#include "Separators.h"

#include <algorithm>
#include <bit>

namespace watcher {

namespace {

bool SameTexts(const std::vector<PreparedWatch::Name>& Names, const TStringList& Watch) {
    return std::equal(
        Names.begin(), Names.end(), Watch.begin(), Watch.end(),
        [](const PreparedWatch::Name& Name, const std::string& Text) { return Name.text == Text; });
}

} // namespace

void PreparedWatch::Prepare(const TStringList& Watch) {
    if (locale_ && locale_->StillInForce() && SameTexts(names_, Watch))
        return;
    locale_.emplace();
    names_.clear();
    names_.reserve(Watch.size());
    for (const std::string& text : Watch)
        names_.push_back({text, locale_->UpperText(text)});
    Index();
}

void PreparedWatch::Index() {
    longest_ = 0;
    namesHoldSeparators_ = false;
    const std::u32string separators = locale_->UpperText({kSeparators.data(), kSeparators.size()});
    for (const Name& name : names_) {
        longest_ = std::max(longest_, name.upper.size());
        namesHoldSeparators_ |= name.upper.find_first_of(separators) != std::u32string::npos;
    }
    hasLength_.assign(longest_ + 1, false);

    // The names by key, each key's names together and in watch-list order.
    std::vector<std::pair<std::uint64_t, std::uint32_t>> byKey;
    byKey.reserve(names_.size());
    for (std::size_t n = 0; n < names_.size(); ++n) {
        Key key;
        for (const char32_t upper : names_[n].upper)
            key.Add(upper);
        byKey.emplace_back(key.Value(), static_cast<std::uint32_t>(n));
        hasLength_[names_[n].upper.size()] = true;
    }
    std::sort(byKey.begin(), byKey.end());
    indexes_.clear();
    slots_.assign(std::bit_ceil(2 * byKey.size() + 1), Slot{});
    slotMask_ = slots_.size() - 1;
    for (std::size_t k = 0; k < byKey.size(); ++k) {
        const std::uint64_t key = byKey[k].first;
        std::size_t slot = key & slotMask_;
        while (slots_[slot].count != 0 && slots_[slot].key != key)
            slot = (slot + 1) & slotMask_;
        if (slots_[slot].count == 0)
            slots_[slot] = {key, static_cast<std::uint32_t>(indexes_.size()), 0};
        ++slots_[slot].count;
        indexes_.push_back(byKey[k].second);
    }

    // An item can match only a name whose first character it shares, case ignored; the empty name
    // is matched by the empty item and by an item that begins with a separator. A byte that is not
    // a character of its own may begin any character, so it rules out nothing.
    std::u32string firsts;
    for (const Name& name : names_)
        if (!name.upper.empty())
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

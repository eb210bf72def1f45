#include "PreparedWatch.h"

#include "Separators.h"

#include <algorithm>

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
    index_.clear();
    longest_ = 0;
    for (std::size_t n = 0; n < names_.size(); ++n) {
        index_[names_[n].upper].push_back(static_cast<std::uint32_t>(n));
        longest_ = std::max(longest_, names_[n].upper.size());
    }

    // An item can match only a name whose first character it shares, case ignored; the empty name
    // is matched by the empty item and by an item that begins with a separator. A byte that is not
    // a character of its own may begin any character, so it rules out nothing.
    hasEmptyName_ = index_.contains(std::u32string());
    std::u32string firsts;
    for (const Name& name : names_)
        if (!name.upper.empty())
            firsts += name.upper.front();
    if (hasEmptyName_)
        for (const char separator : kSeparators)
            firsts += locale_->Upper(separator);
    std::sort(firsts.begin(), firsts.end());
    for (unsigned byte = 0; byte < mayBegin_.size(); ++byte) {
        const auto c = static_cast<char>(byte);
        mayBegin_[byte] = !locale_->IsWhole(c) ||
                          std::binary_search(firsts.begin(), firsts.end(), locale_->Upper(c));
    }
}

std::span<const std::uint32_t> PreparedWatch::WithUpper(std::u32string_view Upper) const {
    const auto found = index_.find(Upper);
    if (found == index_.end())
        return {};
    return found->second;
}

} // namespace watcher

#include <watcher/MatchWatch.h>

#include <watcher/LocaleCharacters.h>

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

namespace watcher {

namespace {

constexpr std::size_t kMaxReference = 255;
constexpr char kSeparators[] = {'=', ':'};

struct WatchedName {
    std::string text;
    std::vector<std::uint32_t> upper;
};

// The first characters of a found item, upper-cased: as many as the longest name needs.
struct ItemHead {
    std::vector<std::uint32_t> upper;
    std::vector<std::size_t> ends;
};

struct Match {
    std::size_t name;
    bool caseMatch;
    std::string reference;
};

bool SameCodes(const std::vector<std::uint32_t>& Item, const std::vector<std::uint32_t>& Name) {
    return std::equal(Name.begin(), Name.end(), Item.begin());
}

} // namespace

// The event is taken by value: a handler that assigns the component's event anew must not destroy
// the callable that is running it.
void MatchWatch(TVeltor* Sender, const TStringList& Found, const TStringList& Watch,
                MatchEvent Event) { // NOLINT(performance-unnecessary-value-param)
    const LocaleCharacters characters;

    std::vector<WatchedName> names;
    names.reserve(Watch.size());
    std::size_t longestName = 0;
    for (const std::string& text : Watch) {
        WatchedName& name = names.emplace_back(WatchedName{text, {}});
        std::vector<std::size_t> ends;
        characters.Upper(text, text.size(), name.upper, ends);
        longestName = std::max(longestName, name.upper.size());
    }
    // Enough to see a name, its separator and one more character, which the length test needs.
    const std::size_t headLimit = longestName + 2;

    ItemHead head;
    std::vector<Match> matches;
    const std::size_t count = Found.size();
    for (std::size_t i = 0; i < count && i < Found.size(); ++i) {
        const std::string_view item = Found[i];
        head.upper.clear();
        head.ends.clear();
        characters.Upper(item, headLimit, head.upper, head.ends);
        const std::size_t itemLength = head.upper.size(); // capped at headLimit

        // All of this item's matches are found before any handler runs, so a handler that changes
        // the found list cannot pull the item away from under the walk.
        matches.clear();
        for (std::size_t n = 0; n < names.size(); ++n) {
            const WatchedName& name = names[n];
            const std::size_t nameLength = name.upper.size();
            if (item == name.text) {
                matches.push_back({n, true, {}});
                continue;
            }
            if (itemLength == nameLength && SameCodes(head.upper, name.upper)) {
                matches.push_back({n, false, {}});
                continue;
            }
            if (itemLength < nameLength + 2)
                continue;
            const std::size_t headEnd = head.ends[nameLength];
            const std::string_view rest = item.substr(headEnd);
            for (const char separator : kSeparators) {
                const bool exact = headEnd == name.text.size() + 1 && item.starts_with(name.text) &&
                                   item[headEnd - 1] == separator;
                if (exact || (head.upper[nameLength] == characters.Upper(separator) &&
                              SameCodes(head.upper, name.upper))) {
                    const std::size_t referenceLength = characters.PrefixBytes(rest, kMaxReference);
                    matches.push_back({n, exact, std::string(rest.substr(0, referenceLength))});
                    break;
                }
            }
        }

        for (Match& match : matches)
            Event(Sender, match.caseMatch, names[match.name].text, std::move(match.reference));
    }
}

} // namespace watcher

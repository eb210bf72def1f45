// SPDX-License-Identifier: MIT
#include "report/Redaction.h"

#include "report/Watch.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace {

// One found item and the entries it was made of, as the component groups them: an entry in
// double quotes is an item without them, and an entry that opens a quote without closing it runs
// on to the next entry that ends with one, their texts joined by single blanks.
struct Item {
    std::size_t first;
    std::size_t last;
    // Whether the item lost a quote at its beginning and its end.
    bool quoted;
    // The item's text, a switch's `-` or `/` included.
    std::string text;
};

bool IsSwitch(std::string_view Text) {
    return !Text.empty() && (Text.front() == '-' || Text.front() == '/');
}

std::vector<Item> ItemsOf(const watcher::TStringList& Entries) {
    std::vector<Item> items;
    std::optional<Item> group;
    for (std::size_t i = 1; i < Entries.size(); ++i) {
        std::string_view entry = Entries[i];
        const bool opens = !entry.empty() && entry.front() == '"';
        const bool closes = !entry.empty() && entry.back() == '"';
        if (group) {
            if (closes)
                entry.remove_suffix(1);
            group->text += ' ';
            group->text += entry;
            if (closes) {
                group->last = i;
                items.push_back(std::move(*group));
                group.reset();
            }
        } else if (opens && entry.size() >= 2 && closes) {
            items.push_back({i, i, true, std::string(entry.substr(1, entry.size() - 2))});
        } else if (opens) {
            group = Item{i, i, true, std::string(entry.substr(1))};
        } else {
            items.push_back({i, i, false, std::string(entry)});
        }
    }
    return items;
}

// Whether `Items` are what the component found, in the same order within each kind.
bool SameAsFound(const std::vector<Item>& Items, const watcher::TStringList& Params,
                 const watcher::TStringList& Switches) {
    std::size_t param = 0;
    std::size_t aSwitch = 0;
    for (const Item& item : Items) {
        const std::string_view text = item.text;
        if (IsSwitch(text)) {
            if (aSwitch == Switches.size() || Switches[aSwitch++] != text.substr(1))
                return false;
        } else if (param == Params.size() || Params[param++] != text) {
            return false;
        }
    }
    return param == Params.size() && aSwitch == Switches.size();
}

// Hides `Item`'s text after its first separator in the entries it was made of, and gives the
// hidden item. A watched name followed by `=` or `:` ends at or after the first of them, so all
// that follows that one, the Reference among it, is hidden.
std::string HideInEntries(const Item& Item, watcher::TStringList& Entries) {
    const std::size_t separator = Item.text.find_first_of("=:");
    std::string hidden = Item.text.substr(0, separator + 1);
    hidden += kHidden;
    // Where each entry's text begins in the item's text: after the opening quote, then one blank
    // after the entry before.
    std::size_t begins = 0;
    for (std::size_t i = Item.first; i <= Item.last; ++i) {
        std::string& entry = Entries[i];
        const std::size_t skipped = Item.quoted && i == Item.first ? 1 : 0;
        const std::size_t length = entry.size() - skipped;
        const bool closing = Item.quoted && i == Item.last;
        if (separator >= begins + length) {
            begins += length + 1;
            continue;
        }
        entry =
            separator >= begins ? entry.substr(0, skipped + separator - begins + 1) : std::string();
        entry += kHidden;
        if (closing)
            entry += '"';
        begins += length + 1;
    }
    return hidden;
}

watcher::TStringList WatchedAmong(const watcher::TStringList& Watched,
                                  const watcher::TStringList& Names) {
    watcher::TStringList chosen;
    for (const std::string& name : Watched)
        if (std::any_of(Names.begin(), Names.end(), [&](const std::string& Hidden) {
                return SameIgnoringAsciiCase(name, Hidden);
            }))
            chosen.push_back(name);
    return chosen;
}

} // namespace

Redaction::Redaction(const watcher::TStringList& Names, const watcher::TStringList& ParamWatch,
                     const watcher::TStringList& SwitchWatch)
    : names_(Names) {
    probe_.useProgramParams = false;
    probe_.ParamWatch = WatchedAmong(ParamWatch, Names);
    probe_.SwitchWatch = WatchedAmong(SwitchWatch, Names);
    const auto matched = [this](const std::string& Reference) {
        probeMatched_ = probeMatched_ || !Reference.empty();
    };
    probe_.OnParamMatch = [matched](watcher::TVeltor*, bool, const std::string&,
                                    const std::string& Reference) { matched(Reference); };
    probe_.OnSwitchMatch = [matched](watcher::TVeltor*, bool, const std::string&,
                                     const std::string& Reference) { matched(Reference); };
}

bool Redaction::Hides(std::string_view Name) const {
    return std::any_of(names_.begin(), names_.end(), [&](const std::string& Hidden) {
        return SameIgnoringAsciiCase(Name, Hidden);
    });
}

bool Redaction::HidesItem(std::string_view Item) {
    if (Item.find_first_of("=:") == std::string_view::npos)
        return false;
    // An entry in double quotes is that very item, whatever it holds.
    probe_.ParamString = {std::string(), "\"" + std::string(Item) + "\""};
    probeMatched_ = false;
    probe_.SettingsLoaded();
    return probeMatched_;
}

void Redaction::Apply(const watcher::TStringList& Entries, const watcher::TStringList& Params,
                      const watcher::TStringList& Switches) {
    entries_ = Entries;
    params_.clear();
    switches_.clear();
    const std::vector<Item> items = ItemsOf(Entries);
    if (!SameAsFound(items, Params, Switches)) {
        // Items grouped otherwise than the component did cannot be told apart: hide them all.
        std::fill(entries_.begin() + (entries_.empty() ? 0 : 1), entries_.end(),
                  std::string(kHidden));
        params_.assign(Params.size(), std::string(kHidden));
        switches_.assign(Switches.size(), std::string(kHidden));
        return;
    }
    for (const Item& item : items) {
        const std::string shown = HidesItem(item.text) ? HideInEntries(item, entries_) : item.text;
        if (IsSwitch(shown))
            switches_.push_back(shown.substr(1));
        else
            params_.push_back(shown);
    }
}

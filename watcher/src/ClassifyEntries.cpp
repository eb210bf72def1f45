#include "ClassifyEntries.h"

#include "ReusedList.h"

#include <string_view>

namespace watcher {

namespace {

void Classify(std::string_view Item, ReusedList& Params, ReusedList& Switches) {
    // Chosen without a branch: whether an item is a switch follows no pattern the processor could
    // foresee.
    const bool isSwitch = !Item.empty() && (Item.front() == '-' || Item.front() == '/');
    ReusedList& list = isSwitch ? Switches : Params;
    list.Add(Item.substr(isSwitch ? 1 : 0));
}

bool BeginsWithQuote(std::string_view s) {
    return !s.empty() && s.front() == '"';
}
bool EndsWithQuote(std::string_view s) {
    return !s.empty() && s.back() == '"';
}

void ClassifyAll(const TStringList& Entries, ReusedList& Params, ReusedList& Switches) {
    bool groupOpen = false;
    std::string group;
    for (std::size_t i = 1; i < Entries.size(); ++i) {
        std::string_view entry = Entries[i];
        // Each entry yields at most one item, classified in one place below, which lets the
        // compiler build that step into this loop.
        std::string_view item;
        bool yields = false;
        if (!groupOpen && BeginsWithQuote(entry)) {
            if (entry.size() >= 2 && EndsWithQuote(entry)) {
                item = entry.substr(1, entry.size() - 2);
                yields = true;
            } else {
                group.assign(entry.substr(1));
                groupOpen = true;
            }
        } else if (groupOpen) {
            const bool closes = EndsWithQuote(entry);
            if (closes)
                entry.remove_suffix(1);
            group += ' ';
            group += entry;
            if (closes) {
                item = group;
                yields = true;
                groupOpen = false;
            }
        } else {
            item = entry;
            yields = true;
        }
        if (yields)
            Classify(item, Params, Switches);
    }
    Params.Finish();
    Switches.Finish();
}

} // namespace

void ClassifyEntries(const TStringList& Entries, TStringList& Params, TStringList& Switches) {
    ReusedList params(Params);
    ReusedList switches(Switches);
    ClassifyAll(Entries, params, switches);
}

} // namespace watcher

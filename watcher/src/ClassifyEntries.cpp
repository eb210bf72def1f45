// SPDX-License-Identifier: MIT
#include "ClassifyEntries.h"

#include "ItemClassifier.h"
#include "ReusedList.h"

#include <string>
#include <string_view>

namespace watcher {

// An entry's text can be read only as far as the standard promises: to its end and the NUL after
// it. Items of a line are copied from the line itself, where more can be read (Veltor.cpp).
void ClassifyEntries(const TStringList& Entries, TStringList& Params, TStringList& Switches) {
    ReusedList params(Params);
    ReusedList switches(Switches);
    const auto found = [&](bool IsSwitch, std::string_view Item, std::size_t Readable,
                           const ItemSource&) {
        (IsSwitch ? switches : params).Add(Item, Readable);
    };
    std::string group;
    ItemClassifier classifier(found, group);
    for (std::size_t i = 1; i < Entries.size(); ++i)
        classifier.Entry(Entries[i], i, Entries[i].size() + 1);
    params.Finish();
    switches.Finish();
}

} // namespace watcher

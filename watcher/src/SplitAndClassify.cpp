// SPDX-License-Identifier: MIT
#include "SplitAndClassify.h"

#include "ItemClassifier.h"
#include "LineWords.h"
#include "ReusedList.h"

namespace watcher {

void SplitAndClassify(std::string_view Line, TStringList& Entries, TStringList& Params,
                      TStringList& Switches, std::string& Group) {
    ReusedList entries(Entries);
    ReusedList params(Params);
    ReusedList switches(Switches);
    const auto found = [&](bool IsSwitch, std::string_view Item, std::size_t Readable,
                           const ItemSource&) {
        (IsSwitch ? switches : params).Add(Item, Readable);
    };
    ItemClassifier classifier(found, Group);
    std::size_t index = 0;
    ForEachWord(Line, [&](std::string_view Word, std::size_t Readable) {
        entries.Add(Word, Readable);
        if (index != 0)
            classifier.Entry(Word, index, Readable);
        ++index;
    });
    entries.Finish();
    params.Finish();
    switches.Finish();
}

} // namespace watcher

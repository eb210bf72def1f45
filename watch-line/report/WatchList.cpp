// SPDX-License-Identifier: MIT
#include "report/WatchList.h"

WatchList::WatchList(const watcher::TStringList& Names, const watcher::TStringList& Hidden)
    : nextRow_(Names.size(), kNone) {
    rows_.reserve(Names.size());
    for (const std::string& name : Names)
        rows_.push_back({name, MatchMode::Unset, {}});
    slotAt_.reserve(Names.size());
    // The rows of a slot are linked from its last row back to its first, then put in order.
    std::vector<std::size_t> lastRow;
    for (std::size_t row = 0; row < rows_.size(); ++row) {
        const auto [at, added] = slotOf_.try_emplace(rows_[row].name, slots_.size());
        if (added) {
            slots_.push_back({row});
            lastRow.push_back(row);
        } else {
            nextRow_[lastRow[at->second]] = row;
            lastRow[at->second] = row;
        }
        slotAt_.push_back(at->second);
    }
    for (const std::string& name : Hidden)
        if (const std::size_t slot = SlotOf(name); slot != kNone)
            slots_[slot].hidden = true;
}

std::size_t WatchList::SlotOf(std::string_view Name) const {
    const auto found = slotOf_.find(Name);
    return found == slotOf_.end() ? kNone : found->second;
}

void WatchList::Show(std::size_t Slot, bool Exact, std::string_view Reference) {
    matched_ = true;
    SlotState& slot = slots_[Slot];
    if (!slot.touched) {
        slot.touched = true;
        touched_.push_back(Slot);
    }
    for (std::size_t row = slot.firstRow; row != kNone; row = nextRow_[row]) {
        rows_[row].mode = Exact ? MatchMode::Exact : MatchMode::IgnoringCase;
        rows_[row].reference = Reference;
    }
}

void WatchList::Clear() {
    matched_ = false;
    for (const std::size_t touched : touched_) {
        SlotState& slot = slots_[touched];
        slot.touched = false;
        for (std::size_t row = slot.firstRow; row != kNone; row = nextRow_[row]) {
            rows_[row].mode = MatchMode::Unset;
            rows_[row].reference.clear();
        }
    }
    touched_.clear();
}

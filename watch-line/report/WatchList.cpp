// SPDX-License-Identifier: MIT
#include "report/WatchList.h"

#include <algorithm>
#include <bit>

WatchList::WatchList(const watcher::TStringList& Names, const watcher::TStringList& Hidden)
    : nextRow_(Names.size(), kNone),
      byHash_(std::bit_ceil(std::max<std::size_t>(2, 2 * Names.size() + 1))) {
    rows_.reserve(Names.size());
    for (const std::string& name : Names)
        rows_.push_back({name, MatchMode::Unset, {}});
    slotAt_.reserve(Names.size());
    // Each row is linked to the last row of its slot before it.
    std::vector<std::size_t> lastRow;
    for (std::size_t row = 0; row < rows_.size(); ++row) {
        std::uint32_t& place = byHash_[Place(rows_[row].name)];
        if (place == 0) {
            place = static_cast<std::uint32_t>(slots_.size() + 1);
            slots_.push_back({row});
            lastRow.push_back(row);
        } else {
            nextRow_[lastRow[place - 1]] = row;
            lastRow[place - 1] = row;
        }
        slotAt_.push_back(place - 1);
    }
    for (const std::string& name : Hidden)
        if (const std::size_t slot = SlotOf(name); slot != kNone)
            slots_[slot].hidden = true;
}

std::size_t WatchList::Place(std::string_view Name) const {
    const std::size_t mask = byHash_.size() - 1;
    // The top bits of the hash times 2^64 over the golden ratio: FNV-1a's own low bits depend
    // only on the low bits of the bytes it mixed in.
    const std::size_t hash = AsciiCaseHash{}(Name);
    std::size_t place = (hash * 0x9e3779b97f4a7c15u) >> (64 - std::countr_zero(byHash_.size()));
    while (byHash_[place] != 0 &&
           !SameIgnoringAsciiCase(rows_[slots_[byHash_[place] - 1].firstRow].name, Name))
        place = (place + 1) & mask;
    return place;
}

std::size_t WatchList::SlotOf(std::string_view Name) const {
    const std::uint32_t place = byHash_[Place(Name)];
    return place == 0 ? kNone : place - 1;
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

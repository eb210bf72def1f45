// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace watcher {

// Both indexes of names keep, for each key, one slot of an open-addressed table and the key's
// names together in one run, in watch-list order. `SlotOf(n)` finds the slot of name n's key,
// claiming an empty one for a new key; each `Slot` has a `begin` and a `count`. The names are
// counted into their slots, each slot's run placed after the last, and the names then dealt out
// from the last to the first, so that no sort is needed however many names there are.
template <typename Slot, typename FindSlot>
std::vector<std::uint32_t> GroupInSlots(std::vector<Slot>& Slots, std::size_t Count,
                                        const FindSlot& SlotOf) {
    std::vector<std::uint32_t> slotOf(Count);
    for (std::size_t n = 0; n < Count; ++n) {
        slotOf[n] = static_cast<std::uint32_t>(SlotOf(n));
        ++Slots[slotOf[n]].count;
    }
    std::uint32_t end = 0;
    for (Slot& slot : Slots) {
        end += slot.count;
        slot.begin = end;
    }
    std::vector<std::uint32_t> order(Count);
    for (std::size_t n = Count; n-- > 0;)
        order[--Slots[slotOf[n]].begin] = static_cast<std::uint32_t>(n);
    return order;
}

} // namespace watcher

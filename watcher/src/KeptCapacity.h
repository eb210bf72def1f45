// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>

namespace watcher {

// Capacity is kept only while it is of use: a list, a text or a scratch buffer that holds more
// than about twice what this evaluation needs gives the rest back, so that one huge line or one
// huge watched name does not keep its memory for the life of the component. Below the floor,
// capacity is kept whatever is used: giving it back would cost more than it saves.
constexpr std::size_t kCapacityFloor = 256;

constexpr bool TooRoomy(std::size_t Capacity, std::size_t Needed) {
    return Capacity > 2 * Needed + kCapacityFloor;
}

// Gives `Scratch` at least `Size` elements, whose values are of no use. A buffer far roomier than
// that is first replaced by an empty one. Each walk sizes its buffers so, most often to what they
// are already, which is tested before anything is called (`BM_Execute_LINE/64`).
template <typename Buffer> void SizeScratch(Buffer& Scratch, std::size_t Size) {
    if (Scratch.size() >= Size && !TooRoomy(Scratch.capacity(), Size)) [[likely]]
        return;
    if (TooRoomy(Scratch.capacity(), Size))
        Buffer().swap(Scratch);
    Scratch.resize(Size);
}

} // namespace watcher

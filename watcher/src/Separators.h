// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstddef>

namespace watcher {

// What may stand between a watched name and its Reference, in the order they are tried.
constexpr std::array<char, 2> kSeparators = {'=', ':'};

// A Reference holds at most this many characters; what follows is cut off.
constexpr std::size_t kMaxReference = 255;

} // namespace watcher

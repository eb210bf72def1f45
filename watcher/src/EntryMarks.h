// SPDX-License-Identifier: MIT
#pragma once

#include <string_view>

namespace watcher {

// The marks that grouping and classifying read in entries and items.

// An entry that begins with a double quote opens a quoted item...
inline bool BeginsWithQuote(std::string_view Entry) {
    return !Entry.empty() && Entry.front() == '"';
}

// ...which the first entry that ends with one closes.
inline bool EndsWithQuote(std::string_view Entry) {
    return !Entry.empty() && Entry.back() == '"';
}

// An item that begins with `-` or `/` is a switch.
inline bool IsSwitch(std::string_view Item) {
    static_assert(('-' | 2) == '/' && ('/' | 2) == '/');
    // Setting bit 1 makes `-` a `/`, and of the other bytes only `/` itself.
    return !Item.empty() && (Item.front() | 2) == '/';
}

} // namespace watcher

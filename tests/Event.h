// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <ostream>
#include <string>

// What a handler was called with, so that tests compare whole sequences of events.
struct Event {
    char kind; // 'P' parameter, 'S' switch
    bool caseMatch;
    std::string name;
    std::string reference;
    bool operator==(const Event&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Event& e) {
    return out << e.kind << '(' << (e.caseMatch ? "True" : "False") << ", " << e.name << ", ["
               << e.reference << "])";
}

// The entries, first and last, that a found item was made of.
struct ItemSpan {
    std::size_t first;
    std::size_t last;
    bool operator==(const ItemSpan&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const ItemSpan& s) {
    return out << "entries " << s.first << " to " << s.last;
}

// The valueEntry of an option found without a value.
constexpr std::size_t kNoValueEntry = static_cast<std::size_t>(-1);

// What the options rule reported for one watched name and entry, its value copied.
struct FoundOption {
    std::size_t name; // the index of the watched name
    bool caseMatch;
    std::size_t entry;
    std::size_t valueEntry; // kNoValueEntry when there is no value
    std::string value;
    bool operator==(const FoundOption&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const FoundOption& o) {
    out << "name " << o.name << (o.caseMatch ? " exact" : " any-case") << " at entry " << o.entry;
    if (o.valueEntry == kNoValueEntry)
        return out << ", no value";
    return out << ", value [" << o.value << "] in entry " << o.valueEntry;
}

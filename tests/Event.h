// SPDX-License-Identifier: MIT
#pragma once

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

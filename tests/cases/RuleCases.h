// SPDX-License-Identifier: MIT
#pragma once

// The cases the rules single out, each with the result the rules give: how a line splits into
// entries, how entries become found items, which event a watched name and a found item raise, and
// what a whole line leaves after an evaluation. The results belong to the rules, not to either
// implementation, so the component's tests and the rules model's test both run every table, and
// neither takes its expectations from the other.

#include "../Event.h"

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace rule_cases {

using Texts = std::vector<std::string>;

struct SplitCase {
    std::string line;
    Texts entries;
};

// Lines and their entries: separators, quotes, control characters, and short words that end near
// the size of the piece they may be copied in.
std::vector<SplitCase> SplitCases();

struct ClassifyCase {
    std::string name;
    Texts entries; // after the program entry
    Texts params;
    Texts switches;
    // the entries each found item was made of, the program being entry 0
    std::vector<ItemSpan> paramEntries;
    std::vector<ItemSpan> switchEntries;
};

// Entries and the found parameters and switches they give, and where each lies among the
// entries: prefixes and quoted groups.
std::vector<ClassifyCase> ClassifyCases();

struct MatchCase {
    std::string watched; // the name of a parameter
    std::string item;
    std::optional<Event> event;
    const char* locale = "C";
};

// A watched name and a found item, and the event they raise, if any: the match modes, the length
// guard, the cut Reference, and characters of the locale.
std::vector<MatchCase> MatchCases();

struct OptionCase {
    std::string name;
    Texts watched; // the option names
    Texts entries; // entry 0 is the program
    std::vector<FoundOption> found;
    const char* locale = "C";
};

// Watched option names and a command line's entries, and the options the GNU rule finds there:
// every way to write an option and its value, the end of options, what is no option, and case.
std::vector<OptionCase> OptionCases();

struct LineCase {
    std::string name;
    std::string line;
    Texts paramWatch, switchWatch;
    Texts entries, params, switches;
    std::vector<Event> events;
    const char* locale = "C";
    bool paramEvent = true;  // OnParamMatch is assigned
    bool switchEvent = true; // OnSwitchMatch is assigned
};

// The window's sample lines with its watch lists, and the order in which lines raise their events.
std::vector<LineCase> SampleLines();

// Lines far from anything a person types: quotes only, control characters, bytes that are not
// text.
std::vector<LineCase> HostileLines();

// The event of a parameter that matched with exact case, and with case ignored.
inline Event Exact(const std::string& Name, const std::string& Reference) {
    return {'P', true, Name, Reference};
}
inline Event Ignoring(const std::string& Name, const std::string& Reference) {
    return {'P', false, Name, Reference};
}

// Names each test of a table after its case.
struct ByName {
    template <typename Info> std::string operator()(const Info& Test) const {
        return Test.param.name;
    }
};

inline void PrintTo(const SplitCase& Case, std::ostream* Out) {
    *Out << "[" << Case.line << "]";
}

inline void PrintTo(const ClassifyCase& Case, std::ostream* Out) {
    *Out << Case.name;
}

inline void PrintTo(const MatchCase& Case, std::ostream* Out) {
    *Out << Case.locale << ": [" << Case.watched << "] and [" << Case.item << "]";
}

inline void PrintTo(const OptionCase& Case, std::ostream* Out) {
    *Out << Case.name << " in " << Case.locale;
}

inline void PrintTo(const LineCase& Case, std::ostream* Out) {
    *Out << Case.name;
}

} // namespace rule_cases

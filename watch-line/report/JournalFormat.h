// SPDX-License-Identifier: MIT
#pragma once

// Reports as entries of the systemd journal: one entry for each watched name that a reported
// command line matched, so that a field such as WATCH_LINE_NAME selects exactly the reports of a
// name and each field holds one value. Every text is the one the other formats show, hidden
// References hidden and outside text escaped; WATCH_LINE_JSON holds the whole JSON object.

#include "report/Formats.h"
#include "report/Output.h"
#include "report/Watch.h"

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class JournalFormat {
public:
    // Takes in each event that counts of the command line being evaluated, so that the names it
    // matched are known without a walk over every watched name.
    void Add(const Match& Event);
    // Sends the entries of the command line evaluated last, and forgets its events. Throws
    // std::system_error when journald would not take an entry.
    void Write(const Origin& Where, std::string_view Line, const Watch& Watch,
               const JsonFormat& Json);

private:
    // A watched name that matched, with its last match.
    struct Found {
        ListKind kind;
        bool exact;
        std::string name;
        std::string reference;
    };

    std::vector<Found> found_;
    // Where in `found_` each list's name is: its kind's word, a colon and the name.
    std::unordered_map<std::string, std::size_t> at_;
    // The JSON object, kept for the entries of one command line.
    Output json_{Output::kInMemory};
};

// SPDX-License-Identifier: MIT
#pragma once

// Reports as entries of the systemd journal: one entry for each watched name that a reported
// command line matched, so that a field such as WATCH_LINE_NAME selects exactly the reports of a
// name and each field holds one value. Every text is the one the other formats show, hidden
// References hidden and outside text escaped; WATCH_LINE_JSON holds the whole JSON object.

#include "report/Formats.h"
#include "report/Output.h"
#include "report/Watch.h"

#include <string_view>

class JournalFormat {
public:
    // Throws std::system_error when journald would not take an entry.
    void Write(const Origin& Where, std::string_view Line, const Watch& Watch);

private:
    // The JSON object, kept for the entries of one command line.
    Output json_{Output::kInMemory};
};

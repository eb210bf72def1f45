// SPDX-License-Identifier: MIT
#pragma once

#include "report/Output.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// With -c, how many command lines matched: of each source after its name when there were several
// (each file, the arguments together, the processes together), as grep counts per file.
class Counts {
public:
    // The command lines that match from now on count for `Source`.
    void Begin(std::string_view Source) { tallies_.push_back({std::string(Source), 0}); }
    void Matched() { ++tallies_.back().count; }
    void Write(Output& Out) const;

private:
    struct Tally {
        std::string source;
        std::uint64_t count;
    };

    std::vector<Tally> tallies_;
};
